#pragma once
// Our own connection to the X server beside SDL's, for what SDL2 does not reach: the clipboard's
// other formats and its owner watch, and the drag-and-drop protocol (XDND) on both sides.
// Process thread only. Opened on first use once SDL video runs on X11, kept
// until the process ends.
#include <X11/Xlib.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hvn::sys::win::detail {

class X11Link {
public:
    // Someone who wants the events the link does not handle itself, and a call at every pass.
    class Client {
    public:
        virtual ~Client() = default;
        virtual void onEvent(const XEvent& event) = 0;
        virtual void onPass() {}
    };

    // Bytes offered under one target (a MIME type such as "image/png").
    using Offer = std::map<Atom, std::shared_ptr<const std::string>>;

    // The link; null unless SDL video runs on X11 (then it opens on the first call) or it is
    // already open, and null once the display is lost (DisplayLost).
    static X11Link* Get();
    // The link if it is open, without opening it; null once the display is lost.
    static X11Link* GetIfOpen();

    X11Link(const X11Link&) = delete;
    X11Link& operator=(const X11Link&) = delete;
    ~X11Link();

    Display* display() const { return m_display; }
    Window root() const { return m_root; }
    // Our own unmapped window: selection owner, requestor and drag source.
    Window window() const { return m_window; }
    Atom atom(const char* name);
    // The first event code of XFixes; -1 without it.
    int xfixesEventBase() const { return m_xfixesEventBase; }

    void addClient(Client* client);
    void removeClient(Client* client);

    // Handles every waiting event, then gives each client its pass.
    void serve();
    // Sleeps until the connection has an event or the time is up.
    void waitForEvents(std::chrono::milliseconds timeout);

    // Takes the selection with the offer; false when the server did not give it to us.
    bool offer(Atom selection, Offer offer);
    void withdraw(Atom selection);
    bool owns(Atom selection) const { return m_offers.count(selection) != 0; }
    // The owner of the selection, None when it has none.
    Window owner(Atom selection);
    // The selection converted to the target by its owner (our own offer when we own it), at most
    // MaxTransfer bytes. False when it has no owner, the owner refuses, stops answering for two
    // seconds, or sends more.
    bool read(Atom selection, Atom target, std::string& bytes);
    // A window's property of 32-bit items (atoms, cardinals) as longs; empty when it has none.
    std::vector<long> readLongs(Window window, Atom property, Atom type);
    // Sends a ClientMessage of format 32.
    void sendClientMessage(Window to, Atom type, const long (&data)[5]);
    // Whether the last calls raised an X error (cleared by the call).
    bool takeError();

    static constexpr size_t MaxTransfer = 256u << 20;

    // Around calls of ours: the X errors of their requests have arrived (for takeError) when it
    // ends. The process's one error handler notes them (ExpectErrorsOf).
    class ErrorTrap {
    public:
        explicit ErrorTrap(X11Link& link) : m_link(link) {}
        ~ErrorTrap();
        ErrorTrap(const ErrorTrap&) = delete;
        ErrorTrap& operator=(const ErrorTrap&) = delete;

    private:
        X11Link& m_link;
    };

private:
    struct Ownership {
        Time time = CurrentTime;
        Offer offer;
    };
    // An answer too big for one property, sent in pieces as the requestor deletes each.
    struct Transfer {
        Window requestor;
        Atom property;
        Atom target;
        std::shared_ptr<const std::string> bytes;
        size_t sent = 0;
        std::chrono::steady_clock::time_point lastMove;
    };

    X11Link() = default;
    bool open();
    void dispatch(const XEvent& event);
    void answer(const XSelectionRequestEvent& request);
    void continueTransfer(const XPropertyEvent& event);
    bool nextEvent(XEvent& event, std::chrono::steady_clock::time_point deadline);
    bool takeProperty(Window window, Atom property, Atom& type, std::string& bytes);
    Time serverTime();

    Display* m_display = nullptr;
    Window m_root = None;
    Window m_window = None;
    int m_xfixesEventBase = -1;
    size_t m_pieceSize = 0;
    std::map<std::string, Atom> m_atoms;
    std::map<Atom, Ownership> m_offers;
    std::vector<Transfer> m_transfers;
    std::vector<Client*> m_clients;
    bool m_error = false;
};

} // namespace hvn::sys::win::detail
