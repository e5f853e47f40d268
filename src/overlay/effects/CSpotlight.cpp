/*
 * Keeps the circle's box and one prepared image of that box: dimmed, with the circle cleared
 * through a radial gradient. Paint fills the dimming outside the box with a flat colour and copies
 * the matching part of the image inside it. Moving the circle therefore needs no new image. The
 * image is remade when the radius changes the box's size, and all of it is redone when the overlay
 * size or device ratio changes. Grow, the keys and the wheel change only the radius, which the
 * next Step applies.
 */
#include "CSpotlight.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>

namespace {
// The soft edge, as a part of the radius: dark to clear over this width around the circle.
constexpr int kEdgeParts = 5;
const QColor kDim(0, 0, 0, CSpotlight::kDimAlpha);
} // namespace

QString CSpotlight::NoCompositorText() const {
    return QStringLiteral("The spotlight needs a compositing manager: without one the desktop "
                          "cannot be dimmed around the pointer.");
}

QRect CSpotlight::CircleBox(const QPoint& centre, int radius) {
    // The box reaches past the radius by half the soft edge plus a pixel: radius 150 gives edge
    // 30, half = 150 + 15 + 1 = 166, a 332-pixel square.
    const int half = radius + radius / kEdgeParts / 2 + 1;
    return QRect(centre - QPoint(half, half), QSize(2 * half, 2 * half));
}

QRegion CSpotlight::Start(const CFrame& frame) {
    m_on = true;
    m_overlaySize = frame.overlaySize;
    m_box = CircleBox(frame.pointer, m_radius);
    MakeHole(frame.ratio);
    // The whole overlay, because the dimming covers all of it.
    return QRect(QPoint(0, 0), frame.overlaySize);
}

QRegion CSpotlight::Stop() {
    m_on = false;
    // m_overlaySize is kept, so the area last dimmed is what gets cleared.
    m_hole = QImage();
    return QRect(QPoint(0, 0), m_overlaySize);
}

QRegion CSpotlight::Step(const CFrame& frame) {
    if (!m_on)
        return {};
    if (frame.overlaySize != m_overlaySize ||
        (!m_hole.isNull() && m_hole.devicePixelRatio() != frame.ratio)) {
        // Another display or scale: all of it again.
        Start(frame);
        return QRect(QPoint(0, 0), frame.overlaySize);
    }
    const QRect box = CircleBox(frame.pointer, m_radius);
    // A still pointer with an unchanged radius needs no present.
    if (box == m_box)
        return {};
    // Only the old and the new place of the circle change; the dimming elsewhere stays.
    const QRegion changed = QRegion(m_box).united(box);
    // The image's content depends only on the radius and the ratio, so a move alone reuses it.
    const bool resized = box.size() != m_box.size();
    m_box = box;
    if (resized)
        MakeHole(frame.ratio);
    return changed;
}

void CSpotlight::MakeHole(qreal ratio) {
    // Device pixels: a 332-pixel box at ratio 1.5 gives a 498-pixel image.
    const QSize device = (QSizeF(m_box.size()) * ratio).toSize();
    m_hole = QImage(device, QImage::Format_ARGB32_Premultiplied);
    m_hole.setDevicePixelRatio(ratio);
    m_hole.fill(Qt::transparent);
    const qreal edge = static_cast<qreal>(m_radius) / kEdgeParts;
    const qreal outer = m_radius + edge / 2;
    const QPointF centre(m_box.width() / 2.0, m_box.height() / 2.0);
    QRadialGradient gradient(centre, outer);
    gradient.setColorAt(0, Qt::transparent);
    // Clear out to radius − edge/2, full dim at radius + edge/2: at radius 150 (edge 30) clear to
    // 135 and dim at 165, so this stop is at 135/165 ≈ 0.818.
    gradient.setColorAt((m_radius - edge / 2) / outer, Qt::transparent);
    gradient.setColorAt(1, kDim);
    QPainter painter(&m_hole);
    // Source writes the dim fill and then the gradient's alpha as given; blending the clear centre
    // over the dim fill would leave it dim.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(m_box.size())), kDim);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, outer, outer);
}

void CSpotlight::Paint(QPainter& painter, const QRect& rect) const {
    if (!m_on)
        return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Inside the box, the image part under the rect is taken at its logical offset times the
    // image's ratio, in device pixels.
    for (const QRect& part : QRegion(rect).subtracted(m_box))
        painter.fillRect(part, kDim);
    const QRect hole = rect.intersected(m_box);
    if (!hole.isEmpty()) {
        const qreal ratio = m_hole.devicePixelRatio();
        const QRect inHole = hole.translated(-m_box.topLeft());
        painter.drawImage(QRectF(hole), m_hole,
                          QRectF(inHole.x() * ratio, inHole.y() * ratio, inHole.width() * ratio,
                                 inHole.height() * ratio));
    }
    painter.restore();
}

bool CSpotlight::Grow(int steps) {
    // Clamped: from 575, one step up gives 600; at 600 the radius stays and false is returned.
    const int radius = std::clamp(m_radius + steps * kRadiusStep, kLeastRadius, kMostRadius);
    if (radius == m_radius)
        return false;
    m_radius = radius;
    return true;
}

bool CSpotlight::Key(int key, Qt::KeyboardModifiers /*modifiers*/) {
    if (!m_on)
        return false;
    switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: // the + key of a US keyboard, unshifted
        Grow(1);
        return true;
    case Qt::Key_Minus:
        Grow(-1);
        return true;
    default:
        return false;
    }
}

bool CSpotlight::Wheel(int angleDelta, Qt::KeyboardModifiers modifiers) {
    // Only Ctrl+wheel is taken; a plain wheel is left for others.
    if (!m_on || !modifiers.testFlag(Qt::ControlModifier))
        return false;
    // A notch is 120; touchpads send less at a time.
    m_wheelRest += angleDelta;
    // Division truncates toward zero, so the rest keeps its sign: 180 gives one notch and 60 left;
    // a following −60 gives none and 0 left. The wheel counts as taken even when no notch
    // completes.
    const int notches = m_wheelRest / 120;
    m_wheelRest -= notches * 120;
    Grow(notches);
    return true;
}
