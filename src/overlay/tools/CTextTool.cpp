/*
 * Shows a text bubble where the pointer presses, previews the typed text on the preview layer on
 * each tick, and writes it to the page through the host's canvas on Commit. Press shows and
 * focuses the bubble, moves during the drag carry the anchor, and Release sets the anchor again
 * and moves the bubble without refocusing it. Look joins the text and anchor with the size and
 * colour read from the host's values at that moment. Draw and Commit use the same font, zero-sized
 * layout box and anchored format, so the preview lines up with what is written.
 */
#include "CTextTool.h"

#include "CCanvas.h"
#include "CGraphics.h"
#include "CPen.h"
#include "CPreviewLayer.h"
#include "CTextWindow.h"
#include "CToolValues.h"
#include "IDisplayServer.h"

#include <QLineEdit>

namespace {
// The text runs on to the right of its anchor, its line centred on it.
CStringFormat AnchoredFormat() {
    CStringFormat format;
    format.SetAlignment(EStringAlignment::Near);
    format.SetLineAlignment(EStringAlignment::Center);
    return format;
}

CFont FontOf(const CTextLook& look) {
    return CFont("Arial", static_cast<float>(look.sizePt), false);
}
} // namespace

CTextTool::CTextTool(IToolHost& host, CTextWindow& window, IDisplayServer& displayServer)
    : m_host(host), m_window(window), m_displayServer(displayServer) {}

CTextLook CTextTool::Look() const {
    // Size and colour are read on every call, so a value command applied while the bubble is open
    // shows at the next tick, and Commit uses the latest values.
    return {text, anchor, m_host.Values().textSize, m_host.Values().textColour};
}

void CTextTool::Press(const QPoint& at) {
    // Only the press shows the bubble and gives it the keyboard; the release just moves it.
    m_dragging = true;
    anchor = at;
    PlaceWindow(at, true);
}

void CTextTool::Move(const QPoint& at) {
    // Moves outside a drag leave the anchor where it is.
    if (m_dragging)
        anchor = at;
}

void CTextTool::Release(const QPoint& at) {
    // A release with no press before it changes nothing.
    if (!m_dragging)
        return;
    m_dragging = false;
    anchor = at;
    PlaceWindow(at, false);
}

bool CTextTool::WantsTicks() const {
    // Ticks go on while the bubble is open, not only during the drag, so typing keeps being
    // previewed.
    return m_dragging || m_window.isVisible();
}

void CTextTool::Tick(std::uint32_t /*nowMs*/) {
    // With no page to write to, nothing is previewed.
    if (!m_host.Canvas().Page())
        return;
    CPreviewLayer& layer = m_host.Previews();
    layer.Drawn(Draw(layer.Redraw(), Look(), true));
}

void CTextTool::Commit() {
    const CTextLook look = Look();
    // The zero-sized rectangle at the anchor lets the format place the text against that point
    // alone, as Draw does; no dotted frame is drawn here.
    m_host.Canvas().DrawString(look.text, FontOf(look), QRectF(look.anchor, QSizeF(0, 0)),
                               AnchoredFormat(), look.colour);
}

void CTextTool::Discard() {
    // Emptying the text means the next Look starts blank.
    text.clear();
    m_host.Previews().Clear();
}

