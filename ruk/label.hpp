#pragma once
// ruk::LABEL: static text in a rectangle, anchored at one of nine points, optionally framed,
// with an optional background and a width that can follow the text.
#include "framework/core/values/vector2d.hpp"
#include "ruk/component.hpp"

namespace ruk {

class LABEL : public COMPONENT {
public:
    LABEL(COMPONENT* owner, COMPONENT* parent);
    ~LABEL() override;

    void Paint() override;

    // Stores the caption; with AutoWidth the width becomes margins + padding + text width.
    virtual void SetCaption(const hvn::String& caption);
    virtual const hvn::String& GetCaption() const { return Caption; }
    RUK_PROPERTY(bool, AutoWidth)
    RUK_PROPERTY(hvn::int32, Padding)
    RUK_PROPERTY(bool, Transparent)
    RUK_PROPERTY(hvn::int32, TextAlign)
    RUK_PROPERTY(hvn::Point, TextOffset)

    hvn::String Caption;
    bool AutoWidth = false;
    // Room on each side, used only by the automatic width.
    hvn::int32 Padding = 1;
    // When clear, DrawFrame paints the background.
    bool Transparent = true;
    // 0 top left, 1 top centre, 2 top right, 3 left centre, 4 centre, 5 right centre,
    // 6 bottom left, 7 bottom centre, 8 bottom right; other values draw no text.
    hvn::int32 TextAlign = 3;
    // Added to the anchor point.
    hvn::Point TextOffset{0, 0};

protected:
    // Stores the caption and, with AutoWidth, sets the width with `extra` more room.
    void ApplyCaption(const hvn::String& caption, hvn::int32 extra);
};

} // namespace ruk
