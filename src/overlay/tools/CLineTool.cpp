/*
 * Outlines the segment between the two points as a band of the given width.
 */
#include "CLineTool.h"

QPainterPath CLineTool::Outline(QPointF from, QPointF to, qreal width,
                                const QRectF& /*bounds*/) const {
    QPainterPath line(from);
    line.lineTo(to);
    return Band(line, width);
}
