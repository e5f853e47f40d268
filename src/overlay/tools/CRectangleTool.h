#pragma once
// A rectangle with the two points at opposite corners.
#include "CShapeTool.h"

class CRectangleTool : public CShapeTool {
public:
    using CShapeTool::CShapeTool;
    QPainterPath Outline(QPointF from, QPointF to, qreal width,
                         const QRectF& bounds) const override;
    QPointF Constrained(QPointF from, QPointF to) const override { return Squared(from, to); }
};
