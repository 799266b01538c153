#pragma once
// ruk::COMPONENT: a node of the toolkit's retained-mode tree. Ownership and containment are two
// separate trees: the owner deletes a component, the parent only contains, paints and clips
// it. Deleting a parent orphans its children; deleting an owner deletes what it owns.
#include <array>
#include <memory>
#include <unordered_set>
#include <vector>

#include "framework/core/base/types.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/values/color.hpp"
#include "framework/core/values/rect.hpp"
#include "ruk/clock.hpp"
#include "ruk/event.hpp"
#include "ruk/message.hpp"
#include "ruk/object.hpp"

namespace hvn {
class Font;
struct DrawableText;
} // namespace hvn

namespace ruk {

// The toolkit's face (the medium typeface at 11 pixels), which the desktop and every component
// that has no face of its own draw with. HoldFace makes it now, before the game's pictures take
// their room, so that what the toolkit shows (the memory notice among it) has its face whatever
// the pictures left; the desktop's font shares it. Without it the desktop makes its own at its
// first draw. ReleaseFace lets it go (before the engine ends). Without a font subsystem (a program
// that draws nothing, as the headless runner) no face is made and FaceBytes is charged in its
// place, so that such a program holds what the player holds.
void HoldFace();
void ReleaseFace();
// What the held face takes of the memory ledger with the built-in faces alone: the medium face at
// 11 pixels, its file and FreeType's face (measured; a test holds it to the face's own charges).
// A system font the engine finds as a fallback adds its own (19 KB on the test machine).
inline constexpr hvn::int64 FaceBytes = 244'858;

using RECT = hvn::Rect;
using COLOR = hvn::Color;
// Three colours in a row: light, middle, dark (or a face's top, fill and bottom).
using COLORGROUP = std::array<hvn::Color, 3>;

struct MARGINS {
    hvn::int32 left = 0;
    hvn::int32 right = 0;
    hvn::int32 top = 0;
    hvn::int32 bottom = 0;
    friend bool operator==(const MARGINS&, const MARGINS&) = default;
};

struct MENUITEM {
    hvn::String Caption;
    hvn::int32 Id = 0;
    hvn::int32 Value1 = 0;
    hvn::int32 Value2 = 0;
    std::vector<MENUITEM> SubItems;
};

// The component's state flags.
inline constexpr hvn::int32 STATE_HOVER = 0;
inline constexpr hvn::int32 STATE_PRESSED = 1;

// The shared colour scheme, 23 entries; entries 18 and 20 are the text colours glyphs use.
const std::array<hvn::Color, 23>& ColorScheme() noexcept;

// Declares a virtual setter taking a const reference and a getter returning a reference.
#define RUK_PROPERTY(type, name)                                   \
    virtual void Set##name(const type& value) { name = value; }    \
    virtual const type& Get##name() const { return name; }
#define RUK_GETTER(type, name) \
    virtual const type& Get##name() const { return name; }

class COMPONENT : public OBJECT {
public:
    COMPONENT(COMPONENT* owner, COMPONENT* parent);
    ~COMPONENT() override;

    // Tree operations.
    static void InsertChild(COMPONENT* parent, COMPONENT* child);
    static bool IsDescendant(const COMPONENT* root, const COMPONENT* c);
    static void SetFocusedTree(COMPONENT* c, bool value, bool wholeSubtree);
    void SetBounds(const RECT& rect);
    // The sum of the Rect positions of this component and its ancestors.
    hvn::Point AbsoluteOrigin() const;
    RECT AbsoluteRect() const;
    // The nearest form at or above this component whose window state is not 3.
    class FORM* EnclosingForm();
    // As EnclosingForm, starting from the parent.
    class FORM* ParentForm();

    virtual hvn::Font* GetFont();
    virtual hvn::int32 Dispatch(MESSAGE* message);
    virtual void OnEvent(EVENT& event, COMPONENT* sender);
    virtual bool OnKey(hvn::uint32 key);
    // Places the component in `remaining` (parent coordinates); returns what is left.
    virtual RECT Align(const RECT& remaining);
    virtual void Realign();
    virtual RECT GetClipRect(const RECT& rect);
    virtual void ApplyScissor();
    virtual void ApplyClientScissor();
    virtual void Paint();
    virtual void DrawFocus(const RECT& absolute);
    virtual void DrawFrame(const RECT& absolute);
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    virtual void OnMouseDown() {}
    virtual void OnMouseMove() {}
    virtual void OnMouseUp() {}
    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    virtual void OnClick() {}
    virtual void OnDblClick() {}
    virtual void OnWheelDown() {}
    virtual void OnWheelUp() {}
    virtual void OnWheelLeft() {}
    virtual void OnWheelRight() {}
    virtual void OnDragBegin() {}
    virtual void OnDragEnd() {}
    virtual void OnDragOver() {}
    virtual void OnDrop() {}
    virtual void OnKeyDown() {}
    virtual void OnKeyUp() {}
    virtual void OnKeyRepeat() {}
    virtual void OnKeyHold() {}
    virtual void OnResize() {}
    virtual void OnPopupOpen() {}
    virtual void OnPopupClose() {}
    virtual void Activate() {}
    virtual void Deactivate() {}
    virtual void ApplyColorScheme(bool recurse);
    // mode 0: this component; 1: it and its children; 2: the whole subtree.
    virtual void SetShown(const bool& value, hvn::int32 mode);
    virtual void SetVisible(const bool& value, hvn::int32 mode);
    virtual void SetEnabled(const bool& value);
    virtual void SetZOrder(const hvn::int32& value);

