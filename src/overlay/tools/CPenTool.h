#pragma once
// The pen: a smooth, antialiased curve through the pointer's path in the pen's colour and width.
//
// The curve is one cardinal spline through the stroke's points. A piece of it can go to the
// page only once the point after its end is known, which fixes the direction it ends in; the
// newest piece, whose end is still open, is shown on the preview layer meanwhile, so the ink
// keeps up with the pointer, and goes to the page when the next point comes or the stroke ends.
#include "CFreehandTool.h"

#include <optional>

class CPenTool : public CFreehandTool {
public:
    using CFreehandTool::CFreehandTool;
    QCursor Cursor() override;
    QString MenuCaption() const override { return QStringLiteral("pen"); }

protected:
    void StrokeBegins() override;
    void DrawSegment(const std::vector<QPoint>& points) override;
    void WriteHeldBack() override;
    std::optional<CShapeTool::EInk> ShapeInk() const override { return CShapeTool::EInk::Pen; }

private:
    void Forget();

    // The points not on the page as a piece's end yet: the press alone, or the newest piece.
    std::vector<QPoint> m_open;
    // The point before m_open's first (none at the stroke's start): it shapes how the newest
    // piece leaves its first point, as the piece on the page before it reached it.
    std::optional<QPoint> m_before;
};
