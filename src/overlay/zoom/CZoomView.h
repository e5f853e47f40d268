#pragma once
// The zoom: a still picture of the display shown magnified, with ink of its own drawn on it.
// It opens from 1x to 2x around the pointer, the wheel and Up/Down change the level (1.25x to
// 4x) about the pointer, and the pointer held near an edge pans that way. Level changes and
// pans move at the display's rate and only while they move. The ink lives on a page of the
// zoom's own, in the picture's coordinates, so it stays on the picture whatever the level; it
// has its own undo and goes when the zoom ends, and the overlay's pages never see it.
#include "CCanvas.h"
#include "CUndoHistory.h"
#include "CZoomMapping.h"
#include "_PageContext.h"

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CPreviewLayer;
class QPainter;

class CZoomView {
public:
    using Clock = std::function<std::uint32_t()>;
    // The whole view changed (a new level or pan, the zoom begun or ended).
    using Present = std::function<void()>;

    static constexpr qreal kStartLevel = 2.0;
    static constexpr qreal kMinLevel = 1.25;
    static constexpr qreal kMaxLevel = 4.0;
    // A wheel notch (120) or an Up/Down press multiplies the level by 2^(1/4): four take 2x to 4x.
    static constexpr qreal kNotchesPerDoubling = 4.0;
    static constexpr int kAnimationMs = 200;
    // Logical pixels from an edge where the pointer pans, and the pan's speed at the very edge
    // in logical pixels of the view a second.
    static constexpr int kEdgeBand = 48;
    static constexpr qreal kEdgePanPerSecond = 1200.0;

    CZoomView(Clock clock, Present present);

    bool IsActive() const { return !m_picture.isNull(); }
    // Shows `picture` (the overlay's area, `logicalSize` at any pixel size) magnified from 1x
    // to the start level about `pointer` (view coordinates); the ink page is made at `ratio`.
    void Begin(QImage picture, const QSize& logicalSize, qreal ratio, const QPoint& pointer);
    // The picture and the ink drawn on it go.
    void End();

    const CZoomMapping& Mapping() const { return m_mapping; }
    // The level a change is heading for (the level shown once it has moved).
    qreal TargetLevel() const { return m_target; }
    // Whether a level change or a pan is under way (the frame timer runs).
    bool IsMoving() const;

    // Tools draw on the picture: the view's points mapped onto it; the boxes they changed mapped
    // back onto the view. Without a zoom both are as they are.
    QPoint ToPicture(const QPoint& view) const;
    QPoint ToView(const QPoint& picture) const;
    QRegion ToView(const QRegion& picture) const;

    // The pointer at `view`: near an edge it pans.
    void PointerAt(const QPoint& view);
    // The wheel (`angleDelta` in eighths of a degree, 120 a notch up) and Up/Down change the
    // level about the pointer; true: taken.
    bool Wheel(int angleDelta);
    bool Key(int key);
    // A level change toward `level` (held to the limits) about the view's `anchor`.
    void ZoomTo(qreal level, const QPointF& anchor);
    // One frame of what moves, at `nowMs` on the clock; the frame timer calls it.
    void Step(std::uint32_t nowMs);
    // Frames follow the display's rate.
    void SetFramePeriodMs(qreal periodMs);

    // The ink: its page, the canvas the tools write to while the zoom shows, and its undo.
    CCanvas& Canvas() { return m_canvas; }
    const _PageContext* InkPage() const { return m_pages.empty() ? nullptr : m_pages[0].get(); }
    bool Undo();
    bool Redo();
    // The ink wiped (one undo step).
    void Clear();

    // Paints the view within `viewRect`: the picture, the ink and the previews (which the
    // tools drew in picture coordinates), all magnified.
    void Paint(QPainter& painter, const QRect& viewRect, const CPreviewLayer& previews) const;
    // The whole view as the window shows it, at the ink page's resolution.
    QImage Render(const CPreviewLayer& previews) const;

private:
    void StartFrames();
    // Where the pointer pans now: -1 to 1 on each axis, 0 where it does not (or cannot).
    QPointF EdgePan() const;

    Clock m_clock;
    Present m_present;
    QImage m_picture;
    CZoomMapping m_mapping;
    qreal m_target = kStartLevel;
    // The level change under way: from `m_fromLevel` at `m_fromMs`, with the picture's
    // `m_anchorPicture` held under the view's `m_anchorView`.
    bool m_animating = false;
    qreal m_fromLevel = 1.0;
    std::uint32_t m_fromMs = 0;
    QPointF m_anchorView;
    QPointF m_anchorPicture;
    // The pointer as last seen, and the clock at the last frame of a pan.
    QPoint m_pointer;
    std::uint32_t m_lastStepMs = 0;
    CUndoHistory m_undo{CUndoHistory::kDefaultCapBytes / 4};
    std::vector<std::unique_ptr<_PageContext>> m_pages;
    size_t m_current = 0;
    CCanvas m_canvas{m_undo, m_pages, m_current};
    QTimer m_frames;
};
