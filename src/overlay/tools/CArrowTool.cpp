#include "CArrowTool.h"

#include <QLineF>
#include <QPolygonF>
#include <cmath>

QPainterPath CArrowTool::Outline(QPointF from, QPointF to, qreal width,
                                 const QRectF& bounds) const {
    const qreal length = QLineF(from, to).length();
    qreal head = HeadLength(width);
    qreal half = HeadHalfBreadth(width);
    // A short arrow is all head, in the head's proportions.
    if (head > length) {
        half *= length / head;
        head = length;
    }
    const QPointF along = (to - from) / length;
    const QPointF across(-along.y(), along.x());
    QPolygonF tip({to, to - along * head + across * half, to - along * head - across * half});

    // Near an edge the whole arrow moves in, keeping its direction, until the head (and its
    // antialiased rim) is on the screen.
    const QRectF box = tip.boundingRect().adjusted(-1, -1, 1, 1);
    QPointF shift;
    if (box.width() <= bounds.width()) {
        if (box.left() < bounds.left())
            shift.rx() = bounds.left() - box.left();
        else if (box.right() > bounds.right())
            shift.rx() = bounds.right() - box.right();
    }
    if (box.height() <= bounds.height()) {
        if (box.top() < bounds.top())
            shift.ry() = bounds.top() - box.top();
        else if (box.bottom() > bounds.bottom())
            shift.ry() = bounds.bottom() - box.bottom();
    }
    // By whole pixels, so the arrow's edges fall on the pixels as the user's points put them.
    shift = QPointF(shift.x() < 0 ? std::floor(shift.x()) : std::ceil(shift.x()),
                    shift.y() < 0 ? std::floor(shift.y()) : std::ceil(shift.y()));
    tip.translate(shift);
    from += shift;
    to += shift;

    // The shaft ends inside the head, so its round end never shows past the point.
    QPainterPath shaft(from);
    shaft.lineTo(to - along * (head / 2));
    QPainterPath point;
    point.addPolygon(tip);
    point.closeSubpath();
    return Band(shaft, width).united(point);
}
