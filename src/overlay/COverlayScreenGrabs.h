#pragma once
// The overlay's screen grabs: a screenshot to a file and a copy to the clipboard, each taken as
// the screen shows it (every window included) once whatever just changed on the overlay is on
// the screen.
#include <QImage>
#include <QRect>
#include <memory>

class CScreenshotSaver;
class IDialogs;
class IDisplayServer;
class QWidget;

class COverlayScreenGrabs {
public:
    COverlayScreenGrabs(QWidget& overlay, IDisplayServer& displayServer, IDialogs& dialogs);
    ~COverlayScreenGrabs();

    // The screen inside a rectangle of logical screen coordinates, in device pixels, taken once
    // the overlay's latest change has reached the screen; null when it cannot be read.
    QImage GrabAfterChange(const QRect& screenRect, qreal ratio);
    // The clip region (overlay coordinates), or the whole overlay without one, to an image file;
    // `dialogOwner` owns the Save As dialog.
    void Save(const QRect& clipRegion, const QRect& overlayRect, qreal ratio, QWidget* dialogOwner);
    // The clip region, or the whole primary screen without one, onto the clipboard; the user
    // hears why when nothing could be read.
    void CopyToClipboard(const QRect& clipRegion, const QRect& overlayRect, qreal ratio);

private:
    QWidget& m_overlay;
    IDisplayServer& m_displayServer;
    IDialogs& m_dialogs;
    std::unique_ptr<CScreenshotSaver> m_saver;
};
