/*
 * Builds the shape tools and runs their shared drag. Press and Move record the two ends. Tick
 * redraws the figure on the tool preview only when the ends change. Release fills the final
 * outline onto the page through the canvas and keeps the box it wrote. Held keys can adjust the
 * ends while dragging; subclasses supply the outline and may replace the constraint.
 */
#include "CShapeTool.h"

#include "CArrowTool.h"
#include "CCanvas.h"
#include "CEllipseTool.h"
#include "CLineTool.h"
#include "CPreviewLayer.h"
#include "CRectangleTool.h"
#include "CToolCursors.h"
#include "CToolValues.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPathStroker>
#include <QtMath>

std::unique_ptr<CShapeTool> CShapeTool::Make(EShape shape, IToolHost& host, EInk ink,
                                             bool liveKeys) {
    switch (shape) {
    case EShape::Arrow:
        return std::make_unique<CArrowTool>(host, ink, liveKeys);
    case EShape::Rectangle:
        return std::make_unique<CRectangleTool>(host, ink, liveKeys);
    case EShape::Ellipse:
        return std::make_unique<CEllipseTool>(host, ink, liveKeys);
    case EShape::Line:
        break;
    }
    // Line is also what any shape value outside the listed cases gets.
    return std::make_unique<CLineTool>(host, ink, liveKeys);
}

std::optional<CShapeTool::EShape> CShapeTool::ChosenByKeys(const CHeldKeys& keys) {
    // The order settles overlaps: tab beats everything, and control with shift gives an arrow, not
    // a rectangle.
    if (keys.tab)
        return EShape::Ellipse;
    if (keys.control && keys.shift)
        return EShape::Arrow;
    if (keys.control)
        return EShape::Rectangle;
    if (keys.shift)
        return EShape::Line;
    return std::nullopt;
}

QPointF CShapeTool::Constrained(QPointF from, QPointF to) const {
    return InSteps(from, to);
}

QPointF CShapeTool::InSteps(QPointF from, QPointF to) {
    const QLineF line(from, to);
    // A zero-length line has no angle, so the point comes back unchanged.
    if (line.length() == 0)
        return to;
    QLineF stepped = line;
    // The angle snaps to the nearest 15 degrees: 37 / 15 is 2.47, which rounds to 2, giving 30
    // degrees at the same length.
    stepped.setAngle(qRound(line.angle() / 15.0) * 15.0);
    return stepped.p2();
}

QPointF CShapeTool::Squared(QPointF from, QPointF to) {
    const qreal dx = to.x() - from.x(), dy = to.y() - from.y();
    // Both sides take the longer delta, each keeping its sign: from (0,0) to (5,-3) gives (5,-5).
    const qreal side = std::max(std::abs(dx), std::abs(dy));
    return from + QPointF(dx < 0 ? -side : side, dy < 0 ? -side : side);
}

QPainterPath CShapeTool::Band(const QPainterPath& path, qreal width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // Filled in one go with the winding rule, where the band meets or crosses itself each pixel
    // is still covered once: a translucent ink tints corners no more than sides.
    return stroker.createStroke(path);
}

float CShapeTool::Width() const {
    const CToolValues& values = m_host.Values();
    return m_ink == EInk::Marker ? static_cast<float>(values.markerWidth) : values.penWidth;
}

ARGB CShapeTool::Colour() const {
    const CToolValues& values = m_host.Values();
    return m_ink == EInk::Marker ? values.markerColour : values.penColour;
}

QCursor CShapeTool::Cursor() {
    return CToolCursors::Build(m_ink == EInk::Marker ? 1 : 0, Colour());
}

std::pair<QPointF, QPointF> CShapeTool::CurrentEnds() const {
    QPointF from = m_from, to = m_to;
    // Shift constrains the end first; control then mirrors the start across the press: press
    // (10,10), end (14,12) gives a start of (6,8).
    if (m_liveKeys) {
        const CHeldKeys keys = m_host.HeldKeys();
        if (keys.shift)
            to = Constrained(from, to);
        // From the centre: the press is the middle of the figure.
        if (keys.control)
            from = 2 * from - to;
    }
    return {from, to};
}

QPainterPath CShapeTool::OutlineBetween(QPointF from, QPointF to) const {
    // Equal ends give an empty path: Tick leaves only a wiped preview, and Release fills nothing.
    if (from == to)
        return QPainterPath();
    const QSize size = m_host.OverlayRect().size();
    // Points are pixels, drawn through their centres as every stroke of the program.
    const QRectF bounds(-0.5, -0.5, size.width(), size.height());
    // Bounds are shifted half a pixel to match the outline's frame; the half pixel is then added
    // back to the path.
    return Outline(from, to, Width(), bounds).translated(0.5, 0.5);
}

void CShapeTool::Press(const QPoint& at) {
    m_dragging = true;
    m_from = m_to = at;
    m_shownEnds.reset();
}

void CShapeTool::Move(const QPoint& at) {
    if (m_dragging)
        m_to = at;
}

void CShapeTool::Tick(std::uint32_t /*nowMs*/) {
    if (!m_dragging)
        return;
    CPreviewLayer& layer = m_host.Previews();
    // The tick comes every 25 ms whether the pointer moved or not (it is there for the keys,
    // which change the figure without a move): the same figure is not drawn again.
    const std::pair<QPointF, QPointF> ends = CurrentEnds();
    if (ends == m_shownEnds)
        return;
    m_shownEnds = ends;
    const QPainterPath area = OutlineBetween(ends.first, ends.second);
    // Redraw wipes the last figure even when the new one is empty, so a collapsed drag shows
    // nothing.
    QImage& picture = layer.Redraw();
    if (area.isEmpty())
        return;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(area, QColor::fromRgba(Colour()));
    // One pixel of margin covers the antialiased edge.
    layer.Drawn(area.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1));
}

void CShapeTool::Release(const QPoint& at) {
    if (!m_dragging)
        return;
    m_to = at;
    const auto [from, to] = CurrentEnds();
    const QPainterPath area = OutlineBetween(from, to);
    EndDrag();
    // The canvas returns the box it wrote, which the owner reads through Written.
    m_written = m_host.Canvas().FillArea(area, Colour());
}

void CShapeTool::EndDrag() {
    m_dragging = false;
    m_host.Previews().Clear();
}

void CShapeTool::Cancel() {
    if (m_dragging)
        EndDrag();
}

bool CShapeTool::Key(int key, Qt::KeyboardModifiers /*modifiers*/) {
    if (!m_dragging || key != Qt::Key_Escape)
        return false;
    Cancel();
    return true;
}
