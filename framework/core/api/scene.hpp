#pragma once
// Public scene functions: the render target the game draws into, fitted into the window, and the
// scene clock. Application thread.
#include "framework/core/api/window_state.hpp"
#include "framework/core/values/color.hpp"
#include "framework/core/values/rect.hpp"

namespace hvn::Scene {

inline constexpr Point DefaultSceneSize{800, 600};
inline constexpr ScaleMode DefaultScaleMode = ScaleMode::AspectFit;
inline constexpr double DefaultMaxDeltaTime = 0.1;
inline constexpr ColorF DefaultBackgroundColor{11 / 255.0, 22 / 255.0, 33 / 255.0, 1.0};
inline constexpr ColorF DefaultLetterBoxColor{1 / 255.0, 2 / 255.0, 3 / 255.0, 1.0};

// Throws Error "Scene::Resize(): width and height must be in the range [1, 8192]" for a size
// outside that range, changing nothing.
void Resize(const Point& size);
void Resize(int32 width, int32 height);
Point Size();
int32 Width();
int32 Height();
// (width / 2, height / 2), integer halves.
Point Center();
Vec2 CenterF();
hvn::Rect Rect();
void SetScaleMode(ScaleMode mode);
ScaleMode GetScaleMode();
// Stores max(0, seconds).
void SetMaxDeltaTime(double seconds);
double GetMaxDeltaTime();
double DeltaTime();
double Time();
int32 FrameCount();
// The colour the scene is cleared with each frame.
void SetBackground(const ColorF& color);
// The colour of the bars around the fitted scene.
void SetLetterbox(const ColorF& color);
// true: the presentation draws a resolved single-sample copy of the scene (filtered when scaled);
// false: straight from the multisampled scene.
void SetResolvedDrawing(bool enabled);
// A position in the window's client area to the scene's coordinates: unchanged under ResizeFill,
// else through the renderer's letterbox fit.
Vec2 ClientToScene(const Vec2& pos);

} // namespace hvn::Scene
