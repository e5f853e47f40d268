/*
 * Keeps two preview pictures and the clip frame, and gathers every change into one dirty region
 * that the overlay takes with TakeDirty. A tool calls Redraw, paints on the picture, then reports
 * the painted area with Drawn. Clear drops a preview's picture. Compose paints each preview's area
 * and the frame over the overlay's own painting.
 */
#include "CPreviewLayer.h"

#include "CBitmap.h"
#include "CPen.h"

#include <QPainter>
#include <QPainterPath>
#include <utility>

void CPreviewLayer::Resize(const QSize& logicalSize, qreal devicePixelRatio) {
    m_size = logicalSize;
    m_ratio = devicePixelRatio;
    // Pictures sized for the old overlay are dropped; Redraw makes new ones on demand, and the
    // whole overlay is marked dirty.
    for (Preview& preview : m_previews)
        preview = Preview();
    m_dirty = QRect(QPoint(0, 0), logicalSize);
}

QImage& CPreviewLayer::Redraw(EPreview which) {
    Preview& preview = Of(which);
    if (preview.picture.isNull()) {
        // Allocated in device pixels: 800x600 logical at ratio 1.5 gives 1200x900.
        preview.picture = CBitmap::CreateBitmap(qRound(m_size.width() * m_ratio),
                                                qRound(m_size.height() * m_ratio));
        preview.picture.setDevicePixelRatio(m_ratio);
    } else if (!preview.area.isEmpty()) {
        QPainter painter(&preview.picture);
        // Source mode makes the transparent fill erase the old pixels instead of blending over
        // them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& rect : preview.area)
            painter.fillRect(rect, Qt::transparent);
    }
    // The old area is presented again so it shows cleared, even where the new drawing covers less.
    m_dirty += preview.area;
    preview.area = QRegion();
    return preview.picture;
}

void CPreviewLayer::Drawn(const QRegion& area, EPreview which) {
    Preview& preview = Of(which);
    // Clipped to the overlay, so nothing outside it is marked dirty or composed.
    preview.area = area.intersected(QRect(QPoint(0, 0), m_size));
    m_dirty += preview.area;
}

void CPreviewLayer::Clear(EPreview which) {
    Preview& preview = Of(which);
    m_dirty += preview.area;
    // Previews come and go with a drag or a bubble: the picture is not kept between them.
    preview = Preview();
}

bool CPreviewLayer::ShowsNothing() const {
    return m_frame.isEmpty() && IsEmpty(EPreview::Tool) && IsEmpty(EPreview::Fading);
}

QRect CPreviewLayer::FrameBox(const QRect& region) {
    // The frame is stroked one pixel outside the region, along pixel centres.
    return region.adjusted(-2, -2, 2, 2);
}

void CPreviewLayer::SetFrame(const QRect& region) {
    // A zero or negative width or height counts as no frame.
    const QRect frame = region.width() > 0 && region.height() > 0 ? region : QRect();
    if (frame == m_frame)
        return;
    if (!m_frame.isEmpty())
        m_dirty += FrameBox(m_frame);
    if (!frame.isEmpty())
        m_dirty += FrameBox(frame);
    m_frame = frame;
}

QRegion CPreviewLayer::TakeDirty() {
    return std::exchange(m_dirty, QRegion());
}

void CPreviewLayer::Compose(QPainter& painter, const QRect& rect) const {
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const Preview& preview : m_previews) {
        if (preview.picture.isNull())
            continue;
        for (const QRect& part : preview.area.intersected(rect)) {
            // The logical part is scaled into picture pixels: (10,20,30,40) at ratio 2 reads
            // (20,40,60,80).
            const QRectF source(part.x() * m_ratio, part.y() * m_ratio, part.width() * m_ratio,
                                part.height() * m_ratio);
            painter.drawImage(QRectF(part), preview.picture, source);
        }
    }
    if (!m_frame.isEmpty() && rect.intersects(FrameBox(m_frame))) {
        painter.setClipRect(rect);
        painter.setRenderHint(QPainter::Antialiasing, false);
        CPen pen(0xFF000000u, 1.0f);
        pen.SetDashStyle(EDashStyle::DashDotDot);
        painter.setPen(pen.ToQPen());
        painter.setBrush(Qt::NoBrush);
        // Through pixel centres, as every pen of the drawing layer.
        painter.translate(0.5, 0.5);
        QPainterPath path;
        path.addRect(QRectF(m_frame.adjusted(-1, -1, 1, 1)));
        painter.drawPath(path);
    }
    painter.restore();
}
