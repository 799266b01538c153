/*
 * Maps SDL scancodes to Windows virtual-key codes and checks the result against a table of pairs.
 * A second check covers the later step, where the left or right code of a modifier is folded into
 * the sideless code that a key message carries.
 */
#include "sys/win/keymap.hpp"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

namespace hvn::sys::win {
namespace keymap_test {

TEST(Keymap, ScancodesGiveTheirVirtualKeys) {
    const struct {
        // A plain int, so that the table can also hold -1 and SDL_NUM_SCANCODES, which lie just
        // outside the scancode range and must give 0 like SDL_SCANCODE_UNKNOWN.
        int scancode;
        uint8_t virtualKey;
    } cases[] = {
        {SDL_SCANCODE_A, 'A'},           {SDL_SCANCODE_Z, 'Z'},          {SDL_SCANCODE_1, '1'},
        {SDL_SCANCODE_9, '9'},           {SDL_SCANCODE_0, '0'},          {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
        {SDL_SCANCODE_RETURN, VK_RETURN}, {SDL_SCANCODE_KP_ENTER, VK_RETURN}, {SDL_SCANCODE_SPACE, VK_SPACE},
        {SDL_SCANCODE_F1, 0x70},         {SDL_SCANCODE_F12, 0x7B},       {SDL_SCANCODE_F13, 0x7C},
        {SDL_SCANCODE_F24, 0x87},        {SDL_SCANCODE_KP_0, 0x60},      {SDL_SCANCODE_KP_9, 0x69},
        {SDL_SCANCODE_LEFT, 0x25},       {SDL_SCANCODE_UP, 0x26},        {SDL_SCANCODE_RIGHT, 0x27},
        {SDL_SCANCODE_DOWN, 0x28},       {SDL_SCANCODE_LSHIFT, VK_LSHIFT}, {SDL_SCANCODE_RCTRL, VK_RCONTROL},
        {SDL_SCANCODE_RALT, VK_RMENU},   {SDL_SCANCODE_SEMICOLON, 0xBA}, {SDL_SCANCODE_INTERNATIONAL3, 0xDC},
        {SDL_SCANCODE_UNKNOWN, 0},       {-1, 0},                        {SDL_NUM_SCANCODES, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScancodeToVirtualKey(c.scancode), c.virtualKey) << "scancode " << c.scancode;
    }
}

TEST(Keymap, MessagesCarrySidelessModifiers) {
    EXPECT_EQ(MessageVirtualKey(VK_LSHIFT), VK_SHIFT);
    EXPECT_EQ(MessageVirtualKey(VK_RSHIFT), VK_SHIFT);
    EXPECT_EQ(MessageVirtualKey(VK_LCONTROL), VK_CONTROL);
    EXPECT_EQ(MessageVirtualKey(VK_RMENU), VK_MENU);
    // A key without sides passes through unchanged.
    EXPECT_EQ(MessageVirtualKey('A'), 'A');
}

} // namespace keymap_test
} // namespace hvn::sys::win
