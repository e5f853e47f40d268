#pragma once
// The laser pointer: bright ink along the pointer's path that fades away on its own, each piece
// gone the fade time after it was drawn, with a bright dot at the pointer while the button is
// held. It draws only on the preview layer: the page and its undo history never see it. While it
// fades, each tick redraws the live pieces and presents only their boxes.
#include "ITool.h"
#include "IToolHost.h"

#include <QRegion>
#include <optional>
#include <vector>

class CLaserTool : public ITool {
public:
    explicit CLaserTool(IToolHost& host) : m_host(host) {}

    bool WritesPage() const override { return false; }
    void Press(const QPoint& at) override;
    void Move(const QPoint& at) override;
    void Release(const QPoint& at) override;
    // The drag ends; what it drew fades on as after a release.
    void Cancel() override;
    bool WantsTicks() const override { return m_dragging || !m_pieces.empty(); }
    void Tick(std::uint32_t nowMs) override;
    QCursor Cursor() override;

    // The overlay's size changed: the ink goes at once.
    void Resize();

    // How opaque a piece drawn `ageMs` ago is, 1 when new to 0 when gone: linear over `fadeMs`;
    // without a compositor there is no blending, so the piece stays whole until its time is up.
    static double Opacity(std::uint32_t ageMs, int fadeMs, bool compositing);

    // Widths in logical pixels.
    static constexpr int kCoreWidth = 4;
    static constexpr int kGlowWidth = 12;
    static constexpr int kDotDiameter = 14;

private:
    struct Piece {
        std::vector<QPoint> points;           // one point: a dot
        std::optional<std::uint32_t> drawnMs; // stamped at the first tick that shows it
        QRect box;
    };
    void AddPiece(std::vector<QPoint> points);
    void EndDrag(const QPoint& at);
    void Redraw(std::uint32_t nowMs);

    IToolHost& m_host;
    bool m_dragging = false;
    std::vector<QPoint> m_points; // gathered since the last tick, the last drawn point first
    std::vector<Piece> m_pieces;  // oldest first
};
