#pragma once
// The drawings' safety net across runs: at the start, what a run that did not end properly
// left on disk is offered back (Enter brings it back); from then on the pages are kept on disk
// while the program runs; an exit the user chose removes them, a display that goes away writes
// them one last time.
#include "CDrawingKeeper.h"

#include <QString>
#include <memory>

class CMainWindow;
class IDialogs;

class CDrawingsRecovery {
public:
    CDrawingsRecovery(CMainWindow& overlay, IDialogs& dialogs,
                      QString path = CKeptDrawingsFile::DefaultPath());
    ~CDrawingsRecovery();

    // Once, with the overlay shown: asks about the last run's drawings when there are any, then
    // starts keeping this run's. A file that cannot be read is moved aside, with a message.
    void OfferLastRunAndKeep();
    // The user chose to exit (Exit, or the desktop session ends): nothing is left behind.
    void Forget();
    // The display went away: the drawings as they are now go to the disk, waiting for it.
    void KeepNow();

    CDrawingKeeper* Keeper() const { return m_keeper.get(); }
    QString Path() const { return m_path; }
    // Where a file that could not be read is moved.
    QString SetAsidePath() const { return m_path + QStringLiteral(".unreadable"); }

private:
    void OfferLastRun();

    CMainWindow& m_overlay;
    IDialogs& m_dialogs;
    QString m_path;
    std::unique_ptr<CDrawingKeeper> m_keeper;
    bool m_forgotten = false;
};
