#pragma once
// ruk::SCROLL: a horizontal or vertical scroll bar with two arrow buttons, a draggable thumb and
// a track that jumps to the clicked place. Owners set its range directly; every change the user
// makes fires ChangeEvent.
#include "ruk/component.hpp"

namespace ruk {

class BUTTON;

class SCROLL : public COMPONENT {
public:
    SCROLL(COMPONENT* owner, COMPONENT* parent);
    ~SCROLL() override;

    void OnEvent(EVENT& event, COMPONENT* sender) override;
    void Paint() override;
    void OnMouseDown() override;
    void OnMouseMove() override;
    void OnMouseUp() override;
    void OnMouseLeave() override;

    virtual const hvn::int32& GetOrientation() const { return Orientation; }
    RUK_PROPERTY(hvn::int32, SpareValue)
    virtual const hvn::int32& GetMin() const { return Min; }
    virtual const hvn::int32& GetMax() const { return Max; }
    virtual const hvn::int32& GetPage() const { return Page; }
    virtual const hvn::int32& GetStep() const { return Step; }
    virtual const hvn::int32& GetPosition() const { return Position; }

    // 0 horizontal, 1 vertical: places the arrows and gives them their glyphs; other values are
    // only stored.
    void SetOrientation(hvn::int32 orientation);
    // Pixels along the track for `units` of the range, at least 10.
    hvn::int32 ThumbLength(hvn::int32 units) const;
    // Pixels from the track's start to the thumb for the position `value`.
    hvn::int32 ThumbOffset(hvn::int32 value) const;
    // The thumb relative to the scroll bar.
    RECT ThumbRect() const;

    BUTTON* ArrowA = nullptr;
    BUTTON* ArrowB = nullptr;
    bool Dragging = false;
    bool Hot = false;
    hvn::int32 DragStart = 0;
    hvn::int32 Orientation = 0;
    hvn::int32 SpareValue = 0;
    hvn::int32 Min = 0;
    hvn::int32 Max = 50;
    hvn::int32 Page = 10;
    hvn::int32 Step = 1;
    hvn::int32 Position = 0;

private:
    // The client length along the axis.
    hvn::int32 TrackLength() const;
};

} // namespace ruk
