/*
 * Owns the screen source and the recording control built on it, and hands the control callbacks
 * into the main window. Commands go to the control when there is one; without it they do nothing,
 * except the pointer setting, which is toggled on the window.
 */
#include "COverlayRecordingHost.h"

#include "CMainWindow.h"
#include "CRecordingControl.h"
#include "IScreenGrabber.h"

namespace {

// Each callback captures only a window pointer and reads the window's state when a recording asks,
// so the display and clip region current at that moment are used, not those at build time.
CRecordingControl::Host HostFor(CMainWindow& overlay) {
    CMainWindow* const window = &overlay;
    // Screen rectangles in the device pixels recordings are made of: a display keeps its origin
    // and scales its size.
    auto toDevice = [window](const QRect& rect) {
        const qreal ratio = window->DevicePixelRatio();
        const QPoint origin = window->display->CurrentEntry().monitorRect.topLeft();
        // With origin (0,0) and ratio 1.5, rect (10,20,101,40) becomes (15,30) sized 152x60, as
        // 151.5 rounds up.
        return QRect(origin + (rect.topLeft() - origin) * ratio,
                     QSize(qRound(rect.width() * ratio), qRound(rect.height() * ratio)));
    };
    CRecordingControl::Host host;
    host.dialogOwner = [window]() -> QWidget* {
        // Dialogs belong to the toolbar window when one exists, otherwise to the overlay itself.
        return window->ToolbarWindow() ? window->ToolbarWindow() : window;
    };
    host.warningOwner = [window]() -> QWidget* { return window; };
    host.monitorRect = [window, toDevice] {
        return toDevice(window->display->CurrentEntry().monitorRect);
    };
    host.clipRect = [window, toDevice] {
        const QRect& clipRegion = window->clipRegion;
        // An empty clip region gives a null rectangle; otherwise the overlay-relative clip is
        // moved into screen coordinates before scaling.
        if (clipRegion.width() <= 0 || clipRegion.height() <= 0)
            return QRect();
        return toDevice(clipRegion.translated(window->display->OverlayRect().topLeft()));
    };
    host.enterPointerMode = [window] { window->EnterPointerMode(); };
    host.setRecordState = [window](bool on) {
        if (window->toolbar)
            window->toolbar->SetRecordState(on);
    };
    host.setPauseState = [window](bool on, bool pausedNow) {
        if (window->toolbar)
            window->toolbar->SetPauseState(on, pausedNow);
    };
    host.showRecordingTime = [window](const QString& time, bool dotLit, bool shown) {
        if (window->toolbar)
            window->toolbar->SetRecordingTime(time, dotLit, shown);
    };
    return host;
}

} // namespace

COverlayRecordingHost::COverlayRecordingHost(CMainWindow& overlay, IDialogs& dialogs)
    : m_overlay(overlay), m_dialogs(dialogs) {}

// The control goes before the source it reads.
COverlayRecordingHost::~COverlayRecordingHost() {
    m_control.reset();
}

void COverlayRecordingHost::SetScreenGrabber(std::unique_ptr<IScreenGrabber> grabber) {
    // The old control is dropped before the grabber is replaced, so it never outlives the source
    // it was built on.
    m_control.reset();
    m_grabber = std::move(grabber);
    if (!m_grabber)
        return;
    CMainWindow& o = m_overlay;
    m_control = std::make_unique<CRecordingControl>(
        m_dialogs, *m_grabber,
        CRecordingControl::Flags{o.recordPointer, o.qualityPreset, o.recording, o.paused,
                                 o.hasSoundDevice},
        HostFor(o));
    m_control->BuildRecordingGraph();
}

void COverlayRecordingHost::Record() {
    if (m_control)
        m_control->OnCmdRecord();
}

void COverlayRecordingHost::RecordMouse() {
    if (m_control)
        m_control->OnCmdRecordMouse();
    else
        m_overlay.recordPointer = !m_overlay.recordPointer;
}

bool COverlayRecordingHost::PauseWhileRecording() {
    return m_control && m_control->OnCmdPauseWhileRecording();
}

void COverlayRecordingHost::ReleaseGraph() {
    if (m_control)
        m_control->ReleaseRecordingGraph();
}

void COverlayRecordingHost::Finish() {
    if (m_control)
        m_control->FinishRecording();
}
