#include "CMagnifier.h"

#include <QPainter>
#include <algorithm>

namespace {
constexpr int kLensBox = CMagnifier::kLensDiameter + 2 * CMagnifier::kRing;

// `value` moved into [low, high]; when the range is empty, low.
int Clamp(int value, int low, int high) {
    return std::max(low, std::min(value, high));
}
} // namespace

QImage CMagnifier::Opaque(const QImage& grabbed) {
    // A copy (the grabber may reuse its memory) in which every pixel is opaque: X leaves the
    // unused byte of a 24-bit screen's pixels as the last drawing left it, often 0, and
    // QPainter copies it as alpha, which made the lens see-through and washed out.
    QImage picture = grabbed.convertToFormat(QImage::Format_RGB32).copy();
    for (int y = 0; y < picture.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] |= 0xFF000000u;
    }
    return picture;
}

QString CMagnifier::NoCompositorText() const {
    return QStringLiteral("The magnifier needs a compositing manager: without one its lens "
                          "cannot be shown over the desktop.");
}

QString CMagnifier::Unavailable() const {
    if (!m_unavailable.isEmpty())
        return m_unavailable;
    if (!m_source.grab)
        return QStringLiteral("The magnifier cannot read the screen here.");
    return {};
}

CMagnifier::CPlace CMagnifier::Place(const QPoint& pointer, const QSize& overlaySize) {
    const int w = overlaySize.width(), h = overlaySize.height();
    // The area keeps to the display, so what it shows is always the screen's.
    const QRect area(Clamp(pointer.x() - kAreaSize / 2, 0, w - kAreaSize),
                     Clamp(pointer.y() - kAreaSize / 2, 0, h - kAreaSize), kAreaSize, kAreaSize);
    // Beside the area on one axis, level with it on the other as far as the display allows.
    const int levelY = Clamp(area.center().y() - kLensBox / 2, 0, h - kLensBox);
    const int levelX = Clamp(area.center().x() - kLensBox / 2, 0, w - kLensBox);
    const QRect candidates[] = {
        QRect(area.right() + 1 + kGap, levelY, kLensBox, kLensBox),       // right
        QRect(area.left() - kGap - kLensBox, levelY, kLensBox, kLensBox), // left
        QRect(levelX, area.bottom() + 1 + kGap, kLensBox, kLensBox),      // below
        QRect(levelX, area.top() - kGap - kLensBox, kLensBox, kLensBox),  // above
    };
    const QRect overlay(QPoint(0, 0), overlaySize);
    for (const QRect& lens : candidates)
        if (overlay.contains(lens))
            return {area, lens};
    // A display too small for the lens beside the area anywhere: to the right, partly off it.
    return {area, candidates[0]};
}

QRegion CMagnifier::Start(const CFrame& frame) {
    m_on = true;
    m_problem.clear();
    m_lensBox = QRect();
    m_area = QRect();
    m_lastPicture = QImage();
    return Step(frame);
}

QRegion CMagnifier::Stop() {
    m_on = false;
    const QRect shown = m_lensBox;
    m_lensBox = QRect();
    m_lens = QImage();
    m_lastPicture = QImage();
    return shown;
}

QRegion CMagnifier::Step(const CFrame& frame) {
    if (!m_on || !m_source.grab)
        return {};
    if (!QRect(QPoint(0, 0), frame.overlaySize).contains(frame.pointer)) {
        // The pointer is on another display: the lens goes until it comes back.
        const QRect shown = m_lensBox;
        m_lensBox = QRect();
        m_area = QRect();
        return shown;
    }
    const CPlace place = Place(frame.pointer, frame.overlaySize);
    const bool moved =
        place.lens != m_lensBox || place.area != m_area || m_lens.devicePixelRatio() != frame.ratio;
    if (!moved && m_source.mayHaveChanged && !m_source.mayHaveChanged())
        return {};
    const QImage grabbed = m_source.grab(place.area);
    if (grabbed.isNull()) {
        m_problem = QStringLiteral("The magnifier cannot read the screen, so it was turned off.");
        return {};
    }
    const QImage picture = Opaque(grabbed);
    if (!moved && picture == m_lastPicture)
        return {};
    m_lastPicture = picture;
    MakeLens(m_lastPicture, frame.ratio);
    const QRegion changed = QRegion(m_lensBox).united(place.lens);
    m_lensBox = place.lens;
    m_area = place.area;
    return changed;
}

namespace {
// What every lens has in common at a device pixel ratio, drawn once: the round mask and the rim.
// Drawing them anew for each frame (antialiased curves) took most of a frame's work.
// User-interface thread only.
struct CLensParts {
    qreal ratio = 0;
    QImage mask; // opaque inside the circle, with a smooth edge
    QImage rim;
};

const CLensParts& LensParts(qreal ratio) {
    static CLensParts parts;
    if (parts.ratio == ratio)
        return parts;
    parts.ratio = ratio;
    const QSize device = (QSizeF(kLensBox, kLensBox) * ratio).toSize();
    const QRectF box(0, 0, kLensBox, kLensBox);
    parts.mask = QImage(device, QImage::Format_ARGB32_Premultiplied);
    parts.mask.setDevicePixelRatio(ratio);
    parts.mask.fill(Qt::transparent);
    {
        QPainter painter(&parts.mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(box);
    }
    parts.rim = QImage(device, QImage::Format_ARGB32_Premultiplied);
    parts.rim.setDevicePixelRatio(ratio);
    parts.rim.fill(Qt::transparent);
    {
        // A light rim inside a dark one: the lens stands out on light and dark screens.
        QPainter painter(&parts.rim);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0x1A, 0x1D, 0x22), 1.0));
        painter.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
        const qreal in = 1.0 + (CMagnifier::kRing - 1.0) / 2;
        painter.setPen(QPen(QColor(0xEC, 0xEF, 0xF4), CMagnifier::kRing - 1.0));
        painter.drawEllipse(box.adjusted(in, in, -in, -in));
    }
    return parts;
}
} // namespace

void CMagnifier::MakeLens(const QImage& picture, qreal ratio) {
    const CLensParts& parts = LensParts(ratio);
    m_lens = QImage(parts.mask.size(), QImage::Format_ARGB32_Premultiplied);
    m_lens.setDevicePixelRatio(ratio);
    m_lens.fill(Qt::transparent);
    QPainter painter(&m_lens);
    // Each screen pixel becomes a block of kZoom x kZoom: sharp, as a magnifier should show it.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRectF(kRing, kRing, kLensDiameter, kLensDiameter), picture);
    // Round: what lies outside the circle goes.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(QPointF(0, 0), parts.mask);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPointF(0, 0), parts.rim);
}

void CMagnifier::Paint(QPainter& painter, const QRect& rect) const {
    const QRect part = rect.intersected(m_lensBox);
    if (!m_on || part.isEmpty() || m_lens.isNull())
        return;
    const qreal ratio = m_lens.devicePixelRatio();
    const QRect inLens = part.translated(-m_lensBox.topLeft());
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QRectF(part), m_lens,
                      QRectF(inLens.x() * ratio, inLens.y() * ratio, inLens.width() * ratio,
                             inLens.height() * ratio));
    painter.restore();
}
