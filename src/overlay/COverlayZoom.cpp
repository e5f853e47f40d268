#include "COverlayZoom.h"

#include "CLaserTool.h"
#include "CMainWindow.h"
#include "COverlayScreenGrabs.h"
#include "CToolRegistry.h"
#include "IDialogs.h"
#include "IDisplayServer.h"
#include "Trace.h"

#include <QCursor>
#include <utility>

COverlayZoom::COverlayZoom(CMainWindow& overlay)
    : m_overlay(overlay),
      m_view([&overlay] { return overlay.m_clock(); }, [&overlay] { overlay.update(); }) {}

void COverlayZoom::Toggle() {
    if (IsActive())
        End();
    else
        Begin();
}

void COverlayZoom::Begin() {
    CMainWindow& o = m_overlay;
    // A second command while the desktop is still answering for the first asks nothing.
    if (IsActive() || m_taking)
        return;
    // What is being drawn ends on the page first, so the picture shows it.
    o.FinishTextEntry();
    o.InterruptStroke();
    if (o.tool == CToolRegistry::kRegion) {
        o.m_tools->At(CToolRegistry::kRegion).Cancel();
        o.tool = o.savedTool;
    }
    // The laser's ink is gone before the picture is taken: frozen in it, it would never fade.
    DropLaserInk();
    const QRect area = o.display->OverlayRect();
    m_taking = true;
    QImage picture = o.m_grabs->GrabAfterChange(area, o.DevicePixelRatio());
    m_taking = false;
    if (picture.isNull()) {
        const QString why = o.m_displayServer.GrabError();
        Trace("Zoom failed: %s\n", qPrintable(why));
        o.m_dialogs.ShowNotice(
            QStringLiteral("Cannot zoom: %1")
                .arg(why.isEmpty() ? QStringLiteral("the screen could not be read.") : why));
        return;
    }
    Trace("Zoom begins\n");
    m_view.SetFramePeriodMs(o.m_pacer.FramePeriodMs());
    m_view.Begin(std::move(picture), area.size(), o.DevicePixelRatio(),
                 QCursor::pos() - area.topLeft());
    o.setMouseTracking(true);
    m_fromPointerMode = o.m_pointerMode;
    if (o.m_pointerMode)
        o.LeavePointerMode();
    else
        o.m_input.TakeKeyboard();
    o.ToolPageChanged(); // the marker's paint comes from the zoom's page now
    o.UpdateToolCursor();
    o.PresentSurface();
}

void COverlayZoom::End() {
    CMainWindow& o = m_overlay;
    if (!IsActive())
        return;
    // A drag ends on the zoom's page, before that page goes.
    EndDrag();
    m_view.End();
    Trace("Zoom ends\n");
    o.setMouseTracking(false);
    DropLaserInk(); // drawn on the picture
    if (o.textWindow->isVisible())
        o.CancelText(); // typed on the picture: it goes with it
    o.ToolPageChanged();
    o.PresentSurface();
    o.AfterTool();
    if (std::exchange(m_fromPointerMode, false) && !o.m_pointerMode)
        o.EnterPointerMode();
}

void COverlayZoom::DropLaserInk() {
    m_overlay.m_tools->Laser().Resize();
    m_overlay.m_previews.Clear(EPreview::Fading);
}

void COverlayZoom::EndDrag() {
    CMainWindow& o = m_overlay;
    if (o.buttonDown && o.m_dragTool) {
        o.buttonDown = 0; // the moves and the release that follow draw nothing
        std::exchange(o.m_dragTool, nullptr)->Cancel();
    }
}

bool COverlayZoom::Key(int key, Qt::KeyboardModifiers modifiers) {
    if (!IsActive())
        return false;
    if (key == Qt::Key_Escape && !modifiers.testFlag(Qt::ShiftModifier)) {
        End();
        return true;
    }
    return m_view.Key(key);
}

bool COverlayZoom::Undo() {
    if (!IsActive())
        return false;
    if (!m_overlay.IsDragging())
        m_view.Undo();
    return true;
}

bool COverlayZoom::Redo() {
    if (!IsActive())
        return false;
    if (!m_overlay.IsDragging())
        m_view.Redo();
    return true;
}

bool COverlayZoom::Clear() {
    if (!IsActive())
        return false;
    EndDrag();
    m_view.Clear();
    return true;
}

bool COverlayZoom::Paint(QPainter& painter, const QRect& rect,
                         const CPreviewLayer& previews) const {
    if (!IsActive())
        return false;
    m_view.Paint(painter, rect, previews);
    return true;
}
