/*
 * Shows desktop notifications through libnotify on one dedicated thread that runs its own GLib
 * main loop. Show, Hide, Clear and Shutdown take s_mutex, do nothing useful unless Initialize has
 * succeeded, and hand their work to that thread through RunOnNotifier, waiting until it is done.
 * Show files each notification with its handler under an id in s_entries; the action and closed
 * signals later look that id up and turn it into an outcome for the handler.
 */
#include "sys/toast/notifier.hpp"

#include <gio/gio.h>
#include <libnotify/notify.h>
#include <sys/stat.h>

#include <charconv>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace hvn::sys::toast {

namespace {

// Lives from a successful Show until the closed signal or Shutdown. Once activated is set, the
// closing that follows an activation reports no second outcome.
struct Entry {
    NotifyNotification* notification = nullptr;
    Handler handler;
    bool activated = false;
};

// The body's own action key (a click on the notification outside its buttons).
constexpr const char* BodyAction = "default";

// OnAction and OnClosed work without this lock, because a caller holds it while waiting for their
// thread.
std::mutex s_mutex; // guards the thread, its context and loop, and initialisation
std::thread s_thread;
GMainContext* s_context = nullptr;
GMainLoop* s_loop = nullptr;
bool s_initialized = false;

// The notifier thread's own: touched only on that thread.
std::map<int64_t, Entry> s_entries;
// Not reset by Shutdown, so ids stay unique across a later Initialize.
int64_t s_nextId = 1;

// The id itself travels as the pointer value. A signal that outlives its entry then finds nothing
// in the map, where a pointer to the entry would dangle.
gpointer IdData(int64_t id) { return reinterpret_cast<gpointer>(static_cast<intptr_t>(id)); }
int64_t DataId(gpointer data) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(data)); }

// Runs the call on the notifier thread (at once when already there) and waits for its result.
template <class Call>
auto RunOnNotifier(Call call) -> decltype(call()) {
    using Result = decltype(call());
    // The packaged task carries an exception from the call back to the waiting caller, instead of
    // letting it unwind through GLib's C code.
    std::packaged_task<Result()> task(std::move(call));
    std::future<Result> result = task.get_future();
    g_main_context_invoke(
        s_context,
        [](gpointer data) -> gboolean {
            (*static_cast<std::packaged_task<Result()>*>(data))();
            // Runs once only: a packaged task throws when invoked again.
            return G_SOURCE_REMOVE;
        },
        &task);
    // This wait keeps the caller's frame, and so whatever the call captured by reference, alive
    // while the call runs.
    return result.get();
}

// Finds a bus that already exists, by the variable or by the usual socket: XDG_RUNTIME_DIR of
// /run/user/1000 gives unix:path=/run/user/1000/bus. Empty when neither is there, so GLib is never
// left to launch a bus of its own.
std::string SessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat info{};
        if (::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return "unix:path=" + socket;
    }
    return {};
}

void ForgetLater(NotifyNotification* notification) {
    // Not inside the notification's own signal emission.
    g_idle_add(
        [](gpointer data) -> gboolean {
            g_object_unref(data);
            return G_SOURCE_REMOVE;
        },
        notification);
}

void OnAction(NotifyNotification*, char* action, gpointer data) {
    const auto it = s_entries.find(DataId(data));
    if (it == s_entries.end()) return;
    std::optional<size_t> index;
    // Button keys are the decimal indexes Show gave them, so "2" becomes index 2; the body's key
    // leaves the index empty.
    if (std::string_view(action) != BodyAction) {
        size_t value = 0;
        const std::string_view text(action);
        if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc{}) return;
        index = value;
    }
    // Set before the handler runs, so OnClosed stays silent for this notification.
    it->second.activated = true;
    if (it->second.handler) it->second.handler(Outcome::Activated, index);
}

void OnClosed(NotifyNotification* notification, gpointer data) {
    const auto it = s_entries.find(DataId(data));
    if (it == s_entries.end()) return;
    // Taken out of the map before the handler runs, so a repeated signal for this id finds no
    // entry.
    Entry entry = std::move(it->second);
    s_entries.erase(it);
    if (!entry.activated && entry.handler) {
        switch (notify_notification_get_closed_reason(notification)) {
        case NOTIFY_CLOSED_REASON_DISMISSED: entry.handler(Outcome::UserCanceled, std::nullopt); break;
        case NOTIFY_CLOSED_REASON_API_REQUEST: entry.handler(Outcome::ApplicationHidden, std::nullopt); break;
        // Expiry lands here, and so does a closing for which the service gave no definite reason.
        default: entry.handler(Outcome::TimedOut, std::nullopt); break;
        }
    }
    ForgetLater(notification);
}

// Only asks the service to close. The entry stays until the closed signal arrives and OnClosed
// reports the outcome and erases it; an unknown id is ignored.
void CloseOnNotifier(int64_t id) {
    const auto it = s_entries.find(id);
    if (it == s_entries.end()) return;
    GError* error = nullptr;
    if (!notify_notification_close(it->second.notification, &error)) g_clear_error(&error);
}

} // namespace

