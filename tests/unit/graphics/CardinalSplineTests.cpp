// The curve strokes are drawn with: control points, and that the drawn curve goes through the
// points the pointer gave.
#include "CBitmap.h"
#include "CGraphics.h"
#include "CardinalSpline.h"
#include "PixelAssertions.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct SSplineCase {
    const char* name;
    std::vector<QPoint> points;
    float tension;
    std::vector<QPointF> expected; // P0, c1, c2, P1, c1, c2, P2, ...
};

void PrintTo(const SSplineCase& c, std::ostream* out) {
    *out << c.name;
}

class CardinalSplineControlPoints : public ::testing::TestWithParam<SSplineCase> {};

TEST_P(CardinalSplineControlPoints, FollowTheNeighbours) {
    const std::vector<QPointF> actual =
        CardinalSplineBezierPoints(GetParam().points, GetParam().tension);
    ASSERT_EQ(actual.size(), GetParam().expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x(), GetParam().expected[i].x(), 1e-4) << "point " << i;
        EXPECT_NEAR(actual[i].y(), GetParam().expected[i].y(), 1e-4) << "point " << i;
    }
}

// The ends stand in for their missing neighbours: with two points each control point lies 15 %
// of the way along the line.
INSTANTIATE_TEST_SUITE_P(
    Curves, CardinalSplineControlPoints,
    ::testing::Values(
        SSplineCase{"none", {}, 0.5f, {}}, SSplineCase{"one point", {{5, 7}}, 0.5f, {{5, 7}}},
        SSplineCase{"two points", {{0, 0}, {10, 0}}, 0.5f, {{0, 0}, {1.5, 0}, {8.5, 0}, {10, 0}}},
        SSplineCase{"tension 1", {{0, 0}, {10, 0}}, 1.0f, {{0, 0}, {3, 0}, {7, 0}, {10, 0}}},
        SSplineCase{"tension 0 is straight",
                    {{0, 0}, {10, 10}, {20, 0}},
                    0.0f,
                    {{0, 0}, {0, 0}, {10, 10}, {10, 10}, {10, 10}, {20, 0}, {20, 0}}},
        SSplineCase{"peak",
                    {{0, 0}, {10, 10}, {20, 0}},
                    0.5f,
                    {{0, 0}, {1.5, 1.5}, {7, 10}, {10, 10}, {13, 10}, {18.5, 1.5}, {20, 0}}},
        SSplineCase{"square",
                    {{0, 0}, {0, 10}, {10, 10}, {10, 0}},
                    0.5f,
                    {{0, 0},
                     {0, 1.5},
                     {-1.5, 8.5},
                     {0, 10},
                     {1.5, 11.5},
                     {8.5, 11.5},
                     {10, 10},
                     {11.5, 8.5},
                     {10, 1.5},
                     {10, 0}}},
        SSplineCase{"repeated point",
                    {{4, 4}, {4, 4}, {8, 4}},
                    0.5f,
                    {{4, 4}, {4, 4}, {3.4, 4}, {4, 4}, {4.6, 4}, {7.4, 4}, {8, 4}}}));

// A curve drawn piece by piece as the points come, each piece once the point after it is
// known: its neighbours shape its ends, so the pieces together are the whole spline.
TEST(CardinalSplinePiece, PiecesWithTheirNeighboursMakeTheWholeSpline) {
    const std::vector<QPoint> stroke = {{0, 0}, {10, 10}, {20, 0}, {35, 5}, {30, 20}, {10, 25}};
    const std::vector<QPointF> whole = CardinalSplineBezierPoints(stroke);
    const struct {
        const char* name;
        std::vector<size_t> cuts; // the points where one drawing ends and the next begins
    } cases[] = {
        {"a piece at a time", {0, 1, 2, 3, 4, 5}},
        {"a few at a time", {0, 2, 3, 5}},
        {"all at once", {0, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QPointF> joined;
        for (size_t k = 0; k + 1 < c.cuts.size(); ++k) {
            const size_t from = c.cuts[k], to = c.cuts[k + 1];
            const std::optional<QPoint> before =
                from > 0 ? std::optional<QPoint>(stroke[from - 1]) : std::nullopt;
            const std::optional<QPoint> after =
                to + 1 < stroke.size() ? std::optional<QPoint>(stroke[to + 1]) : std::nullopt;
            const std::vector<QPointF> piece = CardinalSplinePieceBezierPoints(
                before,
                std::vector<QPoint>(stroke.begin() + long(from), stroke.begin() + long(to) + 1),
                after);
            ASSERT_EQ(piece.size(), 3 * (to - from) + 1);
            joined.insert(joined.end(), piece.begin() + (k == 0 ? 0 : 1), piece.end());
        }
        ASSERT_EQ(joined.size(), whole.size());
        for (size_t i = 0; i < whole.size(); ++i) {
            EXPECT_NEAR(joined[i].x(), whole[i].x(), 1e-9) << "point " << i;
            EXPECT_NEAR(joined[i].y(), whole[i].y(), 1e-9) << "point " << i;
        }
    }
    // The newest piece, its end open: it leaves its first point along the spline's tangent
    // there and reaches its end from the point before, as the spline's end does.
    const std::vector<QPointF> open =
        CardinalSplinePieceBezierPoints(QPoint(-10, 0), {{0, 0}, {0, -10}}, std::nullopt);
    const std::vector<QPointF> expected = {{0, 0}, {1.5, -1.5}, {0, -8.5}, {0, -10}};
    ASSERT_EQ(open.size(), expected.size());
    for (size_t i = 0; i < open.size(); ++i)
        EXPECT_EQ(open[i], expected[i]) << "point " << i;
    EXPECT_EQ(CardinalSplinePieceBezierPoints(QPoint(-10, 0), {{0, 0}}, QPoint(5, 5)).size(), 1u);
}

class CardinalSplineDrawing : public ::testing::TestWithParam<std::vector<QPoint>> {};

// The pen passes over every point it was given, whatever the turns between them. (A 1-pixel
// aliased curve may step past a point's pixel to a neighbour; 3 pixels leave no doubt.)
TEST_P(CardinalSplineDrawing, PassesThroughEveryPoint) {
    QImage surface = CBitmap::CreateBitmap(80, 80);
    {
        CGraphics graphics(&surface);
        graphics.DrawCardinalSpline(CPen(0xFF000000u, 3), GetParam());
    }
    for (const QPoint& point : GetParam())
        EXPECT_EQ(AlphaAt(surface, point.x(), point.y()), 255) << point.x() << "," << point.y();
}

INSTANTIATE_TEST_SUITE_P(
    Strokes, CardinalSplineDrawing,
    ::testing::Values(std::vector<QPoint>{{5, 5}, {70, 70}},
                      std::vector<QPoint>{{5, 40}, {20, 10}, {35, 70}, {50, 12}, {74, 40}},
                      std::vector<QPoint>{{10, 10}, {70, 10}, {70, 70}, {10, 70}, {12, 14}},
                      std::vector<QPoint>{{40, 40}, {41, 40}, {41, 41}, {60, 5}}));

} // namespace
