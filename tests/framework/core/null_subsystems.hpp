/*
 * Each class answers its interface with a fixed "nothing there" value: false, zero, none, null or
 * an empty container, plus a few neutral defaults such as speed 1.0 and the arrow cursor.
 * Arguments are dropped, and no call changes what a later one returns, except that the cursor
 * hands back the two matrices it was given. Getters that return a reference are backed by a
 * member, so the result stays valid as long as the object lives. Where a getter takes an index,
 * the same member serves every index, with no range check.
 */
#pragma once
// Stand-in subsystems that do nothing, for engine tests that record or journal a few calls:
// derive and override what the test looks at.
#include "framework/core/interfaces/asset.hpp"
#include "framework/core/interfaces/cursor.hpp"
#include "framework/core/interfaces/drag_drop.hpp"
#include "framework/core/interfaces/effect.hpp"
#include "framework/core/interfaces/gamepad.hpp"
#include "framework/core/interfaces/license_manager.hpp"
#include "framework/core/interfaces/network.hpp"
#include "framework/core/interfaces/xinput.hpp"

namespace hvn::test {

class NullAsset : public IHalvernAsset {
public:
    void init() override {}
    void update() override {}
    // The pointer is taken by rvalue reference but never moved from, so the asset stays with the
    // caller's unique_ptr and is destroyed there.
    bool registerAsset(AssetType, const String&, std::unique_ptr<IAsset>&&) override { return false; }
    // Null agrees with isRegistered() being false; code under test that fetches an asset has to
    // check the pointer or have this overridden.
    IAsset* getAsset(AssetType, const String&) override { return nullptr; }
    bool isRegistered(AssetType, const String&) const override { return false; }
    bool preload(AssetType, const String&) override { return false; }
    void release(AssetType, const String&) override {}
    void releaseAll(AssetType) override {}
    void unregister(AssetType, const String&) override {}
    void unregisterAll(AssetType) override {}
    // Stays false even after preload(), so a loop that waits for an asset to become ready would
    // not end with this class.
    bool isReady(AssetType, const String&) override { return false; }
};

// No pads connected.
class NullGamepad : public IHalvernGamepad {
public:
    void init() override {}
    void update(bool) override {}
    bool isConnected(size_t) const override { return false; }
    const GamepadInfo& getInfo(size_t) const override { return m_info; }
    bool down(size_t, uint32) const override { return false; }
    bool pressed(size_t, uint32) const override { return false; }
    bool up(size_t, uint32) const override { return false; }
    Duration pressedDuration(size_t, uint32) const override { return Duration{0.0}; }
    Optional<int32> getPOV(size_t) const override { return none; }
    // The reference is writable and shared: a change made through getState(0) is also seen through
    // getState(1).
    GamepadController& getState(size_t) override { return m_state; }

private:
    GamepadInfo m_info;
    // Constructed once with 0; getState(3) returns this same object.
    GamepadController m_state{0};
};

class NullXInput : public IHalvernXInput {
public:
    void init() override {}
    void update(bool) override {}
    bool isConnected(size_t) const override { return false; }
    void setDeadZone(size_t, int32, const DeadZone&) override {}
    void setVibration(size_t, double, double) override {}
    // Not linked to setVibration(): after setVibration(0, 1.0, 1.0) this still returns {0.0, 0.0}.
    std::pair<double, double> getVibration(size_t) const override { return {0.0, 0.0}; }
    void pauseVibration(size_t) override {}
    void resumeVibration(size_t) override {}
    bool down(size_t, uint32) const override { return false; }
    bool pressed(size_t, uint32) const override { return false; }
    bool up(size_t, uint32) const override { return false; }
    Duration pressedDuration(size_t, uint32) const override { return Duration{0.0}; }
    XInputController& getState(size_t) override { return m_state; }

private:
    XInputController m_state{0};
};

class NullEffect : public IHalvernEffect {
public:
    void init() override {}
    void update() override {}
    // Two calls give the same id, 0, so a test that must tell effect groups apart has to override
    // this.
    uint32 create() override { return 0; }
    void release(uint32) override {}
    // As with registerAsset() above, the effect is not moved out of the caller's pointer, and
    // num_effects() remains 0.
    void add(uint32, std::unique_ptr<IEffect>&&) override {}
    size_t num_effects(uint32) override { return 0; }
    void pause(uint32) override {}
    bool isPaused(uint32) override { return false; }
    void resume(uint32) override {}
    void setSpeed(uint32, double) override {}
    // Reads 1.0 whatever setSpeed() was given; setSpeed(0, 2.0) is forgotten.
    double getSpeed(uint32) override { return 1.0; }
    void updateEffects(uint32) override {}
    void clear(uint32) override {}
};

class NullDragDrop : public IHalvernDragDrop {
public:
    void init() override {}
    void update() override {}
    void acceptFilePaths(bool) override {}
    void acceptText(bool) override {}
    Optional<DragOverStatus> dragOver() const override { return none; }
    bool hasNewFilePaths() const override { return false; }
    bool hasNewText() const override { return false; }
    void clear() override {}
    // Empty in step with hasNewFilePaths() being false, so polling and fetching tell the same
    // story.
    Array<DroppedItem> getDroppedFilePaths() override { return {}; }
    Array<DroppedItem> getDroppedText() override { return {}; }
    Optional<uint32> makeDragDrop(const FilePath&) override { return none; }
};

class NullLicenseManager : public IHalvernLicenseManager {
public:
    void update() override {}
    void setApplicationLicense(const String&, const LicenseInfo&) override {}
    void addLicense(const LicenseInfo&) override {}
    // Returns a reference, hence the member behind it; the list stays empty after addLicense().
    const Array<LicenseInfo>& enumLicenses() const override { return m_none; }
    const String& getApplicationName() const override { return m_name; }
    void disableDefaultTrigger() override {}

private:
    Array<LicenseInfo> m_none;
    String m_name;
};

class NullNetwork : public IHalvernNetwork {
public:
    void init() override {}
    Optional<IPv4Address> getLocalIPv4() override { return none; }
    Array<IPv4Address> getLocalIPv4List() override { return {}; }
};

// Keeps the transforms it is given; the cursor stays at (0, 0) with the arrow.
class NullCursor : public IHalvernCursor {
public:
    void init() override {}
    void update() override {}
    void applyStyleImmediately(int32) override {}
    void onMouseMove(int32, int32) override {}
    void resetAppliedStyle() override {}
    // The screen, raw and transformed getters for whole-number positions all return m_point, so
    // neither onMouseMove(), setPos() nor a stored transform alters what they report.
    const CursorState<Point>& getScreenState() const override { return m_point; }
    const CursorState<Point>& getClientRawState() const override { return m_point; }
    const CursorState<Vec2>& getClientTransformedStateF() const override { return m_vec; }
    const CursorState<Point>& getClientTransformedState() const override { return m_point; }
    const Array<TimedCursorPos<Point>>& getTransformedHistory() const override { return m_history; }
    void setPos(const Point&) override {}
    void clipToWindow(bool) override {}
    // Copies the matrix, so the caller's may go away. Only getLocalTransform() shows the effect.
    void setLocalTransform(const Mat3x2& matrix) override { m_local = matrix; }
    void setCameraTransform(const Mat3x2& matrix) override { m_camera = matrix; }
    const Mat3x2& getLocalTransform() const override { return m_local; }
    const Mat3x2& getCameraTransform() const override { return m_camera; }
    void requestStyle(CursorStyle) override {}
    void setDefaultStyle(CursorStyle) override {}
    // Ignores requestStyle() and setDefaultStyle(); a test that follows style changes overrides
    // the setter and this getter together.
    CursorStyle getRequestedStyle() const override { return CursorStyle::Arrow; }
    CursorStyle getDefaultStyle() const override { return CursorStyle::Arrow; }

private:
    CursorState<Point> m_point;
    CursorState<Vec2> m_vec;
    Array<TimedCursorPos<Point>> m_history;
    // Starting from identity means a read before the first set gives a transform that leaves
    // points unchanged.
    Mat3x2 m_local = Mat3x2::Identity();
    Mat3x2 m_camera = Mat3x2::Identity();
};

} // namespace hvn::test
