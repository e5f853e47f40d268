/*
 * Outlines the rectangle between two opposite corners, in any drag direction, as a band.
 */
#include "CRectangleTool.h"

QPainterPath CRectangleTool::Outline(QPointF from, QPointF to, qreal width,
                                     const QRectF& /*bounds*/) const {
    QPainterPath frame;
    frame.addRect(QRectF(from, to).normalized());
    return Band(frame, width);
}
