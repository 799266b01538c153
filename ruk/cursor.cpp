/*
 * Draws the mouse pointer and small widget glyphs from one table of polygons. The constructor
 * builds the table and registers the object as the shared instance; Draw then places the current
 * shape at the desktop's cursor position, scaled by BaseSize, while DrawGlyph puts a chosen shape
 * at a given point. Both go through DrawShape, whose switch uses the table's index as the shape
 * number, so the two must change together.
 */
#include "ruk/cursor.hpp"

#include "framework/core/values/mat3x2.hpp"
#include "framework/graphics/graphics2d.hpp"
#include "ruk/component.hpp"
#include "ruk/desktop.hpp"
#include "ruk/widget_draw.hpp"

namespace ruk {

CURSOR* CURSOR::s_instance = nullptr;

namespace {

using Vertices = hvn::Array<hvn::Vec2>;

const Vertices Arrow{{0, 0}, {9, 9}, {9, 10}, {6, 10}, {7, 16}, {6, 16}, {3, 11}, {0, 13}};
const Vertices DragBox{{4, 12}, {11, 12}, {11, 20}, {4, 20}};
const Vertices DoubleArrow{{0, -1}, {6, -1}, {6, -4}, {10, 0}, {6, 4},   {6, 1},
                           {-6, 1}, {-6, 4}, {-10, 0}, {-6, -4}, {-6, -1}};
const Vertices RightTriangle{{-3, -5}, {3, 0}, {-3, 5}};
const Vertices UpTriangle{{0.5, -5}, {5, 4}, {-5, 4}, {-0.5, -5}};
const Vertices Cross{{-6, -6}, {0, -1}, {6, -6}, {1, 0}, {6, 6}, {0, 1}, {-6, 6}, {-1, 0}};
const Vertices Bar{{-5.5, 4}, {5.5, 4}, {5.5, 5.5}, {-5.5, 5.5}};
const Vertices Square{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
const Vertices Check{{-3, 3}, {11, -9}, {-3, 8}, {-10, -4}};
const Vertices SmallUpTriangle{{0.5, -4}, {4, 3}, {-4, 3}, {-0.5, -4}};
const Vertices Diamond{{0, -3}, {-3, 0}, {0, 3}, {3, 0}};

std::unique_ptr<hvn::Polygon> Make(const Vertices& v, double angle = 0.0) {
    auto polygon = std::make_unique<hvn::Polygon>(v);
    if (angle != 0.0) polygon->rotate(angle);
    return polygon;
}

constexpr hvn::ColorF Black{0.0, 0.0, 0.0, 1.0};
constexpr hvn::ColorF White{1.0, 1.0, 1.0, 1.0};
constexpr hvn::ColorF Grey{128 / 255.0, 128 / 255.0, 128 / 255.0, 1.0};
constexpr hvn::ColorF Red{1.0, 0.0, 0.0, 1.0};

} // namespace

CURSOR::CURSOR() {
    Name = U"CURSOR";
    s_instance = this;
    // Entry 0 stays null, and Draw and DrawGlyph return before DrawShape when they meet a null
    // entry.
    Shapes.resize(ShapeCount);
    Shapes[1] = Make(Arrow);
    Shapes[2] = Make(DragBox);
    Shapes[3] = Make(DoubleArrow);
    // One outline serves four directions, turned by a quarter, an eighth and three eighths of a
    // circle.
    Shapes[4] = Make(DoubleArrow, 1.570795);
    Shapes[5] = Make(DoubleArrow, 0.7853975);
    Shapes[6] = Make(DoubleArrow, 2.3561925);
    Shapes[7] = Make(RightTriangle);
    Shapes[8] = Make(UpTriangle);
    Shapes[9] = Make(UpTriangle, 3.14159);
    Shapes[10] = Make(UpTriangle, 4.712385);
    Shapes[11] = Make(UpTriangle, 1.570795);
    Shapes[12] = Make(Cross);
    Shapes[13] = Make(Bar);
    Shapes[14] = Make(Square);
    Shapes[15] = Make(Square);
    Shapes[16] = Make(Check);
    Shapes[17] = Make(Check);
    Shapes[18] = Make(SmallUpTriangle);
    Shapes[19] = Make(Diamond);
}

CURSOR::~CURSOR() {
    // A newer CURSOR may have taken the slot, and its registration must survive the death of the
    // older one.
    if (s_instance == this) s_instance = nullptr;
}

void CURSOR::DrawShape(const hvn::Vec2& at, hvn::int32 shape, double outline, const hvn::ColorF& ink,
                       const hvn::ColorF& fill) const {
    const auto outlined = [&](hvn::int32 index) {
        const hvn::Polygon& p = *Shapes[index];
        p.drawFrame(at, outline, ink);
        p.draw(at, White);
    };
    switch (shape) {
    case 2:
        // The box goes first so that the arrow lies over it.
        outlined(2);
        outlined(1);
        break;
    case 3:
    case 4:
    case 5:
    case 6: outlined(shape); break;
    case 14: Shapes[14]->drawFrame(at, outline / 2, ink); break;
    case 17: Shapes[17]->draw(at, Grey); break;
    case 18: Shapes[18]->draw(at, White); break;
    case 19: Shapes[19]->draw(at, Red); break;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 15:
    case 16: Shapes[shape]->draw(at, fill); break;
    // Numbers outside the table also land here and get the arrow, so they never index Shapes.
    default: outlined(1); break;
    }
}

void CURSOR::Draw() const {
    if (ShowCount == 0) return;
    if (Shape >= 0 && Shape < ShapeCount && !Shapes[Shape]) return;
    const DESKTOP* desktop = DESKTOP::Instance();
    const hvn::Point pos = desktop ? desktop->CursorPos : hvn::Point{0, 0};
    const float s = static_cast<float>(BaseSize) / 32.0f;
    const hvn::Mat3x2 saved = hvn::Graphics2D::GetLocalTransform();
    hvn::Graphics2D::SetLocalTransform(hvn::Mat3x2::Scale(s) * hvn::Mat3x2::Translate(pos.x, pos.y));
    // Dividing by s cancels the scaling of the outline: at BaseSize 64 s is 2, the outline is
    // passed as 1 and comes out 2 wide again.
    DrawShape(hvn::Vec2(0, 0), Shape, 2.0 / s, Black, Black);
    hvn::Graphics2D::SetLocalTransform(saved);
}

// Shapes 17, 18 and 19 have fixed colours in DrawShape, so enabled changes nothing for them.
void CURSOR::DrawGlyph(const hvn::Vec2& position, hvn::int32 shape, bool enabled) const {
    if (shape >= 0 && shape < ShapeCount && !Shapes[shape]) return;
    const hvn::ColorF ink = enabled ? Black : Grey;
    const auto& scheme = ColorScheme();
    const hvn::ColorF fill = Opaque(enabled ? scheme[18] : scheme[20]);
    DrawShape(position, shape, 2.0, ink, fill);
}

} // namespace ruk
