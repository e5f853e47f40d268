/*
 * Keeps the countdown as a start reading of the injected clock plus a duration. Every change of
 * time restarts from the current reading with a new duration, and the text and the end follow from
 * the time left.
 */
#include "CBreakTimer.h"

#include <algorithm>

void CBreakTimer::Start() {
    m_startMs = m_clock();
    m_durationMs = kStartMinutes * kMinuteMs;
    m_wheelRest = 0;
    m_endTaken = false;
}

std::int64_t CBreakTimer::ElapsedMs() const {
    // Unsigned subtraction survives the clock's wrap-around.
    return static_cast<std::uint32_t>(m_clock() - m_startMs);
}

std::int64_t CBreakTimer::RemainingMs() const {
    return std::max<std::int64_t>(0, m_durationMs - ElapsedMs());
}

QString CBreakTimer::Text() const {
    // Rounds up: 59001 ms left shows "1:00", and 1 ms shows "0:01".
    const std::int64_t seconds = (RemainingMs() + 999) / 1000;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60)
        .arg(static_cast<int>(seconds % 60), 2, 10, QLatin1Char('0'));
}

void CBreakTimer::SetRemaining(std::int64_t remainingMs) {
    m_startMs = m_clock();
    m_durationMs = remainingMs;
}

void CBreakTimer::AddMinute() {
    const std::int64_t remaining = RemainingMs();
    // Clearing m_endTaken lets the new countdown's end be taken, and chime, again.
    if (remaining == 0) {
        SetRemaining(kMinuteMs);
        m_endTaken = false;
        return;
    }
    SetRemaining(std::min(remaining + kMinuteMs, kMaxMinutes * kMinuteMs));
}

void CBreakTimer::RemoveMinute() {
    const std::int64_t remaining = RemainingMs();
    // Example: 90 s left becomes 30 s, while 60 s stays 60 s.
    if (remaining > kMinuteMs)
        SetRemaining(remaining - kMinuteMs);
}

bool CBreakTimer::Wheel(int angleDelta) {
    constexpr int kNotch = 120;
    m_wheelRest += angleDelta;
    // Texts are compared rather than times, so a removal refused with a minute or less left
    // reports no change.
    const QString before = Text();
    while (m_wheelRest >= kNotch) {
        m_wheelRest -= kNotch;
        AddMinute();
    }
    while (m_wheelRest <= -kNotch) {
        m_wheelRest += kNotch;
        RemoveMinute();
    }
    return Text() != before;
}

bool CBreakTimer::TakeEnd() {
    if (m_endTaken || RemainingMs() > 0)
        return false;
    m_endTaken = true;
    return true;
}
