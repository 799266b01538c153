/*
 * Runs a separate X11 connection, beside the one SDL uses, to offer and read selections. Offers
 * are served from the event loop: a selection request gets one property write, or an INCR transfer
 * that moves on each time the requestor deletes the last piece. Reading another program's
 * selection waits under a deadline for its reply, and events met meanwhile go through the usual
 * dispatch, so requests to us are still answered. Events that the link does not use itself reach
 * the registered clients, which also get a call at the end of each serving pass.
 */
#include "sys/win/x11_link.hpp"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <algorithm>
#include <cstring>

#include "sys/win/display_loss.hpp"
#include "sys/win/window_internal.hpp"

namespace hvn::sys::win::detail {

namespace {

using Clock = std::chrono::steady_clock;

// How long an owner or requestor may stay silent before we give up on it.
constexpr auto AnswerTime = std::chrono::seconds(2);
constexpr auto TransferIdleTime = std::chrono::seconds(10);

// Empty until the first successful Get; a failed attempt stores nothing, so the next call tries
// again.
std::unique_ptr<X11Link> s_link;

} // namespace

// XNextRequest minus one is the serial of the last request issued. With 42 issued and 41
// processed, an error for 42 could still come, so XSync waits for it; with both at 42 the round
// trip is saved.
X11Link::ErrorTrap::~ErrorTrap() {
    // Errors of requests not yet answered arrive now, for takeError.
    if (XNextRequest(m_link.m_display) - 1 > LastKnownRequestProcessed(m_link.m_display)) XSync(m_link.m_display, False);
}

X11Link* X11Link::GetIfOpen() { return DisplayLost() ? nullptr : s_link.get(); }

// Opens the connection on first use, and only while SDL runs on its x11 driver. Null in every
// other case, so callers must cope without a link.
X11Link* X11Link::Get() {
    if (DisplayLost()) return nullptr;
    if (s_link) return s_link.get();
    if (!VideoRunning()) return nullptr;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return nullptr;
    std::unique_ptr<X11Link> link(new X11Link);
    if (!link->open()) return nullptr;
    s_link = std::move(link);
    return s_link.get();
}

bool X11Link::open() {
    m_display = XOpenDisplay(nullptr);
    if (!m_display) return false;
    m_root = DefaultRootWindow(m_display);
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    // A tiny input-only window that is never mapped: it exists to own selections, receive replies
    // and hold properties. PropertyChangeMask is essential, since serverTime and the INCR branch
    // of read wait for PropertyNotify on it.
    m_window = XCreateWindow(m_display, m_root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, CWEventMask,
                             &attributes);
    // XExtendedMaxRequestSize is zero when the server lacks big requests, hence the maximum of the
    // two.
    const long maxRequest = std::max(XExtendedMaxRequestSize(m_display), XMaxRequestSize(m_display));
    // Request sizes count units of four bytes, and 1024 bytes are left for the request's header. A
    // limit of 65535 units gives 261116 bytes; larger limits are capped at 262144.
    m_pieceSize = std::min<size_t>(static_cast<size_t>(maxRequest) * 4 - 1024, 256u << 10);
    int errorBase = 0;
    if (!XFixesQueryExtension(m_display, &m_xfixesEventBase, &errorBase)) m_xfixesEventBase = -1;
    XFlush(m_display);
    WatchDisplay(m_display);
    ExpectErrorsOf(m_display);
    return true;
}

X11Link::~X11Link() {
    // A lost connection is left as it is (its server may be gone).
    if (!m_display || DisplayLost()) return;
    ForgetDisplay(m_display);
    XDestroyWindow(m_display, m_window);
    XCloseDisplay(m_display);
    ExpectErrorsOf(nullptr); // a later connection may get its address
}

// Interning costs a round trip to the server, so each name is asked for once and then kept in the
// map.
Atom X11Link::atom(const char* name) {
    const auto it = m_atoms.find(name);
    if (it != m_atoms.end()) return it->second;
    const Atom value = XInternAtom(m_display, name, False);
    m_atoms.emplace(name, value);
    return value;
}

// The pointer is not owned and a second registration is ignored; a client has to be removed before
// it is destroyed.
void X11Link::addClient(Client* client) {
    if (std::find(m_clients.begin(), m_clients.end(), client) == m_clients.end()) m_clients.push_back(client);
}

void X11Link::removeClient(Client* client) { std::erase(m_clients, client); }

bool X11Link::takeError() { return TakeExpectedError(); }

void X11Link::serve() {
    ErrorTrap trap(*this);
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        dispatch(event);
    }
    // A requestor that stopped taking the pieces (gone, or crashed) is given up.
    const auto now = Clock::now();
    std::erase_if(m_transfers, [&](const Transfer& t) { return now - t.lastMove > TransferIdleTime; });
    // Iterates over a copy because a client's callback may add or remove clients. The lookup
    // before each call skips one that was removed during this pass.
    const std::vector<Client*> clients = m_clients;
    for (Client* client : clients) {
        if (std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end()) client->onPass();
    }
}

