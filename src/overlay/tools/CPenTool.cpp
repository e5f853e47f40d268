#include "CPenTool.h"

#include "CCanvas.h"
#include "CToolCursors.h"
#include "CToolValues.h"

QCursor CPenTool::Cursor() {
    return CToolCursors::Build(0, m_host.Values().penColour);
}

void CPenTool::DrawSegment(const std::vector<QPoint>& points) {
    // Each segment goes on from where the one before ended, in the direction that one ended
    // in: drawn as the moves come in, the stroke stays one smooth curve.
    const CToolValues& values = m_host.Values();
    const CPen pen(values.penColour, values.penWidth);
    if (Before())
        m_host.Canvas().StrokeSplineAfter(pen, *Before(), points);
    else
        m_host.Canvas().StrokeSpline(pen, points);
}
