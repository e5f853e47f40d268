/*
 * Shows the break countdown full-screen on a rounded panel, over a board colour or over a dimmed
 * desktop. Begin picks the background, starts the countdown and a repeating tick. Each tick asks
 * CBreakTimer whether the end has just come, chimes once, and repaints the panel only when the
 * shown text changes. Keys and the wheel step the time through the same CBreakTimer, and Esc ends
 * the break, hiding the window and calling the ended callback.
 */
#include "CBreakTimerWindow.h"

#include "IChime.h"
#include "IDialogs.h"
#include "IDisplayServer.h"
#include "StackTier.h"

#include <QFont>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

namespace {

const char* const kNeedsCompositorNotice =
    "The break timer dims the desktop only while a compositing manager runs; without one it "
    "shows over a white board.";

// The toolbar's skin: a graphite gradient with a lighter line along the top inner edge and a
// darker outer edge, and near-white glyphs.
const QColor kPanelTop(0x30, 0x35, 0x3D);
const QColor kPanelBottom(0x22, 0x26, 0x2C);
const QColor kPanelHighlight(0x4A, 0x50, 0x5A);
const QColor kPanelEdge(0x14, 0x17, 0x1B);
const QColor kDigits(0xEC, 0xEF, 0xF4);
const QColor kHint(0xEC, 0xEF, 0xF4, 150);

} // namespace

CBreakTimerWindow::CBreakTimerWindow(IDisplayServer& displayServer, IDialogs& dialogs,
                                     CBreakTimer::Clock clock, std::function<void()> ended)
    : m_displayServer(displayServer), m_dialogs(dialogs), m_ended(std::move(ended)),
      m_timer(std::move(clock)) {
    // Like the overlay, the window bypasses the window manager, whose frame would take the
    // display's corner; it stands above the overlay and the toolbar.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                   Qt::X11BypassWindowManagerHint);
    // With a translucent window the dim colour's alpha reaches the screen, letting the desktop
    // show through.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(QStringLiteral("Ravlin Break Timer"));
    SetStackTier(this, EStackTier::BreakTimer);
}

void CBreakTimerWindow::Begin(const QRect& area, std::optional<QColor> board, bool compositing) {
    // With no board the window is over the desktop, the only case OnCompositingChanged reacts to.
    m_overDesktop = !board;
    if (board)
        m_background = *board;
    else
        ChooseDesktopBackground(compositing);
    m_timer.Start();
    // m_shownText is set before the first paint, which draws it.
    m_shownText = m_timer.Text();
    setGeometry(area);
    show();
    update();
    m_tick.start(kTickMs, this);
    // This follows show(), since TakeKeyboard does nothing while the window is hidden.
    TakeKeyboard();
}

void CBreakTimerWindow::ChooseDesktopBackground(bool compositing) {
    if (compositing) {
        m_background = QColor(0, 0, 0, kDimAlpha);
        return;
    }
    m_background = Qt::white;
    // std::exchange returns the old flag, so the notice shows at most once in the window's life,
    // however often a break begins without compositing.
    if (!std::exchange(m_noticeShown, true))
        m_dialogs.ShowNotice(QString::fromLatin1(kNeedsCompositorNotice));
}

void CBreakTimerWindow::OnCompositingChanged(bool compositing) {
    if (!IsRunning() || !m_overDesktop)
        return;
    ChooseDesktopBackground(compositing);
    update();
}

void CBreakTimerWindow::End() {
    m_tick.stop();
    // The tick stops even when the window is already hidden; m_ended runs only for a visible
    // window, so ending twice calls it once.
    if (!isVisible())
        return;
    hide();
    if (m_ended)
        m_ended();
}

void CBreakTimerWindow::TakeKeyboard() {
    if (!isVisible())
        return;
    activateWindow();
    m_displayServer.GiveKeyboardFocus(winId());
}

void CBreakTimerWindow::OnTick() {
    // TakeEnd is true only once per end, so the chime sounds once though the ticks go on; with no
    // m_chime nothing sounds.
    if (m_timer.TakeEnd()) {
        if (m_chime)
            m_chime->Play();
    }
    ShowTime();
}

