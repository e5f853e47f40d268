#include "COverlayScreenGrabs.h"

#include "CScreenshot.h"
#include "CScreenshotSaver.h"
#include "IDialogs.h"
#include "IDisplayServer.h"
#include "Trace.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

COverlayScreenGrabs::COverlayScreenGrabs(QWidget& overlay, IDisplayServer& displayServer,
                                         IDialogs& dialogs)
    : m_overlay(overlay), m_displayServer(displayServer), m_dialogs(dialogs),
      m_saver(std::make_unique<CScreenshotSaver>(dialogs)) {}

COverlayScreenGrabs::~COverlayScreenGrabs() = default;

QImage COverlayScreenGrabs::GrabAfterChange(const QRect& screenRect, qreal ratio) {
    // Whatever just changed on the overlay must be on the screen before the grab.
    if (m_overlay.isVisible())
        m_overlay.repaint();
    m_displayServer.SyncWithScreen();
    return m_displayServer.GrabScreen(
        QRect(qRound(screenRect.x() * ratio), qRound(screenRect.y() * ratio),
              qRound(screenRect.width() * ratio), qRound(screenRect.height() * ratio)));
}

void COverlayScreenGrabs::Save(const QRect& clipRegion, const QRect& overlayRect, qreal ratio,
                               QWidget* dialogOwner) {
    // The picture is taken first, so the dialog is never in it, and only once whatever just
    // changed on the overlay (a committed text, a closed bubble) is on the screen.
    const QImage picture = GrabAfterChange(CScreenshot::SourceRect(clipRegion, overlayRect), ratio);
    m_saver->Save(picture, dialogOwner, &m_overlay, m_displayServer.GrabError());
}

void COverlayScreenGrabs::CopyToClipboard(const QRect& clipRegion, const QRect& overlayRect,
                                          qreal ratio) {
    QImage picture;
    if (clipRegion.width() > 0 && clipRegion.height() > 0)
        picture = GrabAfterChange(clipRegion.translated(overlayRect.topLeft()), ratio);
    else if (QScreen* primary = QGuiApplication::primaryScreen())
        picture = GrabAfterChange(primary->geometry(), primary->devicePixelRatio());
    if (!picture.isNull()) {
        QGuiApplication::clipboard()->setImage(picture);
        return;
    }
    // Nothing goes to the clipboard rather than a black picture, and the user hears why.
    const QString why = m_displayServer.GrabError();
    Trace("Copy to clipboard failed: %s\n", qPrintable(why));
    m_dialogs.ShowNotice(
        QStringLiteral("Nothing was copied: %1")
            .arg(why.isEmpty() ? QStringLiteral("the screen could not be read.") : why));
}
