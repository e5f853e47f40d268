/*
 * Keeps the zoom's level and offset together: each change ends in Clamp, which holds the shown
 * part inside the picture.
 */
#include "CZoomMapping.h"

#include <algorithm>

void CZoomMapping::ZoomAt(qreal level, const QPointF& viewAt, const QPointF& pictureAt) {
    // Levels below 1 are raised to 1, so the shown size never exceeds the picture and Clamp's
    // upper bound never drops below 0.
    m_level = std::max<qreal>(level, 1.0);
    // Solves offset + viewAt/level = pictureAt. For example, level 2 with both points at (960,540)
    // on 1920x1080 gives offset (480,270).
    m_offset = pictureAt - viewAt / m_level;
    Clamp();
}

void CZoomMapping::PanBy(const QPointF& delta) {
    m_offset += delta;
    Clamp();
}

void CZoomMapping::Clamp() {
    const QSizeF shown = m_size / m_level;
    // At level 4 on a 1920-wide picture, x is held within 0 to 1440.
    m_offset.setX(std::clamp<qreal>(m_offset.x(), 0.0, m_size.width() - shown.width()));
    m_offset.setY(std::clamp<qreal>(m_offset.y(), 0.0, m_size.height() - shown.height()));
}

QRectF CZoomMapping::ToPicture(const QRectF& view) const {
    return QRectF(ToPicture(view.topLeft()), view.size() / m_level);
}

QRectF CZoomMapping::ToView(const QRectF& picture) const {
    return QRectF(ToView(picture.topLeft()), picture.size() * m_level);
}

QTransform CZoomMapping::PictureToView() const {
    // The translation applies first, then the scale, matching ToView's (picture - offset) * level.
    return QTransform::fromScale(m_level, m_level).translate(-m_offset.x(), -m_offset.y());
}

QRectF CZoomMapping::SourcePixels(const QRectF& viewRect, const QSize& pixels) const {
    if (m_size.isEmpty())
        return {};
    // Turns logical picture units into image pixels, for example 2 for a 3840-pixel image of a
    // 1920-wide picture.
    const qreal sx = pixels.width() / m_size.width();
    const qreal sy = pixels.height() / m_size.height();
    const QRectF part = ToPicture(viewRect);
    return QRectF(part.x() * sx, part.y() * sy, part.width() * sx, part.height() * sy);
}
