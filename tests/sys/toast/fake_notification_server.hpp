/*
 * Lets a test play the desktop's side of the notification protocol while the program under test
 * talks to it over D-Bus. The constructor starts the loop's thread and blocks until that thread
 * has claimed the bus name, has failed, or the time bound is reached. Incoming calls are answered
 * on the loop's thread, which records them under one mutex and wakes the condition variable that
 * the waiting test sleeps on. Signals go the other way, sent straight from the thread that asks
 * for them. Tests should check that the service is running before they use it, and destruction
 * stops the loop before anything the thread uses is released.
 */
#pragma once
// A notification service for the tests: owns org.freedesktop.Notifications on the session bus
// (the one dbus-run-session starts), records what it is asked to show, and sends the clicks,
// expiries and dismissals the tests ask for. Runs a GLib loop on a thread of its own. Every wait
// for it is bounded: its start (on a bus that does not answer it is cancelled), what it is asked,
// and its end.
#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/thread_wait.hpp"

namespace hvn::test {

class FakeNotificationServer {
public:
    struct Shown {
        uint32_t id = 0;
        std::string appName;
        std::string icon;
        std::string summary;
        std::string body;
        // Key and label pairs, flattened as the protocol sends them.
        std::vector<std::string> actions;
    };

    // Closing reasons of the protocol.
    static constexpr uint32_t Expired = 1;
    static constexpr uint32_t Dismissed = 2;
    // Sent by onCall itself after each CloseNotification; the other two reasons come from a test's
    // own call to close.
    static constexpr uint32_t ClosedByCall = 3;

    FakeNotificationServer() {
        m_context = g_main_context_new();
        m_loop = g_main_loop_new(m_context, FALSE);
        m_cancel = g_cancellable_new();
        // The thread starts only now because run() uses the context, the loop and the cancellable
        // at once.
        m_thread.emplace("the fake notification service's loop", [this] { run(); });
        std::unique_lock lock(m_mutex);
        // Failed ends the wait as well as Running, and records no test failure here; running()
        // tells the two apart.
        if (!m_changed.wait_for(lock, Bound, [this] { return m_state != State::Starting; })) {
            ADD_FAILURE() << "the fake notification service did not start on the session bus within "
                          << Bound.count() << " s";
            // This makes a blocking GIO call in start() return with an error, so the thread can
            // finish and be joined.
            g_cancellable_cancel(m_cancel);
        }
    }

    ~FakeNotificationServer() {
        g_cancellable_cancel(m_cancel);
        // The quit is queued on the loop's own context instead of being called from here. Running
        // is published before g_main_loop_run begins, and a direct quit in that gap would be lost,
        // as the run would start afterwards; a queued one waits until the loop runs.
        g_main_context_invoke(
            m_context,
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            m_loop);
        // The join comes before the releases below, since run() uses the context and the loop up
        // to its end.
        m_thread->join(Bound);
        g_object_unref(m_cancel);
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }

    bool running() {
        std::lock_guard lock(m_mutex);
        return m_state == State::Running;
    }

    // Waits (at most 10 s) until count notifications were shown; all of them so far. Fewer fail the test.
    std::vector<Shown> waitForShown(size_t count) {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, Bound, [&] { return m_shown.size() >= count; })) {
            ADD_FAILURE() << "the fake notification service was shown " << m_shown.size() << " of " << count
                          << " notifications within " << Bound.count() << " s";
        }
        // After a timeout this is still reached, so the copy can hold fewer than count entries,
        // and the caller should check its size before indexing. It can also hold more, as the wait
        // is for at least count.
        return m_shown;
    }
    // Waits (at most 10 s) for the close calls the program made. Fewer fail the test.
    std::vector<uint32_t> waitForCloseCalls(size_t count) {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, Bound, [&] { return m_closeCalls.size() >= count; })) {
            ADD_FAILURE() << "the fake notification service got " << m_closeCalls.size() << " of " << count
                          << " close calls within " << Bound.count() << " s";
        }
        return m_closeCalls;
    }

    // The id is not compared with those handed out, so a test can also send a click for a
    // notification that was never shown.
    void invokeAction(uint32_t id, const std::string& key) { emit("ActionInvoked", g_variant_new("(us)", id, key.c_str())); }
    void close(uint32_t id, uint32_t reason) { emit("NotificationClosed", g_variant_new("(uu)", id, reason)); }

