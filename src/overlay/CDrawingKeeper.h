#pragma once
// Keeps the drawings on disk while the program runs (CKeptDrawingsFile): a change is written at
// most a few seconds later, on a thread of its own, so drawing never waits for the disk. The
// pages put away are handed over as they are packed; the page shown is handed over as its
// picture (a copy that shares its pixels) and packed on that thread. An exit the user chose
// removes the file; a crash, a kill or a lost display leave it for the next start.
#include "CKeptDrawings.h"

#include <QImage>
#include <QObject>
#include <QTimer>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

class CDrawingKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int kWriteAfterMs = 5000;

    CDrawingKeeper(QString path, std::function<KeptDrawingsSnapshot()> take);
    ~CDrawingKeeper() override;

    // The pages changed: they are written within kWriteAfterMs (tests shorten it).
    void Changed();
    void SetDelay(int ms) { m_timer.setInterval(ms); }
    // Writes what there is now, without waiting for the timer; true once it is on the disk.
    bool WriteNow();
    // Waits for a write in flight.
    void WaitForWrite();
    // The user chose to exit: nothing more is written and the file goes.
    void Forget();
    QString Path() const { return m_path; }
    // The last write's failure, or empty.
    QString LastProblem() const;
    // No page holds anything that can be seen.
    static bool IsBlank(const KeptDrawings& drawings);

signals:
    // A write failed, said once until a write succeeds again.
    void WriteFailed(const QString& why);

private:
    void Write();

    QString m_path;
    std::function<KeptDrawingsSnapshot()> m_take;
    QTimer m_timer;
    std::future<bool> m_inFlight;
    bool m_again = false; // a change came while a write was in flight
    bool m_forgotten = false;
    bool m_failureSaid = false;
    mutable std::mutex m_problemLock;
    QString m_problem;
};
