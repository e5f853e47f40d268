#pragma once
// The break timer on the screen: a window over the overlay's whole display that shows the
// countdown in large digits on a panel in the toolbar's colours, over a blank board or over the
// desktop dimmed by 60 %. Up and Down or the wheel change it by a minute, Esc ends it; at zero
// it chimes once and stays at "0:00" until it is ended. It never touches the pages.
#include "CBreakTimer.h"

#include <QBasicTimer>
#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

class IChime;
class IDialogs;
class IDisplayServer;

class CBreakTimerWindow : public QWidget {
public:
    // How dark the desktop gets beneath the countdown: 60 % black.
    static constexpr int kDimAlpha = 153;
    static constexpr int kTickMs = 100;

    // `ended` is called after the countdown was ended and the window went (the overlay takes
    // the keyboard back).
    CBreakTimerWindow(IDisplayServer& displayServer, IDialogs& dialogs, CBreakTimer::Clock clock,
                      std::function<void()> ended);

    // Where the chime comes from at zero; none: the end is silent.
    void SetChime(IChime* chime) { m_chime = chime; }

    // The board the countdown shows over in a scene: none in the desktop scene (the desktop is
    // dimmed), else the board's colour.
    static std::optional<QColor> BoardOf(bool desktopScene, quint32 boardColour) {
        return desktopScene ? std::nullopt : std::optional<QColor>(QColor::fromRgba(boardColour));
    }
    // The command: a fresh countdown when none is shown (see Begin), else the end of it.
    void Toggle(const QRect& area, std::optional<QColor> board, bool compositing) {
        if (IsRunning())
            End();
        else
            Begin(area, board, compositing);
    }

    // Shows a fresh countdown over `area` (logical, on the virtual desktop): over a blank board
    // of the colour `board`, or, without one, over the desktop dimmed — which only a compositing
    // manager can show; without one the countdown goes over a white board and the user hears
    // why, once.
    void Begin(const QRect& area, std::optional<QColor> board, bool compositing);
    // A compositing manager started or stopped: a countdown over the desktop goes over the
    // white board while none runs, and over the dimmed desktop again once one does.
    void OnCompositingChanged(bool compositing);
    // Ends the countdown and hides the window.
    void End();
    bool IsRunning() const { return isVisible(); }

    const CBreakTimer& Timer() const { return m_timer; }
    // What the window fills its area with: the board, or the dim over the desktop.
    QColor Background() const { return m_background; }
    // The panel with the digits, in window coordinates.
    QRect PanelRect() const;

    // The handlers the events forward to (tests call them directly).
    void OnTick();
    bool OnKeyDown(int key);
    void OnWheel(int angleDelta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // Over the desktop: dimmed with a compositor, else the white board (told once).
    void ChooseDesktopBackground(bool compositing);
    // Shows a new text, repainting only the panel.
    void ShowTime();
    void TakeKeyboard();

    IDisplayServer& m_displayServer;
    IDialogs& m_dialogs;
    IChime* m_chime = nullptr;
    std::function<void()> m_ended;
    CBreakTimer m_timer;
    QBasicTimer m_tick;
    QString m_shownText;
    QColor m_background;
    bool m_overDesktop = false; // the scene is the desktop: dimmed whenever alpha shows
    bool m_noticeShown = false;
};