private:
    enum class State { Starting, Running, Failed };

    static constexpr std::chrono::seconds Bound{10};

    static constexpr const char* Path = "/org/freedesktop/Notifications";
    static constexpr const char* Interface = "org.freedesktop.Notifications";
    // GIO checks the arguments of incoming calls against this description before onCall sees them,
    // so the format strings there must change together with these signatures.
    static constexpr const char* Introspection =
        "<node><interface name='org.freedesktop.Notifications'>"
        "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
        "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
        "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
        "<arg type='u' direction='out'/></method>"
        "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
        "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
        "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
        "<signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
        "<signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
        "</interface></node>";

    void run() {
        // GIO delivers calls to the context that is the thread's default when the object is
        // registered. Without this push before start(), they would go to the global context, which
        // this thread does not run.
        g_main_context_push_thread_default(m_context);
        const bool started = start();
        {
            std::lock_guard lock(m_mutex);
            m_state = started ? State::Running : State::Failed;
        }
        m_changed.notify_all();
        if (started) g_main_loop_run(m_loop);
        // start() can fail before or after connecting, so each pointer is checked on its own.
        // Closing the connection also makes the bus release the name.
        if (m_connection) {
            g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
            g_object_unref(m_connection);
        }
        if (m_info) g_dbus_node_info_unref(m_info);
        g_main_context_pop_thread_default(m_context);
    }

    // Returns false at the first step that fails and leaves a connection or node info made by then
    // for run() to release.
    bool start() {
        GError* error = nullptr;
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, m_cancel, &error);
        if (!address) return g_clear_error(&error), false;
        // A connection of its own, apart from the one the program under test shares.
        m_connection = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, m_cancel, &error);
        g_free(address);
        if (!m_connection) return g_clear_error(&error), false;
        m_info = g_dbus_node_info_new_for_xml(Introspection, nullptr);
        static const GDBusInterfaceVTable vtable{&FakeNotificationServer::onCall, nullptr, nullptr, {}};
        // The object is registered before the name is requested, so a client that finds the name
        // owned also finds the object answering.
        if (!g_dbus_connection_register_object(m_connection, Path, m_info->interfaces[0], &vtable, this, nullptr, &error)) {
            return g_clear_error(&error), false;
        }
        GVariant* reply = g_dbus_connection_call_sync(m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "RequestName",
                                                      g_variant_new("(su)", Interface, 4u /* do not queue */),
                                                      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, m_cancel, &error);
        if (!reply) return g_clear_error(&error), false;
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
        // A name that already has an owner gives a successful call with the result 3, so only this
        // value shows that the name was not obtained.
        return result == 1; // primary owner
    }

    // Runs on the loop's thread, with the server passed as data at registration. Each branch must
    // answer the invocation exactly once, as answering gives up ownership of it.
    static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
                       GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<FakeNotificationServer*>(data);
        const std::string name(method);
        if (name == "GetCapabilities") {
            const gchar* caps[] = {"actions", "body", nullptr};
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
        } else if (name == "GetServerInformation") {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "tests", "1", "1.2"));
        } else if (name == "Notify") {
            Shown shown;
            const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
            guint32 replaces = 0;
            GVariantIter* actions = nullptr;
            GVariant* hints = nullptr;
            gint32 timeout = 0;
            // The & strings point into parameters and are copied below. The iterator and the hints
            // are the caller's to release, even though the hints go unused. The timeout is not
            // acted on: nothing expires until a test calls close.
            g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints, &timeout);
            shown.appName = app;
            shown.icon = icon;
            shown.summary = summary;
            shown.body = body;
            const gchar* action = nullptr;
            while (g_variant_iter_loop(actions, "&s", &action)) shown.actions.emplace_back(action);
            g_variant_iter_free(actions);
            g_variant_unref(hints);
            {
                std::lock_guard lock(self->m_mutex);
                // A replacement keeps the id it names, and new ids start at 1 because 0 means
                // "replaces nothing". Calls replacing 0, 0 and 1 get the ids 1, 2 and 1, and
                // m_shown then holds three entries, since a replacement is appended too.
                shown.id = replaces ? replaces : ++self->m_lastId;
                self->m_shown.push_back(shown);
            }
            self->m_changed.notify_all();
            // By the time the caller learns the id, the notification is already recorded.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", shown.id));
        } else if (name == "CloseNotification") {
            guint32 id = 0;
            g_variant_get(parameters, "(u)", &id);
            {
                // The lock covers only the recording; it is released before the signal below,
                // whose flush can block.
                std::lock_guard lock(self->m_mutex);
                self->m_closeCalls.push_back(id);
            }
            self->m_changed.notify_all();
            // The method has no out argument, so a null value sends an empty reply. The reply goes
            // out before the closing signal.
            g_dbus_method_invocation_return_value(invocation, nullptr);
            self->close(id, ClosedByCall);
        } else {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
        }
    }

    // Needs the connection that start() made, so call it only once running() is true. The null
    // destination broadcasts the signal, the emit call takes over the floating parameters, and the
    // flush blocks until the message is written out. GDBus connections may be used from several
    // threads, so both the test's and the loop's may come here.
    void emit(const char* signal, GVariant* parameters) {
        g_dbus_connection_emit_signal(m_connection, nullptr, Path, Interface, signal, parameters, nullptr);
        g_dbus_connection_flush_sync(m_connection, nullptr, nullptr);
    }

    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    GDBusConnection* m_connection = nullptr;
    GDBusNodeInfo* m_info = nullptr;
    GCancellable* m_cancel = nullptr;
    // Optional so that the thread can be started in the constructor's body, after the GLib objects
    // it needs.
    std::optional<TestThread> m_thread;
    // Guards m_state, m_lastId, m_shown and m_closeCalls. m_connection is set before the state
    // becomes Running, so a thread that has seen Running under this mutex also sees the
    // connection.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = State::Starting;
    uint32_t m_lastId = 0;
    std::vector<Shown> m_shown;
    std::vector<uint32_t> m_closeCalls;
};

} // namespace hvn::test
