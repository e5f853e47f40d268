// The shapes by their pixels, at device ratios 1 and 2: where the outline lies, what Shift and
// Ctrl held during the drag make of it, the arrow's head at the screen's edge, a translucent
// outline's corners; and that undoing a shape gives the page back byte for byte.
#include "CArrowTool.h"
#include "CMarkerTool.h"
#include "CPenTool.h"
#include "CShapeTool.h"
#include "ToolTestHost.h"

#include <gtest/gtest.h>

#include <QLineF>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
using EShape = CShapeTool::EShape;
using EInk = CShapeTool::EInk;

// Opaque red; Inked compares a pixel's low 24 bits with these, after checking its alpha
// separately.
constexpr ARGB kRed = 0xFFFF0000;

// The page's pixel under overlay point `p` (drawn through pixel centres), unpremultiplied.
QRgb At(CHost& host, QPointF p) {
    // Adds 0.5 to land on the pixel centre, scales by the page's device ratio and floors; at ratio
    // 2 the point (20, 100) reads device pixel (41, 201). Unpremultiplying lets translucent ink be
    // compared by its straight colour.
    const qreal ratio = host.Page().devicePixelRatio();
    return qUnpremultiply(host.Page().pixel(static_cast<int>(std::floor((p.x() + 0.5) * ratio)),
                                            static_cast<int>(std::floor((p.y() + 0.5) * ratio))));
}
bool Inked(CHost& host, QPointF p) {
    // Only a fully opaque, exactly red pixel counts, so antialiased fringes of a stroke never
    // pass.
    return qAlpha(At(host, p)) == 255 && (At(host, p) & 0xFFFFFF) == (kRed & 0xFFFFFF);
}
bool Bare(CHost& host, QPointF p) {
    // Any colour at alpha 0 counts as untouched.
    return qAlpha(At(host, p)) == 0;
}
int InkedPixels(const QImage& page) {
    // Counts device pixels more than half covered, so faint antialiased fringes do not add to the
    // total.
    int count = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            count += qAlpha(page.pixel(x, y)) > 127;
    return count;
}
bool SameBytes(const QImage& a, const QImage& b) {
    // Compares four bytes per pixel of each scanline, ignoring any row padding; both images must
    // have the same size and a 32-bit format.
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), static_cast<size_t>(a.width()) * 4))
            return false;
    return true;
}

// One drag from `from` through `to` with a tick on the way, as the overlay drives it; the page
// is then undone and must come back byte for byte.
class CDrag {
public:
    // The page is copied before the press so the undo can be checked against it; the drag passes
    // through the midpoint with a tick after each move, always at clock 0.
    CDrag(CHost& host, ITool& tool, QPoint from, QPoint to) : m_host(host) {
        m_before = host.Page().copy();
        tool.Press(from);
        tool.Move((from + to) / 2);
        tool.Tick(0);
        tool.Move(to);
        tool.Tick(0);
        tool.Release(to);
    }
    void ExpectUndoneByteForByte() {
        // The whole drag, however many moves and ticks, must make exactly one undo step, and the
        // undo restores the front page.
        EXPECT_EQ(m_host.Steps(), 1u) << "one undo step";
        EXPECT_EQ(m_host.undo.UntouchedWrites(), 0);
        ASSERT_TRUE(CUndoHistory::Undo(*m_host.pages.front()));
        EXPECT_TRUE(SameBytes(m_host.Page(), m_before)) << "undo gives the page back";
    }

private:
    CHost& m_host;
    QImage m_before;
};

// Each test runs once per device ratio given in the instantiation below.
class ShapeTest : public ::testing::TestWithParam<qreal> {
protected:
    std::unique_ptr<CShapeTool> Live(EShape shape) {
        return CShapeTool::Make(shape, host, EInk::Pen, true);
    }
    void SetUp() override {
        host.values.penColour = kRed;
        host.values.penWidth = 4.0f;
    }
    // A 300 by 200 overlay at the test's device ratio; SetUp then gives it a 4-wide red pen.
    CHost host{GetParam(), QSize(300, 200)};
};