    RUK_PROPERTY(hvn::String, Text)
    RUK_GETTER(bool, Visible)
    RUK_GETTER(bool, Enabled)
    RUK_GETTER(RECT, Rect)
    RUK_PROPERTY(hvn::int32, FrameStyle)
    RUK_PROPERTY(hvn::int32, FrameWidth)
    RUK_PROPERTY(COLOR, FrameColor)
    RUK_PROPERTY(COLOR, TextColor)
    RUK_PROPERTY(COLOR, SelectedTextColor)
    RUK_PROPERTY(COLOR, DisabledTextColor)
    RUK_PROPERTY(hvn::int32, BevelStyle)
    RUK_PROPERTY(hvn::int32, BevelWidth)
    RUK_PROPERTY(COLORGROUP, BevelColors)
    RUK_PROPERTY(hvn::int32, ShadowStyle)
    RUK_PROPERTY(hvn::int32, ShadowBlur)
    RUK_PROPERTY(hvn::int32, ShadowSpread)
    RUK_PROPERTY(COLOR, ShadowColor)
    RUK_PROPERTY(COLOR, HoverShadowColor)
    RUK_PROPERTY(COLORGROUP, ExtraColors)
    RUK_PROPERTY(COLORGROUP, FaceColors)
    RUK_PROPERTY(COLORGROUP, HoverColors)
    RUK_PROPERTY(COLORGROUP, PressedColors)
    RUK_PROPERTY(hvn::int32, AlignMode)
    RUK_PROPERTY(MARGINS, Margins)
    RUK_PROPERTY(MARGINS, HitMargins)
    RUK_PROPERTY(hvn::int32, ClipMode)
    RUK_PROPERTY(hvn::int32, DragMode)
    RUK_PROPERTY(bool, ParentFont)
    RUK_PROPERTY(bool, UserFlag)
    RUK_PROPERTY(bool, TabStop)
    RUK_GETTER(hvn::int32, ZOrder)
    RUK_PROPERTY(hvn::int32, CursorShape)
    RUK_PROPERTY(bool, CanFocus)
    RUK_PROPERTY(bool, AutoRepeat)

    bool IsEnabled() const { return Enabled; }
    bool IsDrawable() const { return Shown && Visible && Rect.w > 0 && Rect.h > 0; }

    COMPONENT* Owner = nullptr;
    std::vector<COMPONENT*> OwnedObjects;
    COMPONENT* Parent = nullptr;
    // z-order: the first child is in front (painted last, hit first).
    std::vector<COMPONENT*> Children;
    hvn::Font* Font = nullptr;
    hvn::DrawableText* CaptionText = nullptr;
    STOPWATCH FocusStopwatch;
    bool Focused = false;
    bool Shown = true;
    bool IsForm = false;
    STOPWATCH RepeatStopwatch;
    hvn::int32 RepeatDelayMs = 0;
    RECT ClientRect{};
    RECT ClipRect{};
    RECT FullClientRect{};
    RECT DesignRect{};
    std::unordered_set<hvn::int32> States;

    hvn::String Text;
    bool Visible = true;
    bool Enabled = true;
    RECT Rect{};
    hvn::int32 FrameStyle = 0;
    hvn::int32 FrameWidth = 1;
    COLOR FrameColor;
    COLOR TextColor;
    COLOR SelectedTextColor;
    COLOR DisabledTextColor;
    hvn::int32 BevelStyle = 1;
    hvn::int32 BevelWidth = 1;
    COLORGROUP BevelColors{};
    hvn::int32 ShadowStyle = 0;
    hvn::int32 ShadowBlur = 10;
    hvn::int32 ShadowSpread = 1;
    COLOR ShadowColor;
    COLOR HoverShadowColor;
    COLORGROUP ExtraColors{};
    COLORGROUP FaceColors{};
    COLORGROUP HoverColors{};
    COLORGROUP PressedColors{};
    hvn::int32 AlignMode = 0;  // 0 none, 1 top, 2 bottom, 3 left, 4 right, 5 client
    MARGINS Margins;
    MARGINS HitMargins;
    hvn::int32 ClipMode = 3;  // 0 whole desktop, 1 none, 2 parent's clip, 3 all ancestors
    hvn::int32 DragMode = 0;
    bool ParentFont = true;
    bool UserFlag = false;
    bool TabStop = false;
    hvn::int32 ZOrder = 0;
    hvn::int32 CursorShape = 0;
    bool CanFocus = false;
    bool AutoRepeat = false;

    EVENT ClickEvent, DblClickEvent, PaintEvent, ChangeEvent, UserEvent1, UserEvent2, ResizeEvent, SetFocusEvent,
        KillFocusEvent, MouseEnterEvent, MouseLeaveEvent, MouseDownEvent, MouseUpEvent, MouseMoveEvent,
        WheelUpEvent, WheelDownEvent, WheelLeftEvent, WheelRightEvent, DragBeginEvent, DragEndEvent,
        DragOverEvent, DropEvent, KeyDownEvent, KeyUpEvent, KeyHoldEvent, KeyRepeatEvent;

    std::vector<MENUITEM> MenuItems;

protected:
    // Cuts `rect` (absolute) to `clip` (absolute), clamping width and height at 0.
    static RECT CutTo(RECT rect, const RECT& clip);
};

} // namespace ruk
