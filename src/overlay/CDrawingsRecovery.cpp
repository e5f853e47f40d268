#include "CDrawingsRecovery.h"

#include "CMainWindow.h"
#include "IDialogs.h"
#include "Trace.h"

#include <QDir>
#include <QFile>

CDrawingsRecovery::CDrawingsRecovery(CMainWindow& overlay, IDialogs& dialogs, QString path)
    : m_overlay(overlay), m_dialogs(dialogs), m_path(std::move(path)) {}

CDrawingsRecovery::~CDrawingsRecovery() {
    if (m_keeper)
        m_overlay.SetPagesChangedHandler(nullptr);
}

void CDrawingsRecovery::OfferLastRunAndKeep() {
    if (m_keeper || m_forgotten)
        return;
    // Asked before anything of this run is kept: the answer decides what the file holds.
    OfferLastRun();
    if (m_forgotten)
        return; // the program ended while the question was open
    m_keeper = std::make_unique<CDrawingKeeper>(
        m_path, [this] { return m_overlay.KeptSnapshot(); });
    QObject::connect(m_keeper.get(), &CDrawingKeeper::WriteFailed, &m_overlay,
                     [this](const QString& why) {
                         m_overlay.ShowTrayBalloon(
                             QStringLiteral("Drawings not kept"),
                             QStringLiteral("Ravlin cannot keep your drawings on disk (%1). "
                                            "They are safe while Ravlin runs.")
                                 .arg(why));
                     });
    m_overlay.SetPagesChangedHandler([keeper = m_keeper.get()] { keeper->Changed(); });
}

void CDrawingsRecovery::OfferLastRun() {
    if (!QFile::exists(m_path))
        return;
    QString why;
    std::optional<KeptDrawings> kept = CKeptDrawingsFile::Read(m_path, &why);
    if (!kept) {
        // Never trusted, never lost either: it stays beside, for whoever wants to look.
        QFile::remove(SetAsidePath());
        const bool moved = QFile::rename(m_path, SetAsidePath());
        if (!moved)
            QFile::remove(m_path);
        Trace("Kept drawings refused: %s\n", qPrintable(why));
        QString text =
            QStringLiteral("The drawings Ravlin kept when it last ran cannot be brought back: %1.")
                .arg(why);
        if (moved)
            text += QStringLiteral("\n\nThe file was moved to \"%1\".")
                        .arg(QDir::toNativeSeparators(SetAsidePath()));
        m_dialogs.ShowWarning(&m_overlay, text, QStringLiteral("Ravlin"));
        return;
    }
    if (CDrawingKeeper::IsBlank(*kept)) {
        QFile::remove(m_path);
        return;
    }
    const int pages = static_cast<int>(kept->pages.size());
    const QString text =
        QStringLiteral("Ravlin did not end properly when it last ran. It kept your drawings "
                       "(%1).\n\nBring them back?")
            .arg(pages == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(pages));
    const bool bringBack = m_dialogs.AskYesNo(&m_overlay, text, QStringLiteral("Ravlin"));
    if (m_forgotten)
        return; // the program is ending: the question had no answer
    if (bringBack) {
        Trace("Drawings of the last run brought back: %d pages\n", pages);
        m_overlay.RestoreDrawings(std::move(*kept));
    } else {
        QFile::remove(m_path);
    }
}

void CDrawingsRecovery::Forget() {
    // An end before this run kept anything (during the question, say) leaves the last run's
    // drawings where they are, for the next start.
    m_forgotten = true;
    if (!m_keeper)
        return;
    m_overlay.SetPagesChangedHandler(nullptr);
    m_keeper->Forget();
}

void CDrawingsRecovery::KeepNow() {
    if (m_keeper && !m_forgotten)
        m_keeper->WriteNow();
}