void X11Link::waitForEvents(std::chrono::milliseconds timeout) {
    // Xlib may already have read events into its own queue, where poll on the socket would not see
    // them and would sleep for the whole timeout.
    if (XPending(m_display) > 0) return;
    pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(timeout.count()));
}

// Requests for our selections, their loss and property deletions on other windows are handled here
// and stop here. Whatever is left is offered to each client.
void X11Link::dispatch(const XEvent& event) {
    switch (event.type) {
    case SelectionRequest:
        if (event.xselectionrequest.owner == m_window) {
            answer(event.xselectionrequest);
            return;
        }
        break;
    case SelectionClear:
        if (event.xselectionclear.window == m_window) {
            m_offers.erase(event.xselectionclear.selection);
            return;
        }
        break;
    case PropertyNotify:
        // A deletion on a requestor's window means that it has taken the last piece. Deletions on
        // our own window come from our own reads and go on to the clients.
        if (event.xproperty.state == PropertyDelete && event.xproperty.window != m_window) {
            continueTransfer(event.xproperty);
            return;
        }
        break;
    default: break;
    }
    const std::vector<Client*> clients = m_clients;
    for (Client* client : clients) {
        if (std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end()) client->onEvent(event);
    }
}

void X11Link::answer(const XSelectionRequestEvent& request) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = m_display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = None; // refused unless answered below
    reply.xselection.time = request.time;
    // Clients older than ICCCM 2 name no property: the target's name is used.
    const Atom property = request.property != None ? request.property : request.target;
    const auto ownership = m_offers.find(request.selection);
    // Our own window is refused here because read takes our own offers straight from the map.
    if (ownership != m_offers.end() && request.requestor != m_window) {
        const Offer& offer = ownership->second.offer;
        if (request.target == atom("TARGETS")) {
            // Xlib expects format 32 data as an array of long, even where long has 64 bits, so the
            // atoms are not packed into 32-bit integers.
            std::vector<long> targets{static_cast<long>(atom("TARGETS")), static_cast<long>(atom("TIMESTAMP"))};
            for (const auto& [target, bytes] : offer) targets.push_back(static_cast<long>(target));
            XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets.data()), static_cast<int>(targets.size()));
            reply.xselection.property = property;
        } else if (request.target == atom("TIMESTAMP")) {
            const long time = static_cast<long>(ownership->second.time);
            XChangeProperty(m_display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&time), 1);
            reply.xselection.property = property;
        } else if (const auto found = offer.find(request.target); found != offer.end()) {
            const std::string& bytes = *found->second;
            if (bytes.size() <= m_pieceSize) {
                XChangeProperty(m_display, request.requestor, property, request.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
            } else {
                // Too big for one request: announced as INCR, then sent a piece at a time.
                XSelectInput(m_display, request.requestor, PropertyChangeMask);
                const long size = static_cast<long>(bytes.size());
                XChangeProperty(m_display, request.requestor, property, atom("INCR"), 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&size), 1);
                // Nothing is sent yet: the first piece goes out when the requestor deletes the
                // INCR property. Its property events were selected before that property was
                // written, so the deletion cannot be missed.
                m_transfers.push_back(Transfer{request.requestor, property, request.target, found->second, 0, Clock::now()});
            }
            reply.xselection.property = property;
        }
    }
    // Sent after the property is written, so that a requestor acting on the reply finds the data
    // in place. A refusal is sent too, which spares the requestor a wait for its timeout.
    XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
    XFlush(m_display);
}

