// A grid with a header row and column, a selection and a vertical scroll bar, painted by the
// real renderer on a headless device and compared with data/grid.png (see picture.hpp to remake
// it). The picture engine has no fonts: the cells' texts are not drawn.
#include <gtest/gtest.h>

#include "framework/graphics/graphics2d.hpp"
#include "ruk/grid.hpp"
#include "tests/framework/graphics/renderer2d_engine.hpp"
#include "tests/ruk/picture.hpp"
#include "tests/ruk/toolkit_fixture.hpp"

namespace grid_picture_test {

constexpr hvn::int32 Width = 200;
constexpr hvn::int32 Height = 120;

class GridPicture : public hvn::test::Renderer2DEngine {};

TEST_F(GridPicture, MatchesTheReference) {
    const hvn::RenderTexture target(hvn::Point{Width, Height}, hvn::ColorF(0.25, 0.35, 0.5, 1.0));
    ruk::test::FakeInput input;
    input.pos = {-100, -100};
    auto desktop = ruk::test::PictureDesktop(input, Width, Height);

    auto* grid = new ruk::GRID(desktop.get(), desktop.get());
    grid->FrameStyle = 1;
    grid->SetBounds({6, 6, 188, 108});
    grid->SetColCount(5);
    grid->SetRowCount(12);
    grid->HScrollAllowed = false;
    grid->ApplySize();
    grid->SetColWidth(0, 24);
    grid->ApplySize();
    grid->Align(grid->Rect);
    grid->Realign();
    grid->CurCol = 2;
    grid->CurRow = 2;
    grid->SelWidth = 2;
    grid->SelHeight = 2;

    ruk::test::PaintInto(*desktop, target);
    renderer().flush();
    ruk::test::ExpectMatchesReference(target, "grid.png");
}

} // namespace grid_picture_test
