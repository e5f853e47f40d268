#pragma once
// Where a point of the zoomed view lies on the picture under it, and back. The view shows the
// part of the picture that starts at `Offset()` (picture coordinates) magnified `Level()`
// times; both are logical coordinates of the overlay's size, so a picture point is also the
// point of the unzoomed screen it was taken from. What is shown never leaves the picture: the
// offset is held between 0 and the picture's size less the part shown.
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QTransform>

class CZoomMapping {
public:
    CZoomMapping() = default;
    explicit CZoomMapping(const QSizeF& size) : m_size(size) {}

    const QSizeF& Size() const { return m_size; }
    qreal Level() const { return m_level; }
    QPointF Offset() const { return m_offset; }
    // The part of the picture shown (picture coordinates).
    QRectF Shown() const { return QRectF(m_offset, m_size / m_level); }

    // Magnified `level` times (at least 1), with the picture's `pictureAt` under the view's
    // `viewAt`, or as near to it as the picture's edges allow.
    void ZoomAt(qreal level, const QPointF& viewAt, const QPointF& pictureAt);
    // What is shown moves by `delta` (picture coordinates), stopping at the picture's edges.
    void PanBy(const QPointF& delta);

    QPointF ToPicture(const QPointF& view) const { return m_offset + view / m_level; }
    QPointF ToView(const QPointF& picture) const { return (picture - m_offset) * m_level; }
    QRectF ToPicture(const QRectF& view) const;
    QRectF ToView(const QRectF& picture) const;
    // Picture coordinates to view coordinates, for a painter on the view.
    QTransform PictureToView() const;
    // The pixels of an image of the picture's area, `pixels` in size, that the view's
    // `viewRect` shows.
    QRectF SourcePixels(const QRectF& viewRect, const QSize& pixels) const;

private:
    void Clamp();

    QSizeF m_size;
    qreal m_level = 1.0;
    QPointF m_offset;
};