bool IsAvailable() {
    const std::string address = SessionBusAddress();
    if (address.empty()) return false;
    GError* error = nullptr;
    // A private connection, closed again below, so the probe leaves GLib's shared one alone. The
    // message-bus flag makes GLib register with the bus, so success means that a bus answered.
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!connection) {
        g_clear_error(&error);
        return false;
    }
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    return true;
}

bool Initialize(const std::string& applicationName) {
    std::lock_guard lock(s_mutex);
    if (s_initialized) return true;
    if (!IsAvailable()) return false;
    s_context = g_main_context_new();
    s_loop = g_main_loop_new(s_context, FALSE);
    s_thread = std::thread([] {
        g_main_context_push_thread_default(s_context);
        g_main_loop_run(s_loop);
        g_main_context_pop_thread_default(s_context);
    });
    // The task is served by the loop itself, so once this returns the loop is known to be running
    // and the quit below cannot come too early.
    s_initialized = RunOnNotifier([&applicationName] {
        if (!notify_init(applicationName.c_str())) return false;
        // The service's proxy is made here, so that its signals come to this thread's loop.
        GList* caps = notify_get_server_caps();
        g_list_free_full(caps, g_free);
        return true;
    });
    // The thread is already running, so it must be stopped and joined before its loop and context
    // are released.
    if (!s_initialized) {
        g_main_loop_quit(s_loop);
        s_thread.join();
        g_main_loop_unref(s_loop);
        g_main_context_unref(s_context);
        s_loop = nullptr;
        s_context = nullptr;
    }
    return s_initialized;
}

bool IsInitialized() {
    std::lock_guard lock(s_mutex);
    return s_initialized;
}

int64_t Show(const Content& content, Handler handler) {
    std::lock_guard lock(s_mutex);
    if (!s_initialized) return -1;
    return RunOnNotifier([&content, &handler]() -> int64_t {
        // Callbacks need the id before the notification is shown, but the counter moves on only
        // after success: a failed first Show returns -1 and the next one still gets 1.
        const int64_t id = s_nextId;
        NotifyNotification* notification = notify_notification_new(
            content.title.c_str(), content.message.c_str(), content.imagePath.empty() ? nullptr : content.imagePath.c_str());
        for (size_t i = 0; i < content.actions.size(); ++i) {
            notify_notification_add_action(notification, std::to_string(i).c_str(), content.actions[i].c_str(),
                                           &OnAction, IdData(id), nullptr);
        }
        notify_notification_add_action(notification, BodyAction, content.title.c_str(), &OnAction, IdData(id), nullptr);
        g_signal_connect(notification, "closed", G_CALLBACK(&OnClosed), IdData(id));
        GError* error = nullptr;
        if (!notify_notification_show(notification, &error)) {
            g_clear_error(&error);
            g_object_unref(notification);
            return -1;
        }
        ++s_nextId;
        // Signals are delivered by this thread's loop, which is busy here, so none can look for
        // the entry before it is stored.
        s_entries[id] = Entry{notification, std::move(handler), false};
        return id;
    });
}

void Hide(int64_t id) {
    std::lock_guard lock(s_mutex);
    if (!s_initialized) return;
    RunOnNotifier([id] { CloseOnNotifier(id); });
}

void Clear() {
    std::lock_guard lock(s_mutex);
    if (!s_initialized) return;
    RunOnNotifier([] {
        // The ids are copied first because OnClosed erases from s_entries; CloseOnNotifier looks
        // each one up again and skips any that has gone.
        std::vector<int64_t> ids;
        for (const auto& [id, entry] : s_entries) ids.push_back(id);
        for (const int64_t id : ids) CloseOnNotifier(id);
    });
}

void Shutdown() {
    std::lock_guard lock(s_mutex);
    if (!s_initialized) return;
    RunOnNotifier([] {
        for (auto& [id, entry] : s_entries) {
            GError* error = nullptr;
            if (!notify_notification_close(entry.notification, &error)) g_clear_error(&error);
            // The entry is about to go, so its closed signal is disconnected: handlers hear
            // nothing of a closing done by Shutdown.
            g_signal_handlers_disconnect_by_data(entry.notification, IdData(id));
            g_object_unref(entry.notification);
        }
        s_entries.clear();
        notify_uninit();
    });
    // Pending idle unrefs still run: quitting from inside the loop lets this pass finish first.
    g_main_context_invoke(
        s_context,
        [](gpointer) -> gboolean {
            g_main_loop_quit(s_loop);
            return G_SOURCE_REMOVE;
        },
        nullptr);
    // The join must come before the context is iterated here, since only one thread at a time can
    // own it.
    s_thread.join();
    while (g_main_context_iteration(s_context, FALSE)) {
    }
    g_main_loop_unref(s_loop);
    g_main_context_unref(s_context);
    s_loop = nullptr;
    s_context = nullptr;
    s_initialized = false;
}

} // namespace hvn::sys::toast