void CTextTool::PlaceWindow(const QPoint& at, bool show) {
    // The bubble goes where the point shows on the overlay, which the zoom can move, while the
    // anchor stays in the tool's own coordinates.
    const QPoint point = m_host.ShownAt(at);
    const _PageContext* page = m_host.Canvas().Page();
    if (!page)
        return;
    const QRect area = m_host.OverlayRect();
    // The bubble's pointer touches the text line from below in the upper half of the overlay,
    // from above in the lower half.
    // Measured as it will be drawn: at the page's resolution.
    QImage measureOn(1, 1, page->bitmap.format());
    // A 1x1 image with the page's format and resolution makes the measured line height match the
    // text as Draw renders it on that page.
    measureOn.setDotsPerMeterX(page->bitmap.dotsPerMeterX());
    measureOn.setDotsPerMeterY(page->bitmap.dotsPerMeterY());
    CGraphics measure(&measureOn);
    const float lineHeight = static_cast<float>(
        measure
            .MeasureString("hg",
                           CFont("Arial", static_cast<float>(m_host.Values().textSize), false),
                           QRectF(0, 0, 0, 0), CStringFormat())
            .height());
    int y = 0;
    // Example: with the overlay 1080 high and the point at y 300, the arrow direction is 0 and the
    // bubble's top sits half a line below the point. At y 800, the bubble's bottom sits half a
    // line above it.
    if (point.y() < area.height() / 2) {
        m_window.SetArrowDirection(0);
        y = static_cast<int>(static_cast<float>(area.top() + point.y()) + lineHeight * 0.5f);
    } else {
        m_window.SetArrowDirection(1);
        y = static_cast<int>(static_cast<float>(area.top() + point.y() - m_window.height()) -
                             lineHeight * 0.5f);
    }
    // Adding the overlay's left and top turns overlay coordinates into desktop ones, since the
    // bubble is a window of its own.
    m_window.move(area.left() + point.x(), y);
    if (show) {
        m_window.show();
        m_window.raise();
        m_window.activateWindow();
        // The display server hands the keyboard to the bubble's native window, then the line edit
        // takes focus inside it.
        m_displayServer.GiveKeyboardFocus(m_window.winId());
        m_window.Edit()->setFocus();
    }
}

// Returns the pixels touched: the layout box joined with the ink box, grown 2 at the left and top
// and 3 at the right and bottom, so antialiased edges and the frame stay inside it.
QRect CTextTool::Draw(QImage& target, const CTextLook& look, bool preview) {
    const CFont font = FontOf(look);
    const CStringFormat format = AnchoredFormat();
    const QRectF layout(look.anchor, QSizeF(0, 0));
    CGraphics graphics(&target);
    graphics.SetCompositingMode(ECompositingMode::SourceOver);
    graphics.SetSmoothingMode(ESmoothingMode::AntiAlias);
    graphics.DrawString(look.text, font, layout, format, CBrush::Solid(look.colour));
    // An empty text is measured as one letter, so the preview frame keeps a line's height where
    // typing will start.
    const QRectF box = graphics.MeasureString(look.text.isEmpty() ? QStringLiteral("h") : look.text,
                                              font, layout, format);
    // Glyphs can lean past the measure; the box returned holds them too.
    const QRectF ink = graphics.MeasureStringInk(look.text, font, layout, format);
    if (preview) {
        // Only the preview gets the 1-pixel dotted black frame, drawn unsmoothed so it stays
        // crisp.
        CPen frame(0xFF000000u, 1.0f);
        frame.SetDashStyle(EDashStyle::Dot);
        graphics.SetSmoothingMode(ESmoothingMode::None);
        graphics.DrawRectangle(frame, box.toRect());
    }
    return box.united(ink).toAlignedRect().adjusted(-2, -2, 3, 3);
}

void CTextTool::FollowDisplay(const QRect& oldRect, const QRect& newRect) {
    // Scales the open bubble and the anchor when the display changes. For example, old 1920 wide
    // at left 0, new 1280 wide at left 1920, window x 960 gives 1920 + 960*1280/1920 = 2560. An
    // empty old rectangle returns early, before its width or height could divide.
    if (oldRect.isEmpty())
        return;
    if (m_window.isVisible()) {
        const QPoint at = m_window.pos();
        m_window.move(
            newRect.left() + (at.x() - oldRect.left()) * newRect.width() / oldRect.width(),
            newRect.top() + (at.y() - oldRect.top()) * newRect.height() / oldRect.height());
    }
    // The anchor is in overlay coordinates, so it scales from the origin with no offset.
    anchor = QPointF(anchor.x() * newRect.width() / oldRect.width(),
                     anchor.y() * newRect.height() / oldRect.height());
}
