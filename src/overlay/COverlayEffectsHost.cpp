/*
 * Builds the callbacks the overlay effects reach the main window through; each lambda captures
 * only a window pointer and reads the display, pixel ratio, pacer or clock when called, so the
 * window must outlive the host.
 */
#include "COverlayEffectsHost.h"

#include "CMainWindow.h"

COverlayEffects::CHost COverlayEffectsHost::Make(CMainWindow& overlay) {
    CMainWindow* const window = &overlay;
    COverlayEffects::CHost host;
    host.overlayRect = [window] { return window->display->OverlayRect(); };
    host.ratio = [window] { return window->DevicePixelRatio(); };
    // A display keeps its origin and scales its size, as recordings see it.
    host.toDevice = [window](const QRect& rect) {
        const qreal ratio = window->DevicePixelRatio();
        const QPoint origin = window->display->CurrentEntry().monitorRect.topLeft();
        // With origin (1920,0), ratio 2 and rect (2020,100,50,30), the offset (100,100) doubles,
        // giving (2120,200) sized 100x60.
        return QRect(origin + (rect.topLeft() - origin) * ratio,
                     QSize(qRound(rect.width() * ratio), qRound(rect.height() * ratio)));
    };
    host.present = [window](const QRegion& region) { window->m_pacer.Request(region); };
    host.framePeriodMs = [window] { return window->m_pacer.FramePeriodMs(); };
    host.clock = [window] { return window->m_clock(); };
    return host;
}
