#pragma once
// Presents of the overlay's changes, at most one per display frame. Ink follows the pointer's
// events, which can come far faster than the screen shows frames (a 1000 Hz mouse): a change in
// a frame that has had no present yet is presented at once; one in a frame that has, joins the
// boxes that will be presented when the next frame begins. Frames are counted on the overlay's
// clock, so tests can step it.
#include <QRegion>
#include <QTimer>
#include <cstdint>
#include <functional>

class CPresentPacer {
public:
    using Present = std::function<void(const QRegion& box)>;
    using Clock = std::function<std::uint32_t()>;
    CPresentPacer(Present present, Clock clock);

    // The display's refresh rate in Hz; rates no screen runs at (none known, 0) count as 60.
    void SetRefreshRate(qreal hz);
    qreal FramePeriodMs() const { return m_periodMs; }

    // `box` changed: presented now, or with the present already due.
    void Request(const QRegion& box);
    // Whether a present waits for the next frame.
    bool IsDue() const { return !m_due.isEmpty(); }
    // The present due goes now (a whole present covered it, or the window goes).
    QRegion TakeDue();

private:
    std::uint64_t FrameAt(std::uint32_t nowMs) const;
    void WaitForNextFrame(std::uint32_t nowMs);
    void PresentDue();

    Present m_present;
    Clock m_clock;
    qreal m_periodMs = 1000.0 / 60;
    bool m_presented = false; // a present was made in frame m_lastFrame
    std::uint64_t m_lastFrame = 0;
    QRegion m_due;
    QTimer m_timer;
};
