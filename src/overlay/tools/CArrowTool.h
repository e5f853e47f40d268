#pragma once
// A line from the first point with a filled head at the second. The head grows with the width;
// near the overlay's edges the arrow moves in so that its head stays whole on the screen.
#include "CShapeTool.h"

class CArrowTool : public CShapeTool {
public:
    using CShapeTool::CShapeTool;
    QPainterPath Outline(QPointF from, QPointF to, qreal width,
                         const QRectF& bounds) const override;
    // The head's length and half its breadth for a line `width` wide.
    static qreal HeadLength(qreal width) { return 3 * width + 10; }
    static qreal HeadHalfBreadth(qreal width) { return HeadLength(width) / 2; }
};