void X11Link::continueTransfer(const XPropertyEvent& event) {
    const auto it = std::find_if(m_transfers.begin(), m_transfers.end(), [&](const Transfer& t) {
        return t.requestor == event.window && t.property == event.atom;
    });
    if (it == m_transfers.end()) return;
    Transfer& transfer = *it;
    // With pieces of 262144 bytes, 600000 bytes go out as 262144, 262144, 75712 and then 0, one
    // for each deletion.
    const size_t piece = std::min(m_pieceSize, transfer.bytes->size() - transfer.sent);
    XChangeProperty(m_display, transfer.requestor, transfer.property, transfer.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(transfer.bytes->data() + transfer.sent), static_cast<int>(piece));
    transfer.sent += piece;
    transfer.lastMove = Clock::now();
    if (piece == 0) {
        // The empty piece ends the transfer.
        const Window requestor = transfer.requestor;
        m_transfers.erase(it);
        // The event mask belongs to the window, not to the transfer, so it stays while the same
        // requestor is still taking another property.
        const bool more = std::any_of(m_transfers.begin(), m_transfers.end(), [&](const Transfer& t) { return t.requestor == requestor; });
        if (!more) XSelectInput(m_display, requestor, NoEventMask);
    }
    XFlush(m_display);
}

bool X11Link::nextEvent(XEvent& event, Clock::time_point deadline) {
    for (;;) {
        if (XPending(m_display) > 0) {
            XNextEvent(m_display, &event);
            return true;
        }
        // Rounded up, so that a remaining 0.4 ms polls for 1 ms instead of counting as expired.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left.count()));
    }
}

// Depends on the window's PropertyChangeMask. Other events that arrive first are dispatched, so
// offers and clients can change during the call; without an answer in time the result is
// CurrentTime.
Time X11Link::serverTime() {
    // An empty append changes nothing but tells the time of the server (ICCCM's way).
    const Atom property = atom("HVN_TIME");
    XChangeProperty(m_display, m_window, property, XA_STRING, 8, PropModeAppend, nullptr, 0);
    const auto deadline = Clock::now() + AnswerTime;
    XEvent event;
    while (nextEvent(event, deadline)) {
        if (event.type == PropertyNotify && event.xproperty.window == m_window && event.xproperty.atom == property) {
            return event.xproperty.time;
        }
        dispatch(event);
    }
    return CurrentTime;
}

bool X11Link::offer(Atom selection, Offer offer) {
    ErrorTrap trap(*this);
    const Time time = serverTime();
    XSetSelectionOwner(m_display, selection, m_window, time);
    // The server ignores a claim older than the selection's last change without reporting an
    // error, so ownership is confirmed by asking. The offer is stored only once it holds.
    if (XGetSelectionOwner(m_display, selection) != m_window) return false;
    m_offers[selection] = Ownership{time, std::move(offer)};
    return true;
}

void X11Link::withdraw(Atom selection) {
    if (m_offers.erase(selection) == 0) return;
    ErrorTrap trap(*this);
    // Another program may have taken the selection already; releasing it without this check would
    // take it away from that program.
    if (XGetSelectionOwner(m_display, selection) == m_window) XSetSelectionOwner(m_display, selection, None, CurrentTime);
}

Window X11Link::owner(Atom selection) {
    ErrorTrap trap(*this);
    return XGetSelectionOwner(m_display, selection);
}

