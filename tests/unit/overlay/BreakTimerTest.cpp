// The break timer's countdown on a stepped clock: its texts, the minute steps and their limits,
// and the end.
#include "CBreakTimer.h"

#include <gtest/gtest.h>

namespace {

// Durations are written in minutes through the timer's own constant, so the cases follow its
// definition.
constexpr std::int64_t kMinute = CBreakTimer::kMinuteMs;

// A stepped clock the test moves by hand. It starts at 5000 rather than 0, so a timer that
// measured from zero instead of from Start would show a wrong time.
struct CClock {
    std::uint32_t nowMs = 5'000;
    CBreakTimer::Clock Function() {
        // The lambda captures `this`, so the clock must outlive the timer it is given. Each test
        // keeps both in one scope.
        return [this] { return nowMs; };
    }
};

} // namespace

TEST(BreakTimer, TextsCountDownFromTenMinutesAndStopAtZero) {
    const struct {
        std::int64_t elapsedMs;
        const char* text;
        bool ended;
    } cases[] = {
        {0, "10:00", false},
        {1, "10:00", false},
        {999, "10:00", false},
        {1'000, "9:59", false},
        {60'000, "9:00", false},
        {9 * kMinute, "1:00", false},
        {9 * kMinute + 1, "1:00", false},
        {10 * kMinute - 1'000, "0:01", false},
        {10 * kMinute - 1, "0:01", false},
        {10 * kMinute, "0:00", true},
        {11 * kMinute, "0:00", true},
    };
    for (const auto& c : cases) {
        CClock clock;
        CBreakTimer timer(clock.Function());
        timer.Start();
        clock.nowMs += static_cast<std::uint32_t>(c.elapsedMs);
        EXPECT_EQ(timer.Text(), QString::fromLatin1(c.text)) << c.elapsedMs;
        EXPECT_EQ(timer.HasEnded(), c.ended) << c.elapsedMs;
    }
}

TEST(BreakTimer, CountsAcrossTheClocksWrapAround) {
    // Adding 61,000 wraps nowMs to 60,000. The unsigned difference is still 61,000 ms, so 10:00
    // less 1:01 shows 8:59.
    CClock clock{0xFFFF'FC18u}; // a second before the wrap
    CBreakTimer timer(clock.Function());
    timer.Start();
    clock.nowMs += 61'000;
    EXPECT_EQ(timer.Text(), "8:59");
}

TEST(BreakTimer, MinuteStepsKeepToTheirLimits) {
    enum EStep { Up, Down, WheelForward, WheelBack, WheelHalfForward };
    const struct {
        const char* what;
        std::int64_t elapsedMs; // before the steps
        std::vector<EStep> steps;
        // A step down with 90 s left leaves 30 s, shown as 0:30. With only 30 s left the step is
        // refused, so 0:30 stays.
        const char* text;
    } cases[] = {
        {"up", 0, {Up}, "11:00"},
        {"down", 0, {Down}, "9:00"},
        {"down to one minute", 0, {Down, Down, Down, Down, Down, Down, Down, Down, Down}, "1:00"},
        {"never down to the end",
         0,
         {Down, Down, Down, Down, Down, Down, Down, Down, Down, Down, Down},
         "1:00"},
        {"down with less than a minute left", 10 * kMinute - 30'000, {Down}, "0:30"},
        {"down with a minute and a half left", 10 * kMinute - 90'000, {Down}, "0:30"},
        {"up keeps the seconds", 30'500, {Up}, "10:30"},
        {"up to the longest break", 0, std::vector<EStep>(100, Up), "99:00"},
        {"a wheel notch each way", 0, {WheelForward, WheelForward, WheelBack}, "11:00"},
        {"half notches add up", 0, {WheelHalfForward}, "10:00"},
        {"two half notches make a minute", 0, {WheelHalfForward, WheelHalfForward}, "11:00"},
        {"up after the end counts a minute again", 10 * kMinute, {Up}, "1:00"},
        {"down after the end stays at the end", 10 * kMinute, {Down}, "0:00"},
    };
    for (const auto& c : cases) {
        CClock clock;
        CBreakTimer timer(clock.Function());
        timer.Start();
        clock.nowMs += static_cast<std::uint32_t>(c.elapsedMs);
        for (EStep step : c.steps) {
            switch (step) {
            case Up:
                timer.AddMinute();
                break;
            case Down:
                timer.RemoveMinute();
                break;
            case WheelForward:
                // 120 is one wheel notch, one minute. 60 is half a notch, which adds nothing until
                // a second half arrives.
                timer.Wheel(120);
                break;
            case WheelBack:
                timer.Wheel(-120);
                break;
            case WheelHalfForward:
                timer.Wheel(60);
                break;
            }
        }
        EXPECT_EQ(timer.Text(), QString::fromLatin1(c.text)) << c.what;
    }
}

// The end is reported by TakeEnd just once. After AddMinute past the end, the count runs a new
// minute, so TakeEnd is true again only once that minute has passed.
TEST(BreakTimer, TheEndIsTakenOnceAndAgainAfterAMinuteMore) {
    CClock clock;
    CBreakTimer timer(clock.Function());
    timer.Start();
    clock.nowMs += 10 * kMinute - 1;
    EXPECT_FALSE(timer.TakeEnd());
    clock.nowMs += 1;
    EXPECT_TRUE(timer.TakeEnd());
    EXPECT_FALSE(timer.TakeEnd());
    clock.nowMs += 5'000;
    EXPECT_FALSE(timer.TakeEnd());
    timer.AddMinute();
    EXPECT_FALSE(timer.TakeEnd());
    clock.nowMs += kMinute;
    EXPECT_TRUE(timer.TakeEnd());
}
