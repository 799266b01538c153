#pragma once
// For the tests' own X clients: a connection closed at the end of its scope, and errors of
// windows that went meanwhile, expected there, not fatal. Include only in sources kept apart from
// the tests (Xlib's macros clash with other headers).
#include <X11/Xlib.h>

#include <memory>

namespace hvn::test {

struct CloseX11Display {
    void operator()(::Display* display) const { XCloseDisplay(display); }
};
using X11DisplayLink = std::unique_ptr<::Display, CloseX11Display>;

// Xlib's errors ignored while it lives; it waits for the replies first.
class IgnoredX11Errors {
public:
    explicit IgnoredX11Errors(::Display* display) : m_display(display), m_previous(XSetErrorHandler(Ignore)) {}
    ~IgnoredX11Errors() {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    IgnoredX11Errors(const IgnoredX11Errors&) = delete;
    IgnoredX11Errors& operator=(const IgnoredX11Errors&) = delete;

private:
    static int Ignore(::Display*, XErrorEvent*) { return 0; }

    ::Display* m_display;
    int (*m_previous)(::Display*, XErrorEvent*);
};

} // namespace hvn::test
