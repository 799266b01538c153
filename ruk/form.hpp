#pragma once
// ruk::FORM: the window-like container: a caption bar with four system buttons, a client pane,
// a focused control, an active flag, a window state and a sizable frame the mouse can drag.
// ruk::DOCKER is the client pane, a plain component under its own name.
#include "ruk/component.hpp"

namespace ruk {

class BUTTON;
class CAPTION;

class DOCKER : public COMPONENT {
public:
    DOCKER(COMPONENT* owner, COMPONENT* parent);
};

// The name the system buttons' clicks are bound under.
inline constexpr const char* SystemButtonClickName = "SystemButtonClick";

class FORM : public COMPONENT {
public:
    static constexpr hvn::int32 FrameThickness = 6;
    static constexpr hvn::int32 MinWidth = 130;
    static constexpr hvn::int32 MinHeight = 100;

    FORM(COMPONENT* owner, COMPONENT* parent);
    ~FORM() override;

    void OnEvent(EVENT& event, COMPONENT* sender) override;
    RECT Align(const RECT& remaining) override;
    void Paint() override;
    void OnMouseDown() override;
    void OnMouseMove() override;
    void OnMouseUp() override;
    void Activate() override;
    void Deactivate() override;

    virtual void Reserved() {}
    virtual bool CanClose() { return false; }
    virtual void Close();
    virtual const bool& IsActive() const { return Active; }
    virtual void SetMenuItems(const std::vector<MENUITEM>& items);
    virtual const std::vector<MENUITEM>& GetMenuItems() const { return FormMenuItems; }
    virtual void SetFrameKind(const hvn::int32& kind) { FrameKind = kind; }
    virtual const hvn::int32& GetFrameKind() const { return FrameKind; }
    virtual const hvn::int32& GetWindowState() const { return WindowState; }
    virtual void SetLayer(const hvn::int32& layer) { Layer = layer; }
    virtual const hvn::int32& GetLayer() const { return Layer; }
    virtual void SetHideFrame(const bool& hide) { HideFrame = hide; }
    virtual const bool& GetHideFrame() const { return HideFrame; }

    // Window states; captionless is one way.
    static constexpr hvn::int32 kNormal = 0, kMinimised = 1, kMaximised = 2, kCaptionless = 3;
    void SetWindowState(hvn::int32 state);
    // Moves the focus to `control` (a descendant of this form); null clears it quietly.
    void SetFocus(COMPONENT* control);
    // Whether a caption or frame drag is under way.
    bool IsDragging() const { return RepeatStopwatch.IsRunning(); }

    RECT RestoreRect{};
    hvn::uint8 DragZone = 0;  // 1 top, 2 bottom, 4 left, 8 right, 16 caption
    hvn::uint8 Unused = 0;
    bool Active = false;
    CAPTION* Caption = nullptr;
    BUTTON* MinimizeButton = nullptr;
    BUTTON* MaximizeButton = nullptr;
    BUTTON* CloseButton = nullptr;
    BUTTON* SystemButton3 = nullptr;
    DOCKER* Client = nullptr;
    COMPONENT* FocusedControl = nullptr;
    std::vector<MENUITEM> FormMenuItems;
    hvn::int32 FrameKind = 2;
    hvn::int32 WindowState = 0;
    hvn::int32 Layer = 2;
    bool HideFrame = false;

private:
    void UpdateDragZone();
    void DragBy(hvn::Point delta);
};

} // namespace ruk