TEST_P(ShapeTest, ShiftKeepsALineTo15DegreeSteps) {
    host.held.shift = true;
    auto line = Live(EShape::Line);
    // The drag rises 20 over 100, atan(0.2) = 11.3 degrees, and the nearest 15-degree step is 15;
    // setAngle keeps the start and the length.
    CDrag drag(host, *line, {20, 100}, {120, 80}); // 11.3 degrees up: 15 it is
    const QLineF raw(QPointF(20, 100), QPointF(120, 80));
    QLineF stepped = raw;
    stepped.setAngle(15);
    for (const qreal along : {0.1, 0.5, 0.95})
        EXPECT_TRUE(Inked(host, stepped.pointAt(along))) << along;
    // At 95 % the raw line is near (115, 81) and the stepped one near (113.6, 74.9), about 6 px
    // apart, well beyond half the pen's width of 4.
    EXPECT_TRUE(Bare(host, raw.pointAt(0.95))) << "not where the pointer went";
    drag.ExpectUndoneByteForByte();
}

TEST_P(ShapeTest, ShiftMakesARectangleSquare) {
    host.held.shift = true;
    auto rectangle = Live(EShape::Rectangle);
    // The drag spans 80 by 40; squared it becomes 80 by 80, so the far corner moves down to (110,
    // 100) while the right edge still passes (110, 60).
    CDrag drag(host, *rectangle, {30, 20}, {110, 60});
    for (const QPointF corner : {QPointF(30, 20), QPointF(110, 20), QPointF(30, 100),
                                 QPointF(110, 100), QPointF(110, 60), QPointF(70, 100)})
        EXPECT_TRUE(Inked(host, corner)) << corner.x() << "," << corner.y();
    // The centre and points 6 px outside the right and bottom edges, beyond the 2 px half width.
    for (const QPointF off : {QPointF(70, 60), QPointF(116, 60), QPointF(70, 106)})
        EXPECT_TRUE(Bare(host, off)) << off.x() << "," << off.y();
    drag.ExpectUndoneByteForByte();
}

TEST_P(ShapeTest, ShiftAndCtrlDrawACircleFromItsCentre) {
    host.held.shift = true;
    host.held.control = true;
    auto ellipse = Live(EShape::Ellipse);
    // The checks expect radius 30, the larger of the offsets 30 and 10, not the 31.6 distance to
    // the pointer.
    CDrag drag(host, *ellipse, {150, 100}, {180, 110}); // radius 30
    for (int degrees = 0; degrees < 360; degrees += 45) {
        const qreal a = qDegreesToRadians(static_cast<qreal>(degrees));
        EXPECT_TRUE(Inked(host, QPointF(150 + 30 * std::cos(a), 100 + 30 * std::sin(a))))
            << degrees;
        // 6 px inside and outside the ring, beyond the half width of the 4-wide pen.
        EXPECT_TRUE(Bare(host, QPointF(150 + 24 * std::cos(a), 100 + 24 * std::sin(a)))) << degrees;
        EXPECT_TRUE(Bare(host, QPointF(150 + 36 * std::cos(a), 100 + 36 * std::sin(a)))) << degrees;
    }
    drag.ExpectUndoneByteForByte();
}

