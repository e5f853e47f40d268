/*
 * Runs the zoom's motion on a precise timer. ZoomTo records a start level, a start time and an
 * anchor pair. Each Step eases the level toward m_target over kAnimationMs while keeping the
 * anchor's picture point under its view point, then pans from the last pointer position. The timer
 * runs only while a level change or pan is under way, and every Step presents. Ink goes on the
 * single page Begin makes, written through m_canvas with its own undo, and Paint draws the
 * picture, that page and the previews through one mapping.
 */
#include "CZoomView.h"

#include "CPages.h"
#include "CPreviewLayer.h"
#include "Trace.h"

#include <QPainter>
#include <Qt>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// A pan frame after a stall (a busy machine, a dialog) moves at most this much time's worth.
constexpr std::uint32_t kLongestPanStepMs = 50;

qreal EaseOut(qreal u) {
    const qreal rest = 1.0 - u;
    // Computes 1-(1-u)^3: quick at first, settling at the end; u 0.5 gives 0.875.
    return 1.0 - rest * rest * rest;
}
} // namespace

CZoomView::CZoomView(Clock clock, Present present)
    : m_clock(std::move(clock)), m_present(std::move(present)) {
    m_frames.setTimerType(Qt::PreciseTimer);
    m_frames.setInterval(16);
    // Each timeout steps with the given clock, so tests can call Step with their own times.
    QObject::connect(&m_frames, &QTimer::timeout, [this] { Step(m_clock()); });
}

void CZoomView::SetFramePeriodMs(qreal periodMs) {
    // The period is rounded and kept at least 1 ms; for example, 16.67 gives 17.
    m_frames.setInterval(std::max(1, qRound(periodMs)));
}

void CZoomView::Begin(QImage picture, const QSize& logicalSize, qreal ratio,
                      const QPoint& pointer) {
    // End comes first, so a second Begin drops the earlier picture, ink and open step. An empty
    // picture or size then leaves the zoom inactive.
    End();
    if (picture.isNull() || logicalSize.isEmpty())
        return;
    m_picture = std::move(picture);
    // A new mapping starts at level 1, so the ZoomTo below always animates from 1x to the start
    // level.
    m_mapping = CZoomMapping(QSizeF(logicalSize));
    m_pages.push_back(std::make_unique<_PageContext>(logicalSize, ratio));
    m_current = 0;
    // The pointer is clamped inside the view, so the first zoom's anchor lies on the picture.
    m_pointer = QPoint(std::clamp(pointer.x(), 0, logicalSize.width() - 1),
                       std::clamp(pointer.y(), 0, logicalSize.height() - 1));
    ZoomTo(kStartLevel, m_pointer);
}

void CZoomView::End() {
    m_frames.stop();
    m_animating = false;
    m_picture = QImage();
    m_undo.CancelStep();
    m_pages.clear();
    m_canvas.TakeChanged();
}

bool CZoomView::IsMoving() const {
    // A pointer resting in an edge band counts as moving only while the shown part can still go
    // that way.
    return IsActive() && (m_animating || !EdgePan().isNull());
}

QPoint CZoomView::ToPicture(const QPoint& view) const {
    return IsActive() ? m_mapping.ToPicture(QPointF(view)).toPoint() : view;
}

QPoint CZoomView::ToView(const QPoint& picture) const {
    return IsActive() ? m_mapping.ToView(QPointF(picture)).toPoint() : picture;
}

QRegion CZoomView::ToView(const QRegion& picture) const {
    if (!IsActive())
        return picture;
    QRegion view;
    // Widened by a pixel: a magnified edge falls between the view's pixels.
    for (const QRect& rect : picture)
        view += m_mapping.ToView(QRectF(rect)).toAlignedRect().adjusted(-1, -1, 1, 1);
    return view;
}

QPointF CZoomView::EdgePan() const {
    if (!IsActive())
        return {};
    const QSizeF size = m_mapping.Size();
    const QRectF shown = m_mapping.Shown();
    const auto axis = [](qreal at, qreal length, bool canLess, bool canMore) -> qreal {
        if (at < kEdgeBand && canLess)
            return -(kEdgeBand - at) / kEdgeBand;
        if (at > length - 1 - kEdgeBand && canMore)
            return (at - (length - 1 - kEdgeBand)) / kEdgeBand;
        return 0.0;
    };
    return QPointF(
        axis(m_pointer.x(), size.width(), shown.left() > 0, shown.right() < size.width()),
        axis(m_pointer.y(), size.height(), shown.top() > 0, shown.bottom() < size.height()));
}

void CZoomView::PointerAt(const QPoint& view) {
    if (!IsActive())
        return;
    const bool wasMoving = IsMoving();
    m_pointer = view;
    // Frames start only when the pointer enters a band. Resetting m_lastStepMs keeps the first pan
    // step from covering the idle time.
    if (!wasMoving && IsMoving()) {
        m_lastStepMs = m_clock();
        StartFrames();
    }
}

bool CZoomView::Wheel(int angleDelta) {
    if (!IsActive())
        return false;
    if (angleDelta != 0)
        ZoomTo(m_target * std::pow(2.0, angleDelta / (120.0 * kNotchesPerDoubling)), m_pointer);
    return true;
}

bool CZoomView::Key(int key) {
    if (!IsActive() || (key != Qt::Key_Up && key != Qt::Key_Down))
        return false;
    const qreal step = std::pow(2.0, 1.0 / kNotchesPerDoubling);
    ZoomTo(key == Qt::Key_Up ? m_target * step : m_target / step, m_pointer);
    return true;
}

