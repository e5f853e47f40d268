/*
 * Outlines the ellipse inside the box the two points span, in any drag direction, as a band.
 */
#include "CEllipseTool.h"

QPainterPath CEllipseTool::Outline(QPointF from, QPointF to, qreal width,
                                   const QRectF& /*bounds*/) const {
    QPainterPath ring;
    ring.addEllipse(QRectF(from, to).normalized());
    return Band(ring, width);
}