TEST_P(ShapeTest, TheArrowHeadGrowsWithTheWidthAndStaysWholeAtTheEdges) {
    const struct {
        const char* what;
        float width;
        QPoint from, to;
    } cases[] = {
        {"thin, in the middle", 2.5f, {40, 100}, {200, 100}},
        {"thick, in the middle", 10.0f, {40, 100}, {200, 100}},
        {"thick, along the top edge", 10.0f, {40, 0}, {200, 0}},
        {"thick, along the bottom edge into the right one", 10.0f, {40, 199}, {299, 199}},
        {"thin, along the top edge into the left one", 2.5f, {160, 0}, {0, 0}},
    };
    // Each case gets its own page, so no arrow's ink reaches the next case's count.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CHost page(GetParam(), QSize(300, 200));
        page.values.penColour = kRed;
        page.values.penWidth = c.width;
        CArrowTool arrow(page, EInk::Pen, true);
        CDrag drag(page, arrow, c.from, c.to);
        const qreal ratio = GetParam();
        const QImage& image = page.Page();
        // Across the arrow, wherever it moved: the most ink a column of device pixels holds is
        // the head's base.
        int broadest = 0;
        // All arrows here are horizontal, so a column crosses the shaft or the head; the tallest
        // column of over-half-covered pixels is the head's base, divided by the ratio to compare
        // in overlay units.
        for (int x = 0; x < image.width(); ++x) {
            int inked = 0;
            for (int y = 0; y < image.height(); ++y)
                inked += qAlpha(image.pixel(x, y)) > 127;
            broadest = std::max(broadest, inked);
        }
        EXPECT_NEAR(broadest / ratio, 2 * CArrowTool::HeadHalfBreadth(c.width), 2.5)
            << "the head's base is whole";
        drag.ExpectUndoneByteForByte();
    }
}

TEST_P(ShapeTest, AnArrowAtAnEdgeHasAsMuchInkAsInTheMiddle) {
    const struct {
        const char* what;
        QPoint from, to;
    } edges[] = {
        {"top edge", {60, 0}, {240, 0}},
        {"bottom right corner", {150, 100}, {299, 199}},
        {"left edge", {200, 100}, {0, 100}},
    };
    for (const auto& e : edges) {
        SCOPED_TRACE(e.what);
        // A fresh page per call with the default pen colour; only coverage is counted.
        auto inkOf = [&](QPoint from, QPoint to) {
            CHost page(GetParam(), QSize(300, 200));
            page.values.penWidth = 7.5f;
            CArrowTool arrow(page, EInk::Pen, false);
            CDrag drag(page, arrow, from, to);
            return InkedPixels(page.Page());
        };
        // Shifts the arrow so its midpoint sits at (150, 100): the top-edge case becomes (60, 100)
        // to (240, 100), the same length and direction away from every edge.
        const QPoint middle = QPoint(150, 100) - (e.from + e.to) / 2;
        const int inMiddle = inkOf(e.from + middle, e.to + middle);
        // Allows 2 % of the middle arrow's ink for rounding.
        EXPECT_NEAR(inkOf(e.from, e.to), inMiddle, inMiddle * 0.02);
    }
}

