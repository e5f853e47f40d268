/*
 * Sends each drag either to a shape chosen at the press or to a freehand stroke. The stroke
 * gathers points between ticks and hands them to the subclass in segments. One canvas Begin/End
 * pair brackets the whole stroke.
 */
#include "CFreehandTool.h"

#include "CCanvas.h"
#include "CInkStrokes.h"

#include <utility>

void CFreehandTool::Press(const QPoint& at) {
    if (const std::optional<CShapeTool::EInk> ink = ShapeInk()) {
        // The keys are read at the press only: once the shape is chosen they may be let go.
        if (const auto shape = CShapeTool::ChosenByKeys(m_host.HeldKeys())) {
            // With liveKeys false, the shape ignores keys during the drag, so the figure stays as
            // chosen.
            m_shape = CShapeTool::Make(*shape, m_host, *ink, false);
            m_shape->Press(at);
            return;
        }
    }
    m_host.Canvas().Begin();
    m_dragging = true;
    // The press point starts the list, so the first segment begins where the stroke did.
    m_points.assign(1, at);
    StrokeBegins();
}

void CFreehandTool::Move(const QPoint& at) {
    if (m_shape)
        m_shape->Move(at);
    else if (m_dragging)
        m_points.push_back(at);
}

void CFreehandTool::Tick(std::uint32_t nowMs) {
    if (m_shape) {
        m_shape->Tick(nowMs);
        return;
    }
    DrawGathered();
}

void CFreehandTool::DrawGathered() {
    if (m_points.size() <= 1)
        return;
    if (CInkStrokes::Moves(m_points))
        DrawSegment(m_points);
    // The last point is kept so the next segment joins this one; points that went nowhere are
    // dropped but the last of them stays.
    m_points.erase(m_points.begin(), m_points.end() - 1);
}

void CFreehandTool::FinishSoFar() {
    DrawGathered();
    m_points.clear();
    m_dragging = false;
    // Held-back ink goes to the page before End, inside the stroke's undo step.
    WriteHeldBack();
    m_host.Canvas().End();
    StrokeEnded();
}

void CFreehandTool::Release(const QPoint& at) {
    if (m_shape) {
        m_shape->Release(at);
        // Read before the reset, while the shape still exists.
        const QRect written = m_shape->Written();
        m_shape.reset();
        ShapeEnded(written);
        return;
    }
    if (!m_dragging)
        return;
    m_points.push_back(at);
    FinishSoFar();
}

void CFreehandTool::Cancel() {
    if (m_shape)
        std::exchange(m_shape, nullptr)->Cancel();
    if (m_dragging)
        FinishSoFar();
}

bool CFreehandTool::Key(int key, Qt::KeyboardModifiers modifiers) {
    if (!m_shape || !m_shape->Key(key, modifiers))
        return false;
    // Esc threw the shape away; the rest of the drag draws nothing.
    if (!m_shape->WantsTicks())
        m_shape.reset();
    return true;
}
