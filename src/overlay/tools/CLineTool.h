#pragma once
// A straight line between the two points, with round ends.
#include "CShapeTool.h"

class CLineTool : public CShapeTool {
public:
    using CShapeTool::CShapeTool;
    QPainterPath Outline(QPointF from, QPointF to, qreal width,
                         const QRectF& bounds) const override;
};
