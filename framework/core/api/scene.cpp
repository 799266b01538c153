/*
 * Forwards scene settings to the subsystems that own them: size and colours to graphics, the scale
 * mode to the window, timing to the system subsystem's clock. Nothing is stored here, so the
 * engine and the subsystem concerned must exist before a call. ClientToScene combines the window's
 * scale mode with the renderer's letterbox fit.
 */
#include "framework/core/api/scene.hpp"

#include "framework/core/api/window.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "framework/core/interfaces/renderer2d.hpp"

namespace hvn {

namespace {

IHalvernWindow& SceneWindow() {
    return *HalvernEngine::instance->getWindow();
}

IHalvernGraphics& GraphicsSubsystem() {
    return *HalvernEngine::instance->getGraphics();
}

// Returned by reference, so SetMaxDeltaTime writes into the subsystem's own clock and not into a
// copy.
SceneTime& Clock() {
    return HalvernEngine::instance->getSystem()->getSceneTime();
}

} // namespace

void Scene::Resize(const Point& size) {
    if (!detail::SizeInRange(size.x, size.y)) throw Error(U"Scene::Resize(): width and height must be in the range [1, 8192]");
    GraphicsSubsystem().setSceneSize(size);
}

void Scene::Resize(int32 width, int32 height) { Resize(Point{width, height}); }
Point Scene::Size() { return GraphicsSubsystem().getSceneSize(); }
int32 Scene::Width() { return Size().x; }
int32 Scene::Height() { return Size().y; }

Point Scene::Center() {
    const Point size = Size();
    // An odd size loses its half here: a width of 801 gives 400, where CenterF gives 400.5.
    return {size.x / 2, size.y / 2};
}

Vec2 Scene::CenterF() {
    const Point size = Size();
    return {size.x * 0.5, size.y * 0.5};
}

// Inside Scene the plain name Rect means this function, so the type needs its hvn:: prefix.
hvn::Rect Scene::Rect() { return hvn::Rect{0, 0, Size()}; }
void Scene::SetScaleMode(ScaleMode mode) { SceneWindow().setScaleMode(mode); }
ScaleMode Scene::GetScaleMode() { return SceneWindow().getScaleMode(); }
// The comparison is false for NaN as well, so NaN is stored as 0.
void Scene::SetMaxDeltaTime(double seconds) { Clock().maxDeltaTime = seconds > 0.0 ? seconds : 0.0; }
double Scene::GetMaxDeltaTime() { return Clock().maxDeltaTime; }
double Scene::DeltaTime() { return Clock().deltaTime; }
double Scene::Time() { return Clock().time; }
int32 Scene::FrameCount() { return HalvernEngine::instance->getSystem()->getUserFrameCount(); }
void Scene::SetBackground(const ColorF& color) { GraphicsSubsystem().setBackgroundColor(color); }
void Scene::SetLetterbox(const ColorF& color) { GraphicsSubsystem().setLetterboxColor(color); }
void Scene::SetResolvedDrawing(bool enabled) { GraphicsSubsystem().setSceneTextureFilter(enabled); }

Vec2 Scene::ClientToScene(const Vec2& pos) {
    if (GetScaleMode() == ScaleMode::ResizeFill) return pos;
    const LetterboxComposition fit = HalvernEngine::instance->getRenderer2D()->getLetterboxComposition();
    const double inverse = 1.0 / double(fit.scale);
    // Remove the bar's offset first, then undo the scale: with fit.x 100 and scale 2, client x 500
    // becomes 200. A position over a bar lands outside the scene, as client x 50 gives -25.
    return {(pos.x - double(fit.x)) * inverse, (pos.y - double(fit.y)) * inverse};
}

} // namespace hvn
