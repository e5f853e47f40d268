// Presents paced to the display's frames: at once in a frame that has had none, else one
// present with every box of the frame when the next frame begins.
#include "CPresentPacer.h"

#include "QtPrinters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {
struct CPacerUnderTest {
    CPacerUnderTest() { pacer.SetRefreshRate(50); } // 20-ms frames
    // Lets the pacer's timer run until a present comes (or a second has passed).
    void WaitForPresent() {
        const size_t before = presents.size();
        QElapsedTimer waited;
        waited.start();
        while (presents.size() == before && waited.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    std::uint32_t nowMs = 1000;
    std::vector<QRegion> presents;
    CPresentPacer pacer{[this](const QRegion& box) { presents.push_back(box); },
                        [this] { return nowMs; }};
};

const QRect kA(10, 10, 5, 5), kB(100, 50, 4, 4), kC(30, 200, 6, 2);

TEST(PresentPacerTest, OnePresentPerFrameWithEveryBoxOfTheFrame) {
    const struct {
        const char* what;
        std::vector<std::pair<std::uint32_t, QRect>> requests; // clock, box
        std::vector<QRegion> atOnce;                           // presented by the requests
        QRegion atNextFrame;                                   // due when the next frame begins
    } cases[] = {
        {"a frame's first change shows at once", {{1000, kA}}, {kA}, QRect()},
        {"frames apart, each at once", {{1000, kA}, {1020, kB}, {1059, kC}}, {kA, kB, kC}, QRect()},
        {"the rest of a frame waits, its boxes joined",
         {{1000, kA}, {1003, kB}, {1019, kC}},
         {kA},
         QRegion(kB).united(kC)},
        // Frames are the display's, not counted from the last present: a change early in the
        // next frame shows at once even 2 ms after the last present.
        {"the next frame begins on its own time", {{1018, kA}, {1020, kB}}, {kA, kB}, QRect()},
        {"an empty box presents nothing", {{1000, QRect()}, {1001, kA}}, {kA}, QRect()},
        {"the clock wrapping around starts a new frame",
         {{0xFFFFFFF0u, kA}, {3, kB}},
         {kA, kB},
         QRect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPacerUnderTest under;
        for (const auto& [at, box] : c.requests) {
            under.nowMs = at;
            under.pacer.Request(box);
        }
        EXPECT_EQ(under.presents, c.atOnce);
        EXPECT_EQ(under.pacer.IsDue(), !c.atNextFrame.isEmpty());
        if (c.atNextFrame.isEmpty())
            continue;
        under.nowMs = 1020;
        under.WaitForPresent();
        ASSERT_EQ(under.presents.size(), c.atOnce.size() + 1);
        EXPECT_EQ(under.presents.back(), c.atNextFrame);
        EXPECT_FALSE(under.pacer.IsDue());
        // That present used the new frame: a change later in it waits again.
        under.pacer.Request(kA);
        EXPECT_TRUE(under.pacer.IsDue());
    }
}

TEST(PresentPacerTest, AWholePresentTakesThePresentDue) {
    CPacerUnderTest under;
    under.pacer.Request(kA);
    under.pacer.Request(kB);
    EXPECT_EQ(under.pacer.TakeDue(), kB);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 60);
    EXPECT_EQ(under.presents, std::vector<QRegion>{kA}) << "nothing more comes";
}

TEST(PresentPacerTest, RefreshRatesNoScreenRunsAtCountAsSixty) {
    CPresentPacer pacer([](const QRegion&) {}, [] { return 0u; });
    for (const qreal hz : {0.0, -1.0, 5.0, 100000.0}) {
        pacer.SetRefreshRate(hz);
        EXPECT_NEAR(pacer.FramePeriodMs(), 1000.0 / 60, 1e-9) << hz;
    }
    pacer.SetRefreshRate(144);
    EXPECT_NEAR(pacer.FramePeriodMs(), 1000.0 / 144, 1e-9);
}
} // namespace
