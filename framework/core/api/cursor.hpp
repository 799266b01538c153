#pragma once
// The mouse cursor of the current frame. Without a running engine, positions are (0, 0).
#include "framework/core/api/cursor_style.hpp"
#include "framework/core/values/mat3x2.hpp"
#include "framework/core/values/vector2d.hpp"

namespace hvn::Cursor {

// In the coordinates of the current 2D transforms.
Point PreviousPos();
Point Pos();
Point Delta();
Vec2 PreviousPosF();
Vec2 PosF();
Vec2 DeltaF();
// In client pixels.
Point PreviousPosRaw();
Point PosRaw();
Point DeltaRaw();
// In screen pixels.
Point PreviousScreenPos();
Point ScreenPos();
Point ScreenDelta();

// The client-pixel position lies in (0, 0, client width, client height), right and bottom
// edges excluded.
bool OnClientRect();

// Moves the cursor to a client position; Pos and the other records report it at once.
void SetPos(const Point& clientPos);
void SetPos(int32 x, int32 y);
// Confines the cursor to the window's client area (true) or frees it (false).
void ClipToWindow(bool clip);

void RequestStyle(CursorStyle style);
void SetDefaultStyle(CursorStyle style);
CursorStyle GetDefaultStyle();
CursorStyle GetRequestedStyle();

void SetLocalTransform(const Mat3x2& matrix);
const Mat3x2& GetLocalTransform();
void SetCameraTransform(const Mat3x2& matrix);
const Mat3x2& GetCameraTransform();

} // namespace hvn::Cursor
