#pragma once
// The zoom command on the overlay: the display's picture taken at once and shown magnified
// (CZoomView), the tools drawing on it in its coordinates, and everything put back as it was
// when it ends (Esc, the command again, pointer mode, a page, scene or display change): the
// ink drawn while zoomed goes with it, the pages and their undo never saw it.
#include "CZoomView.h"

#include <QPoint>
#include <QRegion>
#include <Qt>

class CMainWindow;
class CPreviewLayer;
class QPainter;

class COverlayZoom {
public:
    explicit COverlayZoom(CMainWindow& overlay);

    bool IsActive() const { return m_view.IsActive(); }
    CZoomView& View() { return m_view; }
    const CZoomView& View() const { return m_view; }
    // The command: a zoom begins, or the one shown ends.
    void Toggle();
    void Begin();
    void End();

    // While zoomed, the tools draw on the zoom's own page, at the picture's coordinates.
    CCanvas& Canvas() { return m_view.Canvas(); }
    QPoint ToPicture(const QPoint& view) const { return m_view.ToPicture(view); }
    QPoint ToView(const QPoint& picture) const { return m_view.ToView(picture); }
    QRegion ToView(const QRegion& picture) const { return m_view.ToView(picture); }

    // Input the zoom takes while it shows (true: taken).
    void PointerAt(const QPoint& view) { m_view.PointerAt(view); }
    // The plain wheel; with Ctrl held it goes on to what else the overlay shows.
    bool Wheel(int angleDelta, Qt::KeyboardModifiers modifiers = {}) {
        return !modifiers.testFlag(Qt::ControlModifier) && m_view.Wheel(angleDelta);
    }
    bool Key(int key, Qt::KeyboardModifiers modifiers);
    // Undo, redo and Clear act on the zoom's ink while it shows; false: no zoom.
    bool Undo();
    bool Redo();
    bool Clear();

    // Paints the zoomed view within `rect`; false when there is no zoom.
    bool Paint(QPainter& painter, const QRect& rect, const CPreviewLayer& previews) const;

private:
    // A drag under way ends where it is, as a page command ends it.
    void EndDrag();
    void DropLaserInk();

    CMainWindow& m_overlay;
    CZoomView m_view;
    bool m_taking = false;          // the picture is being taken (a portal answers meanwhile)
    bool m_fromPointerMode = false; // pointer mode comes back when the zoom ends
};
