#pragma once
// "Save Pages...": every page, in order, into one PDF document. Each page is drawn over the
// background the overlay shows now (the board's colour; white for the desktop scene) at its
// device pixels, on a PDF page of the same aspect. The dialog, the question before replacing a
// file and the warning when nothing could be written are the screenshot's.
#include "GraphicsTypes.h"
#include "_PageContext.h"

#include <QString>
#include <memory>
#include <vector>

class IDialogs;
class QWidget;

class CPagesPdfSaver {
public:
    using Pages = std::vector<std::unique_ptr<_PageContext>>;
    explicit CPagesPdfSaver(IDialogs& dialogs) : m_dialogs(dialogs) {}

    // Asks for the name, then writes; `dialogOwner` owns the Save As dialog, `messageOwner`
    // the question and the warning.
    void Save(const Pages& pages, ARGB background, QWidget* dialogOwner, QWidget* messageOwner);

    // Writes the document; false with the reason when nothing was written (no file is left
    // half-written: an older file of that name stays as it was).
    static bool Write(const Pages& pages, ARGB background, const QString& path, QString* reason);

    // The background a PDF page gets: the board's colour, or white over the desktop (whose
    // picture is not part of the pages).
    static ARGB PageBackground(bool desktopScene, ARGB boardColour) {
        return desktopScene ? 0xFFFFFFFFu : (boardColour | 0xFF000000u);
    }

    // A PDF page's size in points for a picture of `logicalSize`: a point per logical pixel.
    static QSizeF PageSizePoints(const QSize& logicalSize);

private:
    IDialogs& m_dialogs;
};
