#pragma once
// Small pieces the widgets share when they paint: opaque colours, inset rectangles, centred
// captions, and the caption setter behind every widget that mirrors a caption into its
// CaptionText.
#include "framework/core/values/color.hpp"
#include "framework/core/values/vector2d.hpp"
#include "ruk/component.hpp"

namespace ruk {

// The colour's RGB with alpha 1.
inline hvn::ColorF Opaque(const hvn::Color& c) { return hvn::ColorF(c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0); }

// The rectangle shrunk by `n` on every side (the size may go negative, as the callers'
// geometry expects; drawing code skips empty shapes).
inline RECT Inset(const RECT& r, hvn::int32 n) { return RECT{r.x + n, r.y + n, r.w - 2 * n, r.h - 2 * n}; }

// Makes the component's CaptionText from its font and `text`. Without an engine there are no
// fonts, so the text is left to the first StoreCaption (forms are built in engine-less tests).
void MakeCaptionText(COMPONENT& c, const hvn::String& text);

// Stores `text` in `field` (no copy when it is the field itself) and in the component's
// CaptionText, making that from the component's font when it is missing.
void StoreCaption(COMPONENT& c, hvn::String& field, const hvn::String& text);

// Where the caption's top-left goes so that its bounding box is centred on (x + w/2, y + h/2),
// with integer halves.
hvn::Vec2 CentredTextOrigin(const hvn::DrawableText& text, const RECT& absolute);

// The text colour of an enabled or disabled component, alpha 1.
inline hvn::ColorF CaptionColor(const COMPONENT& c) { return Opaque(c.IsEnabled() ? c.TextColor : c.DisabledTextColor); }

} // namespace ruk