TEST_P(ShapeTest, ATranslucentOutlineTintsItsCornersAndJointsOnce) {
    // Yellow at alpha 0x8F, 20 wide, so a doubly painted overlap would show alpha well above 0x8F.
    host.values.markerColour = 0x8FFFFF00;
    host.values.markerWidth = 20;
    const struct {
        EShape shape;
        QPoint from, to;
        std::vector<QPointF> joints; // corners, the head's join, the band's middle
    } cases[] = {
        {EShape::Rectangle, {40, 30}, {160, 120}, {{40, 30}, {160, 120}, {100, 30}, {40, 75}}},
        {EShape::Arrow,
         {40, 100},
         {260, 100},
         {{260 - CArrowTool::HeadLength(20) / 2, 100}, {100, 100}, {40, 100}}},
        {EShape::Ellipse, {40, 30}, {160, 120}, {{100, 30}, {40, 75}}},
    };
    for (const auto& c : cases) {
        CHost page(GetParam(), QSize(300, 200));
        page.values = host.values;
        auto shape = CShapeTool::Make(c.shape, page, EInk::Marker, false);
        CDrag drag(page, *shape, c.from, c.to);
        // Every corner, join and band middle must hold one layer of tint, alpha 0x8F within 1, in
        // plain yellow.
        for (const QPointF& p : c.joints) {
            const QRgb pixel = At(page, p);
            EXPECT_NEAR(qAlpha(pixel), 0x8F, 1) << p.x() << "," << p.y() << " one layer of tint";
            EXPECT_EQ(pixel & 0xFFFFFF, 0xFFFF00u);
        }
        drag.ExpectUndoneByteForByte();
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, ShapeTest, ::testing::Values(1.0, 2.0));

// Fields are shift, control, tab; shift gives a line, control a rectangle, both an arrow, and tab
// an ellipse whatever else is held.
TEST(ShapeKeys, HeldKeysAtThePressChooseTheShape) {
    const struct {
        CHeldKeys keys;
        std::optional<EShape> shape;
    } cases[] = {
        {{}, std::nullopt},
        {{true, false, false}, EShape::Line},
        {{false, true, false}, EShape::Rectangle},
        {{true, true, false}, EShape::Arrow},
        {{false, false, true}, EShape::Ellipse},
        {{true, true, true}, EShape::Ellipse},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CShapeTool::ChosenByKeys(c.keys), c.shape)
            << c.keys.shift << c.keys.control << c.keys.tab;
}

TEST(ShapeKeys, ThePenWithShiftHeldDrawsAStraightLineWhateverThePathAndTheKeysAfter) {
    CHost host(1.0, QSize(300, 200));
    host.values.penColour = kRed;
    host.values.penWidth = 4.0f;
    CPenTool pen(host);
    const QImage before = host.Page().copy();
    host.held.shift = true;
    pen.Press({20, 100});
    // Shift is released right after the press, yet the test still expects a straight line.
    host.held.shift = false; // let go: the line goes on, and no step constrains it
    for (int x = 30; x <= 240; x += 10) {
        // Odd tens go to y 130, even ones to 70, so the path zigzags 30 px either side of the
        // straight line.
        pen.Move({x, 100 + (x / 10 % 2 ? 30 : -30)});
        pen.Tick(0);
    }
    pen.Release({250, 90});
    // The expected line runs from the press point straight to the release point, whatever the path
    // in between.
    const QLineF straight(QPointF(20, 100), QPointF(250, 90));
    for (const qreal along : {0.05, 0.5, 1.0})
        EXPECT_TRUE(Inked(host, straight.pointAt(along))) << along;
    EXPECT_TRUE(Bare(host, {130, 130})) << "nothing where the pointer wavered";
    EXPECT_TRUE(Bare(host, {130, 70}));
    EXPECT_EQ(host.Steps(), 1u);
    ASSERT_TRUE(CUndoHistory::Undo(*host.pages.front()));
    EXPECT_TRUE(SameBytes(host.Page(), before));
}

TEST(ShapeKeys, AMarkerStrokeOverAMarkerShapeAddsItsTint) {
    // The marker copies its paint onto the page: the paint must have taken the shape in, or
    // the next stroke would wipe the shape's tint where it crosses it.
    CHost host(1.0, QSize(300, 200));
    host.values.markerColour = 0x8FFFFF00;
    CMarkerTool marker(host);
    // Gives the marker the host's size at ratio 1 and chooses it before either drag.
    marker.Resize(host.size, 1.0);
    marker.Chosen();
    // With Control alone held, as in the key table above, the drag makes a rectangle with the
    // marker's ink.
    host.held.control = true;
    CDrag rectangle(host, marker, {40, 40}, {200, 160});
    host.held.control = false;
    // Alpha of the rectangle's left edge, where the later stroke will cross it.
    const int shapeAlpha = qAlpha(At(host, {40, 100}));
    CDrag stroke(host, marker, {10, 100}, {100, 100});
    // Where the stroke crosses the edge at x 40, its tint must add to the shape's by more than 20.
    EXPECT_GT(qAlpha(At(host, {40, 100})), shapeAlpha + 20);
    // Inside the rectangle the outline is absent, so the stroke alone must give the same alpha as
    // the shape's edge.
    EXPECT_NEAR(qAlpha(At(host, {70, 100})), shapeAlpha, 1) << "a stroke alone: one tint";
}
} // namespace