void CZoomView::ZoomTo(qreal level, const QPointF& anchor) {
    if (!IsActive())
        return;
    // A step that lands within a hair of a limit lands on it (2^(1/4) four times is 4 in
    // theory, a little under it in doubles).
    level = std::clamp(level, kMinLevel, kMaxLevel);
    if (std::abs(level - kMaxLevel) < 1e-6)
        level = kMaxLevel;
    m_target = level;
    // A target that equals the shown level, with nothing animating, needs no frames. During an
    // animation the change restarts from the shown level about the new anchor.
    if (std::abs(m_mapping.Level() - level) < 1e-9 && !m_animating)
        return;
    m_fromLevel = m_mapping.Level();
    m_fromMs = m_clock();
    m_lastStepMs = m_fromMs;
    m_anchorView = anchor;
    // The picture point under the anchor is taken with the current mapping, so it stays under the
    // pointer through the change.
    m_anchorPicture = m_mapping.ToPicture(anchor);
    m_animating = true;
    StartFrames();
}

void CZoomView::StartFrames() {
    if (!m_frames.isActive())
        m_frames.start();
}

void CZoomView::Step(std::uint32_t nowMs) {
    if (!IsActive()) {
        m_frames.stop();
        return;
    }
    if (m_animating) {
        // The unsigned subtraction still gives the elapsed time across a clock wrap. Example: 100
        // ms into 200 gives u 0.5, so a change from 2 to 4 shows 2 + 2*0.875 = 3.75.
        const qreal u = std::clamp(static_cast<qreal>(nowMs - m_fromMs) / kAnimationMs, 0.0, 1.0);
        const qreal level = m_fromLevel + (m_target - m_fromLevel) * EaseOut(u);
        // The last frame lands exactly on the target, not on the eased value.
        m_mapping.ZoomAt(u >= 1.0 ? m_target : level, m_anchorView, m_anchorPicture);
        m_animating = u < 1.0;
        if (!m_animating)
            Trace("Zoom at %.2fx\n", m_target);
    }
    const QPointF pan = EdgePan();
    if (!pan.isNull()) {
        // Example: a full pan at level 2 after 16 ms moves 1200*16/1000/2 = 9.6 picture pixels,
        // which is 19.2 view pixels. Dividing by the level keeps the view's speed the same at
        // every level, and a step after a stall counts at most 50 ms.
        const std::uint32_t elapsedMs = std::min(nowMs - m_lastStepMs, kLongestPanStepMs);
        m_mapping.PanBy(pan * (kEdgePanPerSecond * elapsedMs / 1000.0 / m_mapping.Level()));
    }
    // This updates on every frame, panning or not, so a pan that begins mid-animation counts from
    // here.
    m_lastStepMs = nowMs;
    if (!IsMoving())
        m_frames.stop();
    m_present();
}

bool CZoomView::Undo() {
    // Undo is refused while the canvas is open, as it is during a drag.
    if (m_pages.empty() || m_canvas.IsOpen() || !CUndoHistory::Undo(*m_pages[0]))
        return false;
    m_present();
    return true;
}

bool CZoomView::Redo() {
    if (m_pages.empty() || m_canvas.IsOpen() || !CUndoHistory::Redo(*m_pages[0]))
        return false;
    m_present();
    return true;
}

void CZoomView::Clear() {
    if (m_pages.empty() || m_canvas.IsOpen())
        return;
    // The wipe goes through the canvas as one whole-page change, so it can be undone.
    m_canvas.ChangeWholePage([](_PageContext& page) { CPages::Clear(page); });
    m_canvas.TakeChanged();
    m_present();
}

void CZoomView::Paint(QPainter& painter, const QRect& viewRect,
                      const CPreviewLayer& previews) const {
    if (!IsActive())
        return;
    painter.save();
    painter.setClipRect(viewRect);
    // Smooth at every level, moving or not: measured (bench/OverlayBench.cpp, Qt 6.4's raster
    // painter), a frame of a level change cost less CPU smooth than without it.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF target(viewRect);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Source mode copies the picture's pixels, alpha included, instead of blending; the ink then
    // blends over them.
    painter.drawImage(target, m_picture, m_mapping.SourcePixels(target, m_picture.size()));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (const _PageContext* ink = InkPage())
        painter.drawImage(target, ink->bitmap, m_mapping.SourcePixels(target, ink->bitmap.size()));
    // The previews were drawn in picture coordinates, so the painter takes the mapping's transform
    // and composes only the picture area under viewRect.
    painter.setWorldTransform(m_mapping.PictureToView(), true);
    previews.Compose(painter, m_mapping.ToPicture(target).toAlignedRect());
    painter.restore();
}

QImage CZoomView::Render(const CPreviewLayer& previews) const {
    const _PageContext* ink = InkPage();
    if (!ink)
        return {};
    // The image has the ink page's pixel size and ratio, while the view's logical size is painted,
    // so it matches the window at its resolution.
    QImage shown(ink->bitmap.size(), QImage::Format_ARGB32_Premultiplied);
    shown.setDevicePixelRatio(ink->bitmap.devicePixelRatio());
    shown.fill(Qt::transparent);
    QPainter painter(&shown);
    Paint(painter, QRect(QPoint(0, 0), m_mapping.Size().toSize()), previews);
    return shown;
}
