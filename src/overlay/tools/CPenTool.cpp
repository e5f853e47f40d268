#include "CPenTool.h"

#include "CCanvas.h"
#include "CPreviewLayer.h"
#include "CToolCursors.h"
#include "CToolValues.h"

QCursor CPenTool::Cursor() {
    return CToolCursors::Build(0, m_host.Values().penColour);
}

void CPenTool::StrokeBegins() {
    Forget();
}

void CPenTool::DrawSegment(const std::vector<QPoint>& points) {
    const CToolValues& values = m_host.Values();
    const CPen pen(values.penColour, values.penWidth);
    if (m_open.empty())
        m_open.push_back(points.front());
    // A point repeated says nothing of where the pen goes, and a piece of no length would bend
    // its neighbours into a loop.
    for (const QPoint& at : points)
        if (at != m_open.back())
            m_open.push_back(at);
    if (m_open.size() > 2) {
        // Every piece but the newest knows the point after its end now: they go to the page.
        const std::vector<QPoint> known(m_open.begin(), m_open.end() - 1);
        m_host.Canvas().StrokeSplinePiece(pen, m_before, known, m_open.back());
        m_before = *(m_open.end() - 3);
        m_open.erase(m_open.begin(), m_open.end() - 2);
    }
    if (m_open.size() == 2) {
        CPreviewLayer& layer = m_host.Previews();
        QImage& picture = layer.Redraw();
        layer.Drawn(CCanvas::DrawSplinePiece(picture, pen, m_before, m_open, std::nullopt));
    }
}

void CPenTool::WriteHeldBack() {
    // The newest piece ends the spline: it reaches its last point from the one before.
    if (m_open.size() == 2) {
        const CToolValues& values = m_host.Values();
        m_host.Canvas().StrokeSplinePiece(CPen(values.penColour, values.penWidth), m_before, m_open,
                                          std::nullopt);
    }
    Forget();
}

void CPenTool::Forget() {
    if (!m_open.empty())
        m_host.Previews().Clear();
    m_open.clear();
    m_before.reset();
}
