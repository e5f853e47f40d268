#pragma once
// The base of the tools that draw a figure between two points: the press fixes the first, the
// drag moves the second, a rubber band on the preview layer shows the figure until the release
// writes its outline to the page as one undo step. Esc, or a page command in the middle of the
// drag, throws the rubber band away.
//
// The outline is one filled area, so a translucent ink tints each pixel once, corners and
// joints included. With live keys (the shape chosen as the tool), Shift held during the drag
// keeps a line to 15-degree steps and a rectangle or an ellipse square, and Ctrl draws from the
// centre; a shape that the pen or the marker draws while the keys that chose it are held takes
// no such constraint.
#include "CHeldKeys.h"
#include "GraphicsTypes.h"
#include "ITool.h"
#include "IToolHost.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <memory>
#include <optional>
#include <utility>

class CShapeTool : public ITool {
public:
    enum class EShape { Line, Arrow, Rectangle, Ellipse };
    // The pen's colour and width, or the marker's (translucent).
    enum class EInk { Pen, Marker };

    CShapeTool(IToolHost& host, EInk ink, bool liveKeys)
        : m_host(host), m_ink(ink), m_liveKeys(liveKeys) {}
    static std::unique_ptr<CShapeTool> Make(EShape shape, IToolHost& host, EInk ink, bool liveKeys);
    // The shape the keys held at a press choose while the pen or the marker is the tool: Tab an
    // ellipse, Ctrl+Shift an arrow, Ctrl a rectangle, Shift a line; none without them.
    static std::optional<EShape> ChosenByKeys(const CHeldKeys& keys);

    bool WritesPage() const override { return true; }
    void Press(const QPoint& at) override;
    void Move(const QPoint& at) override;
    void Release(const QPoint& at) override;
    void Cancel() override;
    // The rubber band follows the pointer.
    void MovesIn() override { Tick(0); }
    bool WantsTicks() const override { return m_dragging; }
    void Tick(std::uint32_t nowMs) override;
    bool Key(int key, Qt::KeyboardModifiers modifiers) override;
    QCursor Cursor() override;
    QString MenuCaption() const override {
        return m_ink == EInk::Marker ? QStringLiteral("marker") : QStringLiteral("pen");
    }

    // The area the figure from `from` to `to` covers drawn `width` wide, within `bounds` (the
    // overlay, in its own coordinates; only the arrow's head uses it).
    virtual QPainterPath Outline(QPointF from, QPointF to, qreal width,
                                 const QRectF& bounds) const = 0;

    // The drag's second point as Shift keeps it: 15-degree steps for a line (the default), a
    // square for a rectangle or an ellipse.
    virtual QPointF Constrained(QPointF from, QPointF to) const;
    static QPointF InSteps(QPointF from, QPointF to);
    static QPointF Squared(QPointF from, QPointF to);
    // A round-capped, round-joined band `width` wide along `path`, as one area.
    static QPainterPath Band(const QPainterPath& path, qreal width);

    // What the last release wrote to the page (overlay coordinates; empty: nothing).
    QRect Written() const { return m_written; }

private:
    // The figure's two points for the drag so far, as the live keys make them.
    std::pair<QPointF, QPointF> CurrentEnds() const;
    // The figure between them, in overlay coordinates; empty while it has no size.
    QPainterPath OutlineBetween(QPointF from, QPointF to) const;
    float Width() const;
    ARGB Colour() const;
    void EndDrag();

    IToolHost& m_host;
    EInk m_ink;
    bool m_liveKeys;
    bool m_dragging = false;
    QPoint m_from;
    QPoint m_to;
    QRect m_written;
    std::optional<std::pair<QPointF, QPointF>> m_shownEnds; // the rubber band's, once drawn
};
