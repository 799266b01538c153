#include "sys/win/gtk_toolkit.hpp"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "sys/win/display_loss.hpp"
#include "sys/win/process_thread.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace hvn::sys::win {

namespace {

std::atomic<bool> s_started{false};
std::atomic<bool> s_refused{false};

// GTK's own threads (GLib's worker, D-Bus's, Pango's font set-up, dconf's): when one cannot start
// GLib ends the process (GLib-ERROR, SIGTRAP). Whether the system gives that many now, each
// started and let go again.
bool ThreadsToSpare() {
    constexpr int GtkThreads = 8;
    std::vector<pthread_t> started;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setstacksize(&attributes, std::size_t{64} << 10);
    for (int i = 0; i < GtkThreads; ++i) {
        pthread_t thread{};
        if (pthread_create(&thread, &attributes, [](void*) -> void* { return nullptr; }, nullptr) != 0) break;
        started.push_back(thread);
    }
    pthread_attr_destroy(&attributes);
    for (const pthread_t thread : started) pthread_join(thread, nullptr);
    return started.size() == GtkThreads;
}

// Null when GTK cannot start. Process thread only.
const GtkToolkit* StartToolkit() {
    static bool tried = false;
    static GtkToolkit gtk;
    if (tried) return s_started ? &gtk : nullptr;
    if (s_refused || !ThreadsToSpare()) return nullptr; // tried again at the next box
    tried = true;
    void* library = ::dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    gtk.library = library;
    bool complete = true;
#define HVN_GTK_LOOKUP(name)                                                           \
    gtk.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name));          \
    complete = complete && gtk.name;
    HVN_GTK_FUNCTIONS(HVN_GTK_LOOKUP)
#undef HVN_GTK_LOOKUP
    // The library stays loaded: GTK cannot be unloaded once started.
    if (!complete) return nullptr;
    // GTK would otherwise switch the whole process to the user's locale (number formats included).
    gtk.gtk_disable_setlocale();
    const bool started = gtk.gtk_init_check(nullptr, nullptr);
    // GDK put its X handlers in place of ours (its I/O error handler ends the process); GDK's
    // error handler stays the one for its own connection, whose errors it traps.
    detail::ReclaimXErrorHandlers();
    if (!started) return nullptr;
    s_started = true;
    return &gtk;
}

} // namespace

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

bool RunWithToolkit(const std::function<void(const GtkToolkit&)>& use) {
    if (!HasDisplay()) return false;
    bool started = false;
    RunOnProcessThread([&] {
#if defined(__SANITIZE_ADDRESS__)
        // GTK, once started, keeps its process-wide state (fonts, themes, caches) to the end.
        __lsan_disable();
#endif
        if (const GtkToolkit* gtk = StartToolkit()) {
            started = true;
            use(*gtk);
        }
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    });
    return started;
}

void FlushClosedDialogs(const GtkToolkit& gtk) {
    // Handling the pending events alone now and then left a closed dialog's unmap unsent, the
    // window up with no one to answer it: the sync sends every request and waits until the
    // display has done them.
    for (int i = 0; i < 1000 && gtk.gtk_events_pending(); ++i) gtk.gtk_main_iteration_do(FALSE);
    if (GdkDisplay* display = gtk.gdk_display_get_default()) gtk.gdk_display_sync(display);
}

bool IsToolkitStarted() { return s_started; }

void RefuseToolkit() noexcept { s_refused = true; }

} // namespace hvn::sys::win
