#include "CPresentPacer.h"

#include <cmath>

CPresentPacer::CPresentPacer(Present present, Clock clock)
    : m_present(std::move(present)), m_clock(std::move(clock)) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { PresentDue(); });
}

void CPresentPacer::SetRefreshRate(qreal hz) {
    // Xvfb and some drivers report nothing or nonsense; no screen shows more than 360 frames.
    m_periodMs = hz >= 20 && hz <= 360 ? 1000.0 / hz : 1000.0 / 60;
}

std::uint64_t CPresentPacer::FrameAt(std::uint32_t nowMs) const {
    return static_cast<std::uint64_t>(std::floor(nowMs / m_periodMs));
}

void CPresentPacer::Request(const QRegion& box) {
    if (box.isEmpty())
        return;
    if (IsDue()) {
        m_due = m_due.united(box);
        return;
    }
    const std::uint32_t now = m_clock();
    const std::uint64_t frame = FrameAt(now);
    // Compared for equality only: the clock wraps around after 49 days.
    if (!m_presented || frame != m_lastFrame) {
        m_presented = true;
        m_lastFrame = frame;
        m_present(box);
        return;
    }
    m_due = box;
    WaitForNextFrame(now);
}

void CPresentPacer::WaitForNextFrame(std::uint32_t nowMs) {
    const double nextFrameMs = static_cast<double>(FrameAt(nowMs) + 1) * m_periodMs;
    m_timer.start(std::max(1, static_cast<int>(std::ceil(nextFrameMs - nowMs))));
}

void CPresentPacer::PresentDue() {
    const std::uint32_t now = m_clock();
    const std::uint64_t frame = FrameAt(now);
    // The timer is on another clock than the frames (tests step the overlay's): still the
    // frame of the last present, the box waits on.
    if (m_presented && frame == m_lastFrame) {
        WaitForNextFrame(now);
        return;
    }
    const QRegion due = TakeDue();
    if (due.isEmpty())
        return;
    m_presented = true;
    m_lastFrame = frame;
    m_present(due);
}

QRegion CPresentPacer::TakeDue() {
    m_timer.stop();
    const QRegion due = m_due;
    m_due = QRegion();
    return due;
}