bool X11Link::takeProperty(Window window, Atom property, Atom& type, std::string& bytes) {
    bytes.clear();
    type = None;
    long offset = 0;
    for (;;) {
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Deleted once read to its end: for INCR that asks the owner for the next piece.
        if (XGetWindowProperty(m_display, window, property, offset, 1 << 20, True, AnyPropertyType, &actualType, &format, &count,
                               &after, &data) != Success) {
            return false;
        }
        // Format 32 items arrive as long, so they take 8 bytes each where long has 64 bits, not 4.
        const size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
        const size_t size = count * unit;
        const bool fits = bytes.size() + size <= MaxTransfer;
        if (data && fits) bytes.append(reinterpret_cast<const char*>(data), size);
        if (data) XFree(data);
        if (actualType == None) return false;
        type = actualType;
        if (!fits) return false;
        if (after == 0) return true;
        // The offset is in 32-bit units whatever the format: 4194304 items of format 8 advance it
        // by 1048576.
        offset += static_cast<long>(count * static_cast<unsigned long>(format) / 32);
    }
}

bool X11Link::read(Atom selection, Atom target, std::string& bytes) {
    bytes.clear();
    ErrorTrap trap(*this);
    const Window current = XGetSelectionOwner(m_display, selection);
    if (current == None) return false;
    // Answered from the map, since a request to ourselves would have to be served by the same
    // thread that waits for it.
    if (current == m_window) {
        const auto ownership = m_offers.find(selection);
        if (ownership == m_offers.end()) return false;
        const auto found = ownership->second.offer.find(target);
        if (found == ownership->second.offer.end()) return false;
        bytes = *found->second;
        return true;
    }
    const Atom property = atom("HVN_SELECTION");
    // Removes what an earlier, abandoned read may have left, so that it is not taken for this
    // answer.
    XDeleteProperty(m_display, m_window, property);
    XConvertSelection(m_display, selection, target, property, m_window, CurrentTime);
    XFlush(m_display);
    auto deadline = Clock::now() + AnswerTime;
    bool incremental = false;
    std::string piece;
    XEvent event;
    while (nextEvent(event, deadline)) {
        if (!incremental && event.type == SelectionNotify && event.xselection.requestor == m_window &&
            event.xselection.selection == selection) {
            if (event.xselection.property == None) return false;
            Atom type = None;
            if (!takeProperty(m_window, event.xselection.property, type, piece)) return false;
            if (type != atom("INCR")) {
                bytes = std::move(piece);
                return true;
            }
            // Deleting the INCR property asked for the first piece.
            incremental = true;
            // The deadline restarts with each piece, so it limits the owner's silence and not the
            // length of the whole transfer.
            deadline = Clock::now() + AnswerTime;
            continue;
        }
        // Our own deletions raise PropertyNotify as well; only a new value means that a piece is
        // there to read.
        if (incremental && event.type == PropertyNotify && event.xproperty.window == m_window && event.xproperty.atom == property &&
            event.xproperty.state == PropertyNewValue) {
            Atom type = None;
            if (!takeProperty(m_window, property, type, piece)) return false;
            if (piece.empty()) return true;
            if (bytes.size() + piece.size() > MaxTransfer) {
                bytes.clear();
                return false;
            }
            bytes += piece;
            deadline = Clock::now() + AnswerTime;
            continue;
        }
        dispatch(event);
    }
    // The owner went silent: pieces gathered so far are dropped, so a cut-off text is not mistaken
    // for a whole one.
    bytes.clear();
    return false;
}

// Reads at most 1024 items and leaves the property in place. The result is empty when the property
// is absent or has another type or format.
std::vector<long> X11Link::readLongs(Window window, Atom property, Atom type) {
    ErrorTrap trap(*this);
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(m_display, window, property, 0, 1024, False, type, &actualType, &format, &count, &after, &data) == Success &&
        data) {
        if (actualType == type && format == 32) {
            const long* items = reinterpret_cast<const long*>(data);
            values.assign(items, items + count);
        }
        XFree(data);
    }
    return values;
}

void X11Link::sendClientMessage(Window to, Atom type, const long (&data)[5]) {
    ErrorTrap trap(*this);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = m_display;
    event.xclient.window = to;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    std::copy(std::begin(data), std::end(data), event.xclient.data.l);
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    XSendEvent(m_display, to, False, NoEventMask, &event);
    XFlush(m_display);
}

// Uses the link only if it is already open, so regular pumping does not open a connection by
// itself.
void ServeX11Link() {
    if (X11Link* link = X11Link::GetIfOpen()) link->serve();
}

} // namespace hvn::sys::win::detail
