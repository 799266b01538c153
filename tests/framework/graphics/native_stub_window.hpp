#pragma once
// A stub window that holds a native one of the client size, for the graphics subsystem to draw on.
#include "sys/win/sdl_window.hpp"
#include "tests/framework/core/stub_window.hpp"

namespace hvn::test {

class NativeStubWindow final : public StubWindow {
public:
    explicit NativeStubWindow(const Point& size) {
        m_window = sys::win::CreateWindow("halvern test", 0, 0, 0, size.x, size.y);
        m_state.clientSize = size;
    }
    ~NativeStubWindow() override { sys::win::DestroyWindow(m_window); }
    HWND getHandle() const override { return m_window; }

private:
    sys::win::HWND m_window = nullptr;
};

} // namespace hvn::test
