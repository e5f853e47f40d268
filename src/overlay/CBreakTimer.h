#pragma once
// The break timer's countdown, apart from any window: how long is left, the text the window
// shows for it, the minute steps of the arrow keys and the wheel, and the end. Time comes from
// an injected millisecond clock that wraps around at 2^32 like the program's other clocks, so
// tests step it instead of waiting.
#include <QString>
#include <cstdint>
#include <functional>

class CBreakTimer {
public:
    using Clock = std::function<std::uint32_t()>;

    static constexpr int kStartMinutes = 10;
    // The longest break the steps reach; its text, "99:00", still fits the digits' box.
    static constexpr int kMaxMinutes = 99;
    static constexpr std::int64_t kMinuteMs = 60'000;

    explicit CBreakTimer(Clock clock) : m_clock(std::move(clock)) {}

    // Counts down from the start time, from now.
    void Start();
    // Milliseconds left; 0 once the countdown has ended.
    std::int64_t RemainingMs() const;
    // "M:SS" with the seconds rounded up, so that a fresh countdown shows "10:00", the first
    // second later "9:59", and "0:00" only at the end.
    QString Text() const;
    bool HasEnded() const { return RemainingMs() == 0; }

    // A minute more, up to the longest break. After the end it counts again from one minute.
    void AddMinute();
    // A minute less, but never down to the end: with a minute or less left nothing changes
    // (ending a break is Esc's job, and it should not chime by accident).
    void RemoveMinute();
    // Wheel turns in eighths of a degree as Qt gives them: each full notch (120) forward adds
    // a minute, each one back removes one. Parts of a notch (smooth wheels, touchpads) add up
    // until they make one. Returns whether the time changed.
    bool Wheel(int angleDelta);

    // True once, at the first call after the countdown reached zero: the moment to chime.
    bool TakeEnd();

private:
    std::int64_t ElapsedMs() const;
    void SetRemaining(std::int64_t remainingMs);

    Clock m_clock;
    std::uint32_t m_startMs = 0;
    std::int64_t m_durationMs = kStartMinutes * kMinuteMs;
    int m_wheelRest = 0;
    bool m_endTaken = false;
};
