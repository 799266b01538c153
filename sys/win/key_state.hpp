#pragma once
// The state of the 256 virtual keys, kept by the process thread's pump from key and mouse
// button events (the stand-in for GetKeyboardState). Any thread may read it.
//
// Read once a frame as a level, a press and release between two reads would leave no trace, so
// presses are latched: each frame takes one snapshot (LatchKeyboardState), in which a key reads
// as held when it is held now or went down since the last snapshot. Every reader of that frame
// sees the same snapshot; a tap thus reads as held in one frame and released in the next, and
// taps that came within one frame (up to three) read as held, released, held, ... in turn.
#include <array>
#include <cstdint>

namespace hvn::sys::win {

// Mouse buttons as virtual-key codes.
inline constexpr uint8_t VK_LBUTTON = 0x01;
inline constexpr uint8_t VK_RBUTTON = 0x02;
inline constexpr uint8_t VK_MBUTTON = 0x04;
inline constexpr uint8_t VK_XBUTTON1 = 0x05;
inline constexpr uint8_t VK_XBUTTON2 = 0x06;

using KeyboardState = std::array<uint8_t, 256>;

// The snapshot of the last LatchKeyboardState: bit 7 of a code's byte is set when the key was
// held then or had a press not yet shown. Always succeeds here.
bool GetKeyboardState(KeyboardState& state);
// Takes the frame's snapshot and forgets the presses it took. Called by the frame's keyboard update.
void LatchKeyboardState();
// Records a key (a sided Shift/Control/Alt also updates the side-less code), as the pump does
// for real input; also for synthesized input.
void SetKeyState(uint8_t virtualKey, bool down);
// Every key up: the window lost the focus and will not see the releases. Presses not yet taken
// by a snapshot are kept: they happened.
void ReleaseAllKeys();
// Every key up, no press pending and the snapshot cleared: for the first window made, which must
// not read keys held or pressed before it (by another window, or events of none).
void ResetKeyboardState();

} // namespace hvn::sys::win
