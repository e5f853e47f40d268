#include "CLaserTool.h"

#include "CInkStrokes.h"
#include "CPreviewLayer.h"
#include "CToolValues.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <utility>

namespace {
// A red that reads on white boards, black boards and most slides; the glow around the core
// makes it stand out from red content.
const QColor kCore(255, 48, 48);
const QColor kGlow(255, 64, 64, 96);

QPainterPath PathThrough(const std::vector<QPoint>& points) {
    QPainterPath path(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    return path;
}
} // namespace

double CLaserTool::Opacity(std::uint32_t ageMs, int fadeMs, bool compositing) {
    if (fadeMs <= 0 || ageMs >= static_cast<std::uint32_t>(fadeMs))
        return 0.0;
    if (!compositing)
        return 1.0;
    return 1.0 - static_cast<double>(ageMs) / fadeMs;
}

void CLaserTool::Press(const QPoint& at) {
    m_dragging = true;
    m_points.assign(1, at);
}

void CLaserTool::Move(const QPoint& at) {
    if (m_dragging)
        m_points.push_back(at);
}

void CLaserTool::AddPiece(std::vector<QPoint> points) {
    // Wide enough for the glow or the dot, and two pixels for antialiasing.
    const int reach = std::max(kGlowWidth, kDotDiameter) / 2 + 2;
    const QRect box = CInkStrokes::PointsBox(points).adjusted(-reach, -reach, reach, reach);
    m_pieces.push_back({std::move(points), std::nullopt, box});
}

void CLaserTool::EndDrag(const QPoint& at) {
    if (!m_dragging)
        return;
    m_dragging = false;
    m_points.push_back(at);
    if (CInkStrokes::Moves(m_points))
        AddPiece(m_points);
    // The dot stays where the pointer let go, and fades with the ink.
    AddPiece({at});
    m_points.clear();
}

void CLaserTool::Release(const QPoint& at) {
    EndDrag(at);
}

void CLaserTool::Cancel() {
    if (m_dragging)
        EndDrag(m_points.back());
}

void CLaserTool::Resize() {
    m_dragging = false;
    m_points.clear();
    m_pieces.clear();
}

void CLaserTool::Tick(std::uint32_t nowMs) {
    if (m_dragging && m_points.size() > 1) {
        if (CInkStrokes::Moves(m_points))
            AddPiece(m_points);
        m_points.erase(m_points.begin(), m_points.end() - 1);
    }
    Redraw(nowMs);
}

void CLaserTool::Redraw(std::uint32_t nowMs) {
    const int fadeMs = m_host.Values().laserFadeMs;
    const bool compositing = m_host.IsCompositing();
    for (Piece& piece : m_pieces)
        if (!piece.drawnMs)
            piece.drawnMs = nowMs;
    // Pieces go in the order they came, so the oldest are the first to go.
    const auto gone = std::find_if(m_pieces.begin(), m_pieces.end(), [&](const Piece& piece) {
        return Opacity(nowMs - *piece.drawnMs, fadeMs, compositing) > 0.0;
    });
    m_pieces.erase(m_pieces.begin(), gone);

    CPreviewLayer& layer = m_host.Previews();
    if (m_pieces.empty() && !m_dragging) {
        layer.Clear(EPreview::Fading);
        return;
    }
    QImage& picture = layer.Redraw(EPreview::Fading);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Each piece replaces what lies under it rather than blending with it: where a newer piece
    // overlaps an older one (every joint), it shows at its own opacity, without a darker knot.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    QRegion area;
    const auto draw = [&](const std::vector<QPoint>& points, double opacity, bool glow) {
        QColor colour = glow ? kGlow : kCore;
        colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
        if (points.size() == 1) {
            const qreal diameter = glow ? kDotDiameter : kDotDiameter / 2.0;
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawEllipse(QPointF(points.front()), diameter / 2, diameter / 2);
            return;
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colour, glow ? kGlowWidth : kCoreWidth, Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
        painter.drawPath(PathThrough(points));
    };
    // Without a compositor the overlay cannot blend a glow with the live desktop: the core alone.
    for (const bool glow : {true, false}) {
        if (glow && !compositing)
            continue;
        for (const Piece& piece : m_pieces)
            draw(piece.points, Opacity(nowMs - *piece.drawnMs, fadeMs, compositing), glow);
        if (m_dragging)
            draw({m_points.back()}, 1.0, glow);
    }
    for (const Piece& piece : m_pieces)
        area += piece.box;
    if (m_dragging) {
        const int reach = kDotDiameter / 2 + 2;
        area += QRect(m_points.back(), QSize(1, 1)).adjusted(-reach, -reach, reach, reach);
    }
    painter.end();
    layer.Drawn(area, EPreview::Fading);
}

QCursor CLaserTool::Cursor() {
    // A small red dot with a dark rim, so the pointer shows on any background before the press.
    QPixmap dot(16, 16);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(80, 0, 0), 1));
    painter.setBrush(kCore);
    painter.drawEllipse(QRectF(4.5, 4.5, 7, 7));
    painter.end();
    return QCursor(dot, 8, 8);
}
