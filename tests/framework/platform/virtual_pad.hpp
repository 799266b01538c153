/*
 * Gives SDL a simulated joystick whose controls a test can move and whose rumble requests it can
 * read back. The constructor describes the device from a Shape, attaches it and opens it; the
 * setters work through that open handle, and SDL answers through a callback that fills the rumble
 * list. SDL's joystick subsystem must be running for the object's whole life.
 */
#pragma once
// An SDL virtual joystick for pad tests: plugged in while the object lives.
#include <SDL.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/core/base/types.hpp"

namespace hvn {

// One SDL virtual device, detached when the object goes. Records the rumble SDL asks of it.
class VirtualPad {
public:
    struct Shape {
        SDL_JoystickType type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        int axes = 6, buttons = 15, hats = 1;
        uint16 vendor = 0, product = 0;
        const char* name = "Test Pad";
    };

    explicit VirtualPad(const Shape& shape) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = static_cast<Uint16>(shape.type);
        desc.naxes = static_cast<Uint16>(shape.axes);
        desc.nbuttons = static_cast<Uint16>(shape.buttons);
        desc.nhats = static_cast<Uint16>(shape.hats);
        desc.vendor_id = shape.vendor;
        desc.product_id = shape.product;
        desc.name = shape.name;
        // SDL hands this pointer back to the rumble callback, so the object must stay at its
        // address; that is why copying is deleted.
        desc.userdata = this;
        desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
            static_cast<VirtualPad*>(self)->rumbles.push_back({low, high});
            return 0;
        };
        const int device = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(device, 0) << SDL_GetError();
        m_instance = SDL_JoystickGetDeviceInstanceID(device);
        m_joystick = SDL_JoystickOpen(device);
    }
    ~VirtualPad() {
        SDL_JoystickClose(m_joystick);
        // Device indices shift as joysticks come and go, so the device is found again by its
        // instance ID.
        for (int device = 0; device < SDL_NumJoysticks(); ++device) {
            if (SDL_JoystickGetDeviceInstanceID(device) == m_instance) SDL_JoystickDetachVirtual(device);
        }
    }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // SDL applies values set here at its next joystick update, not at once.
    void axis(int axis, int16 value) { SDL_JoystickSetVirtualAxis(m_joystick, axis, value); }
    void button(int button, bool held) { SDL_JoystickSetVirtualButton(m_joystick, button, held ? 1 : 0); }
    void hat(Uint8 value) { SDL_JoystickSetVirtualHat(m_joystick, 0, value); }

    std::vector<std::pair<Uint16, Uint16>> rumbles;

private:
    SDL_JoystickID m_instance = -1;
    SDL_Joystick* m_joystick = nullptr;
};

} // namespace hvn
