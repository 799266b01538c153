#pragma once
// Declares, inside a shape's struct, the mouse tests every shape shares (defined in
// framework/math/shape_mouse.cpp): the cursor over the shape, and a button's state of this frame
// with the cursor over it.
#define HVN_SHAPE_MOUSE_MEMBERS           \
    bool mouseOver() const;               \
    bool leftClicked() const;             \
    bool leftPressed() const;             \
    bool leftReleased() const;            \
    bool rightClicked() const;            \
    bool rightPressed() const;            \
    bool rightReleased() const;
