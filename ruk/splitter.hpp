#pragma once
// ruk::SPLITTER: a thin bar that, dragged, resizes the sibling laid out just before it.
#include "ruk/component.hpp"

namespace ruk {

class SPLITTER : public COMPONENT {
public:
    // The smallest width and height a drag leaves the sibling.
    static constexpr hvn::int32 MinSize = 10;

    SPLITTER(COMPONENT* owner, COMPONENT* parent);
    ~SPLITTER() override;

    void Paint() override;
    void OnMouseDown() override;
    void OnMouseMove() override;
    void OnMouseUp() override;

    // 1: colour 0 of FaceColors first, colour 2 second; 2: the other way round; else nothing.
    RUK_PROPERTY(hvn::int32, Style)

    bool Dragging = false;
    hvn::int32 Style = 0;
};

} // namespace ruk