void CBreakTimerWindow::ShowTime() {
    const QString text = m_timer.Text();
    // Only a change of text repaints, and then only the panel. The hint switches with HasEnded at
    // the moment the text turns to "0:00", since the seconds round up, so this same repaint covers
    // it.
    if (text == m_shownText)
        return;
    m_shownText = text;
    update(PanelRect());
}

// Returns whether the key was handled, so keyPressEvent passes other keys on to QWidget.
bool CBreakTimerWindow::OnKeyDown(int key) {
    switch (key) {
    case Qt::Key_Escape:
        End();
        return true;
    case Qt::Key_Up:
        m_timer.AddMinute();
        ShowTime();
        return true;
    case Qt::Key_Down:
        m_timer.RemoveMinute();
        ShowTime();
        return true;
    default:
        return false;
    }
}

void CBreakTimerWindow::OnWheel(int angleDelta) {
    if (m_timer.Wheel(angleDelta))
        ShowTime();
}

QRect CBreakTimerWindow::PanelRect() const {
    // Wide enough for "99:00" with room around it, centred on the display.
    const int height = qMax(120, this->height() / 3);
    const int width = qMin(this->width() - 20, height * 2 + height / 2);
    return QRect((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

void CBreakTimerWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Source replaces the pixels with the background, alpha included, instead of blending it over
    // what was there; only the region being repainted is filled.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : event->region())
        painter.fillRect(rect, m_background);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);

    // The half-pixel inset puts the one-pixel edge on pixel centres and keeps it inside PanelRect,
    // the only area ShowTime repaints.
    const QRectF panel = QRectF(PanelRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = panel.height() / 8;
    QLinearGradient gradient(panel.topLeft(), panel.bottomLeft());
    gradient.setColorAt(0, kPanelTop);
    gradient.setColorAt(1, kPanelBottom);
    painter.setPen(QPen(kPanelEdge, 1));
    painter.setBrush(gradient);
    painter.drawRoundedRect(panel, radius, radius);
    painter.setPen(QPen(kPanelHighlight, 1));
    // One pixel under the top edge, inset by the corner radius so it lies only along the straight
    // part.
    painter.drawLine(QPointF(panel.left() + radius, panel.top() + 1),
                     QPointF(panel.right() - radius, panel.top() + 1));

    QFont digits(QStringLiteral("Arial"));
    digits.setBold(true);
    digits.setPixelSize(qRound(panel.height() * 0.5));
    painter.setFont(digits);
    painter.setPen(kDigits);
    // The digits are centred in the top 80% of the panel; the hint's box, from 72% to 92%, sits
    // under them.
    const QRectF digitsBox(panel.left(), panel.top(), panel.width(), panel.height() * 0.8);
    painter.drawText(digitsBox, Qt::AlignCenter, m_shownText);

    QFont hint(QStringLiteral("Arial"));
    hint.setPixelSize(qMax(11, qRound(panel.height() * 0.07)));
    painter.setFont(hint);
    painter.setPen(kHint);
    const QRectF hintBox(panel.left(), panel.top() + panel.height() * 0.72, panel.width(),
                         panel.height() * 0.2);
    painter.drawText(hintBox, Qt::AlignCenter,
                     m_timer.HasEnded() ? QStringLiteral("Break is over · Esc to end")
                                        : QStringLiteral("Up/Down: one minute · Esc to end"));
}

void CBreakTimerWindow::keyPressEvent(QKeyEvent* event) {
    if (OnKeyDown(event->key()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void CBreakTimerWindow::wheelEvent(QWheelEvent* event) {
    // Only the vertical wheel counts, and the event is accepted whether or not the time changed.
    OnWheel(event->angleDelta().y());
    event->accept();
}

void CBreakTimerWindow::mousePressEvent(QMouseEvent* event) {
    // A click on the break screen gives it the keyboard back (a global shortcut may have given
    // it to the overlay beneath).
    TakeKeyboard();
    event->accept();
}

void CBreakTimerWindow::timerEvent(QTimerEvent* event) {
    // Other timers go on to QWidget.
    if (event->timerId() == m_tick.timerId())
        OnTick();
    else
        QWidget::timerEvent(event);
}
