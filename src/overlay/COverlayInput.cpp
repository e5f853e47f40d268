#include "COverlayInput.h"

#include "CMainWindow.h"
#include "IDialogs.h"
#include "IDisplayServer.h"
#include "Trace.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace {
constexpr int kFocusSettleMs = 100;
} // namespace

void COverlayInput::WatchFocus() {
    CMainWindow& o = m_overlay;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &o, [this](QWindow* window) {
        // When one of our windows hides (the bubble after a commit), the focus is nowhere for a
        // moment before the next of ours takes it: judge where it went once it has settled.
        if (IsOwnWindow(window))
            m_overlay.toolbar->ActivateToolbar(true);
        else
            QTimer::singleShot(kFocusSettleMs, &m_overlay,
                               [this] { OnActivate(QGuiApplication::focusWindow()); });
    });
}

bool COverlayInput::IsOwnWindow(const QWindow* window) const {
    const CMainWindow& o = m_overlay;
    if (!window)
        return false;
    if (window == o.windowHandle())
        return true;
    if (o.m_toolbarWindow && window == o.m_toolbarWindow->windowHandle())
        return true;
    if (o.textWindow && window == o.textWindow->windowHandle())
        return true;
    if (window == o.m_breakTimer.windowHandle())
        return true;
    return false;
}

void COverlayInput::OnActivate(QWindow* focusWindow) {
    CMainWindow& o = m_overlay;
    // Focus went to another program: clicks go to it again, and the toolbar recedes.
    if (IsOwnWindow(focusWindow) || o.m_exit.IsExiting())
        return;
    if (!o.m_pointerMode)
        o.EnterPointerMode();
    o.toolbar->ActivateToolbar(false);
}

void COverlayInput::TakeKeyboard() {
    CMainWindow& o = m_overlay;
    if (o.isVisible() && !o.m_pointerMode) {
        o.activateWindow();
        o.m_displayServer.GiveKeyboardFocus(o.winId());
    }
}

void COverlayInput::ApplyInputTransparency() {
    CMainWindow& o = m_overlay;
    if (QWindow* window = o.windowHandle()) {
        // Set on the QWindow: it takes effect at once, where QWidget::setWindowFlag would unmap
        // and map the window again.
        const bool passes = o.m_pointerMode || o.m_stacking.IsDialogOpen();
        window->setFlag(Qt::WindowTransparentForInput, passes);
        o.m_displayServer.PointerPassesThrough(o.winId(), passes);
    }
}

void COverlayInput::OnShowOrHide(QObject* watched, QEvent* event) {
    if (m_overlay.m_stacking.OnShowOrHide(watched, event))
        ApplyInputTransparency(); // the mouse goes through the overlay while a dialog is open
}

void COverlayInput::UpdateFallbackShape() {
    CMainWindow& o = m_overlay;
    if (o.windowHandle())
        o.m_fallback.UpdateShape(o, o.m_pointerMode,
                                 [&o]() -> const QImage& { return o.Surface(); });
    o.m_shown = QImage(); // the picture was only for the shape
}

void COverlayInput::TakeDesktopGrab() {
    CMainWindow& o = m_overlay;
    o.m_fallback.FreezeDesktop(o, o.display->OverlayRect(), o.DevicePixelRatio(),
                               o.m_surface.size());
}

void COverlayInput::OnCompositingChanged(bool compositing) {
    CMainWindow& o = m_overlay;
    o.m_fallback.SetCompositing(compositing);
    o.m_breakTimer.OnCompositingChanged(compositing);
    o.m_effects.CompositingChanged(compositing);
    if (!compositing && !o.m_pointerMode) {
        o.LeavePointerMode(); // takes the frozen desktop picture
        return;
    }
    UpdateFallbackShape();
    o.update();
}

void COverlayInput::OpenToolMenu(const QPoint& point) {
    CMainWindow& o = m_overlay;
    const QString caption = o.CurrentTool().MenuCaption();
    if (caption.isEmpty())
        return;
    const CMenuPopup* popup = o.m_menu.FindPopupByCaption(caption);
    if (!popup) {
        Trace("Error, cannot find submenu %s\n", qPrintable(caption));
        return;
    }
    const QPoint at = o.display->OverlayRect().topLeft() + point;
    const int menuTool = o.tool;
    if (const CommandId chosen = o.m_dialogs.TrackPopupMenu(&o, *popup, at)) {
        o.OnCommand(chosen);
        // A value from the menu of a tool that draws with another's values (a shape with the
        // pen's) keeps that tool.
        if (o.tool != menuTool && o.m_tools->At(o.tool).MenuCaption() == caption)
            o.ChooseTool(menuTool);
    }
}

void COverlayInput::OnHotKey(int id) {
    CMainWindow& o = m_overlay;
    if (!o.hotKeysEnabled || id <= 0 || id > 0xFFFF)
        return;
    const QString name = o.hotKeys.NameOfAtom(static_cast<quint16>(id));
    if (name.isEmpty())
        return;
    if (name == QLatin1String("toolbar"))
        o.ToggleToolbar();
    else
        o.OnCommand(HotKeyTable::CommandOf(name));
    // Puts the pointer where it is, so that its shape follows a tool change at once.
    QCursor::setPos(QCursor::pos());
}
