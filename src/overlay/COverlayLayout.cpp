#include "COverlayLayout.h"

#include "CBitmap.h"
#include "CMainWindow.h"
#include "CPageStore.h"
#include "CTextTool.h"
#include "CWindowsOnScreen.h"

#include <QScreen>

void COverlayLayout::FollowDisplays(std::vector<_DisplayEntry> displays) {
    CMainWindow& o = m_overlay;
    if (o.m_exit
            .IsExiting()) // the windows are gone; the screens going with the session change nothing
        return;
    const _DisplayFollow follow = o.display->Follow(std::move(displays));
    // A display that went takes the toolbar with it to its home on the new one; one that only
    // changed leaves it where the user put it, as long as it stays whole on a monitor.
    if (follow.relayout)
        LayOut(follow.index, follow.gone);
    CWindowsOnScreen::Keep(*o.display);
}

void COverlayLayout::MakeSurfaces() {
    CMainWindow& o = m_overlay;
    const qreal ratio = o.DevicePixelRatio();
    const QSize size = o.display->OverlayRect().size();
    o.m_tools->Resize(size, ratio);
    o.m_previews.Resize(size, ratio);
    if (const QScreen* shown = o.screen())
        o.m_pacer.SetRefreshRate(shown->refreshRate());
}

void COverlayLayout::LayOut(int index, bool placeToolbar) {
    CMainWindow& o = m_overlay;
    // Every page is about to be stretched: the stroke being drawn ends here.
    o.InterruptStroke();
    const QRect oldRect = o.display->OverlayRect();
    if (index >= 0)
        o.display->SetCurrentDisplay(index);
    if (placeToolbar)
        CenterToolbar();

    const QRect newRect = o.display->OverlayRect();
    const qreal ratio = o.DevicePixelRatio();
    const QSize oldSize = o.CurrentPage() ? o.CurrentPage()->Size() : QSize();
    for (auto& page : o.pages)
        page->Resize(newRect.size(), ratio);
    // Every page was stretched: no step of any history fits its page any more.
    if (!o.CurrentPage() || o.CurrentPage()->Size() != oldSize)
        o.m_undo.ForgetAll(o.pages);
    CPageStore::ShowOnly(o.pages, o.currentPage);
    o.m_surface = o.CurrentPage() ? CBitmap::CopyBitmap(o.CurrentPage()->bitmap) : QImage();
    o.m_surface.setDevicePixelRatio(ratio);
    MakeSurfaces();
    // The new texture is blank: the marker would copy transparent paint over the ink, the
    // eraser leave nothing instead of the background.
    o.ToolPageChanged();
    // Drawing without a compositor shows the desktop frozen under the ink: it must be the
    // desktop of the display the overlay now covers.
    if (!o.m_fallback.IsCompositing() && !o.m_pointerMode) {
        o.m_input.TakeDesktopGrab();
        o.m_input.UpdateFallbackShape();
    }

    QRect& clip = o.clipRegion;
    if (clip.width() > 0 && clip.height() > 0 && !oldRect.isEmpty()) {
        const int ow = oldRect.width(), oh = oldRect.height();
        const int nw = newRect.width(), nh = newRect.height();
        clip = QRect(nw * clip.x() / ow, nh * clip.y() / oh, nw * clip.width() / ow,
                     nh * clip.height() / oh);
    }
    o.m_tools->Text().FollowDisplay(oldRect, newRect);
    o.DoRedraw();
}

void COverlayLayout::CenterToolbar() {
    CMainWindow& o = m_overlay;
    QWidget* toolbarWindow = o.m_toolbarWindow;
    if (!toolbarWindow)
        return;
    const QRect area = o.display->OverlayRect();
    if (toolbarWindow == o.toolbar.get()) {
        // Our toolbar comes up whole on the new display, even when it was a tab or sliding.
        o.toolbar->CenterIn(area);
        return;
    }
    const int w = toolbarWindow->width();
    const int h = toolbarWindow->height();
    // Measured from the display's own top edge, so the toolbar lands on the chosen display
    // whatever its place in the virtual desktop.
    toolbarWindow->setGeometry(area.left() + (area.width() - w) / 2, area.top() + 10, w, h);
}
