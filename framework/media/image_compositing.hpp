#pragma once
// The per-pixel loops behind Image::overwrite and Image::paint, one per instruction-set level.
// The portable loop divides integers and truncates; the vectorised loops work in single
// precision and round to nearest (ties to even), so a channel may differ by one between them.
#include "framework/core/values/color.hpp"
#include "framework/core/values/vector2d.hpp"

namespace hvn {
class Image;
}

namespace hvn::detail {

enum class CompositePath { Portable, SSSE3, SSE41 };

// The loop the processor supports best (the engine's CPU record; portable without an engine).
CompositePath BestCompositePath();
// False when this build or processor cannot run the path.
bool CompositePathAvailable(CompositePath path);

void Overwrite(const Image& src, Image& dst, const Point& pos, const Color& color, CompositePath path);
void Paint(const Image& src, Image& dst, const Point& pos, const Color& color, CompositePath path);

} // namespace hvn::detail
