/*
 * Turns a stroke's points into the cubic Bézier points of a cardinal spline, either for the whole
 * stroke or for the pieces between given neighbours.
 */
#include "CardinalSpline.h"

std::vector<QPointF> CardinalSplineBezierPoints(const std::vector<QPoint>& points, float tension) {
    std::vector<QPointF> result;
    if (points.empty())
        return result;
    const qreal scale = 0.3 * qreal(tension);
    const auto n = std::ptrdiff_t(points.size());
    // Indices are clamped, so P[-1] is P[0] and P[n] is P[n-1].
    auto at = [&](std::ptrdiff_t i) {
        return QPointF(points[size_t(qBound<std::ptrdiff_t>(0, i, n - 1))]);
    };
    result.reserve(size_t(3 * n - 2));
    result.push_back(at(0));
    for (std::ptrdiff_t i = 0; i + 1 < n; ++i) {
        result.push_back(at(i) + scale * (at(i + 1) - at(i - 1)));
        result.push_back(at(i + 1) - scale * (at(i + 2) - at(i)));
        result.push_back(at(i + 1));
    }
    return result;
}

std::vector<QPointF> CardinalSplinePieceBezierPoints(const std::optional<QPoint>& before,
                                                     const std::vector<QPoint>& points,
                                                     const std::optional<QPoint>& after,
                                                     float tension) {
    // With fewer than two points there is no piece to cut, so the neighbours are ignored.
    if (points.size() < 2)
        return CardinalSplineBezierPoints(points, tension);
    std::vector<QPoint> all;
    all.reserve(points.size() + 2);
    if (before)
        all.push_back(*before);
    all.insert(all.end(), points.begin(), points.end());
    if (after)
        all.push_back(*after);
    // Example: before, two points and after give 4 points and 10 Bézier points; dropping three at
    // each end leaves 4, the one segment between the two points.
    std::vector<QPointF> result = CardinalSplineBezierPoints(all, tension);
    // Each neighbour's own piece (three Bézier points) goes.
    if (after)
        result.resize(result.size() - 3);
    if (before)
        result.erase(result.begin(), result.begin() + 3);
    return result;
}
