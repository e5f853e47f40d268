/*
 * Writes the drawings to disk on a worker thread after a quiet single-shot delay. Changed starts
 * the timer, and its timeout runs Write, which takes a snapshot on the object's thread and hands
 * packing and disk work to std::async. Only one write runs at a time: a timeout that finds one in
 * flight sets m_again, and that write's completion, queued back to the object's thread, calls
 * Changed again. The failure text is shared with the worker under m_problemLock. Forget and the
 * destructor wait for the write in flight before the file or the object goes.
 */
#include "CDrawingKeeper.h"

#include "Trace.h"

#include <QFile>
#include <QMetaObject>

#include <algorithm>

namespace {
// True when the file no longer exists afterwards, including when there was none to remove;
// otherwise `why` gets the reason.
bool RemoveFile(const QString& path, QString* why) {
    QFile file(path);
    if (!file.exists() || file.remove())
        return true;
    *why = file.errorString();
    return false;
}
} // namespace

bool CDrawingKeeper::IsBlank(const KeptDrawings& drawings) {
    return std::all_of(drawings.pages.begin(), drawings.pages.end(),
                       [](const CPackedImage& page) { return page.IsBlank(); });
}

CDrawingKeeper::CDrawingKeeper(QString path, std::function<KeptDrawingsSnapshot()> take)
    : m_path(std::move(path)), m_take(std::move(take)) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(kWriteAfterMs);
    connect(&m_timer, &QTimer::timeout, this, &CDrawingKeeper::Write);
}

CDrawingKeeper::~CDrawingKeeper() {
    WaitForWrite();
}

void CDrawingKeeper::Changed() {
    // The timer is not started again by every change: a page drawn on without a pause is
    // still written every few seconds.
    if (!m_forgotten && !m_timer.isActive())
        m_timer.start();
}

void CDrawingKeeper::Write() {
    if (m_forgotten)
        return;
    // A zero wait only polls: a write still running is not waited for, and its completion picks up
    // the pending change through m_again.
    if (m_inFlight.valid() &&
        m_inFlight.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        m_again = true;
        return;
    }
    // The finished write's result is collected before the future is replaced by the next one.
    if (m_inFlight.valid())
        m_inFlight.get();
    // The snapshot is taken here on the object's thread; only packing and the file work run on the
    // worker.
    KeptDrawingsSnapshot snapshot = m_take();
    m_inFlight = std::async(std::launch::async, [this, snapshot = std::move(snapshot)]() mutable {
        QString why;
        const KeptDrawings drawings = std::move(snapshot).Packed();
        // Nothing drawn is nothing to lose: no file, and no question at the next start.
        const bool wrote = IsBlank(drawings) ? RemoveFile(m_path, &why)
                                             : CKeptDrawingsFile::Write(m_path, drawings, &why);
        {
            std::lock_guard<std::mutex> lock(m_problemLock);
            m_problem = wrote ? QString() : why;
        }
        // Queued to the object's thread, so m_failureSaid, m_again and the signal are touched only
        // there, never from the worker.
        QMetaObject::invokeMethod(
            this,
            [this, wrote, why] {
                if (wrote) {
                    m_failureSaid = false;
                } else if (!std::exchange(m_failureSaid, true)) {
                    Trace("Drawings not kept on disk: %s\n", qPrintable(why));
                    emit WriteFailed(why);
                }
                // Changes that came meanwhile are written now.
                if (std::exchange(m_again, false))
                    Changed();
            },
            Qt::QueuedConnection);
        return wrote;
    });
}

bool CDrawingKeeper::WriteNow() {
    m_timer.stop();
    WaitForWrite();
    Write();
    // get blocks until the write just started finishes and returns whether it reached the disk.
    return m_inFlight.valid() && m_inFlight.get();
}

void CDrawingKeeper::WaitForWrite() {
    if (m_inFlight.valid())
        m_inFlight.wait();
}

void CDrawingKeeper::Forget() {
    m_forgotten = true;
    m_timer.stop();
    WaitForWrite();
    QFile::remove(m_path);
}

QString CDrawingKeeper::LastProblem() const {
    std::lock_guard<std::mutex> lock(m_problemLock);
    return m_problem;
}
