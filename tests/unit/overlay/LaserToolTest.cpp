// The laser through the tool interface with a stepped clock: its ink shows at once, fades
// linearly and is gone after the fade time; the page and its undo history never see it, and
// only the boxes of its pieces are presented while it fades.
#include "CLaserTool.h"
#include "CRegionTool.h"
#include "ToolTestHost.h"

#include <gtest/gtest.h>

namespace {
constexpr QSize kLaserSize(400, 300);

// A host of the laser's size whose preview layer has nothing to present yet.
struct CLaserHost : CHost {
    CLaserHost() : CHost(1.0, kLaserSize) { previews.TakeDirty(); }
};

// A horizontal stroke from (50, 100) to (350, 100), drawn in three ticks at `startMs`.
void Stroke(CLaserTool& laser, std::uint32_t startMs) {
    laser.Press(QPoint(50, 100));
    laser.Move(QPoint(150, 100));
    laser.Tick(startMs);
    laser.Move(QPoint(250, 100));
    laser.Tick(startMs + 25);
    laser.Release(QPoint(350, 100));
    laser.Tick(startMs + 50);
}
} // namespace

TEST(Laser, FadesLinearlyAndIsGoneAfterItsTimeWithThePageUntouched) {
    // The last piece is drawn at the stroke's start + 50 ms; ages count from there.
    const struct {
        const char* what;
        bool compositing;
        int fadeMs;
        std::uint32_t ageMs;
        int alpha; // of the ink's core at (300, 100); -1: nothing shown
    } cases[] = {
        {"new", true, 1500, 0, 255},
        {"half way", true, 1500, 750, 128},
        {"at its time", true, 1500, 1500, -1},
        {"a longer fade, half way", true, 5000, 2500, 128},
        {"no compositor, half way: still whole", false, 1500, 750, 255},
        {"no compositor, at its time", false, 1500, 1500, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLaserHost host;
        host.compositing = c.compositing;
        host.values.laserFadeMs = c.fadeMs;
        host.pages.front()->bitmap.fill(QColor(0, 0, 255, 200));
        const QImage page = host.pages.front()->bitmap.copy();
        CLaserTool laser(host);
        const std::uint32_t start = 0xFFFFFF00u; // the clock wraps during the fade
        Stroke(laser, start);
        laser.Tick(start + 50 + c.ageMs);
        if (c.alpha < 0) {
            EXPECT_TRUE(host.previews.IsEmpty(EPreview::Fading));
            EXPECT_FALSE(laser.WantsTicks()) << "the tick stops once all is gone";
        } else {
            EXPECT_NEAR(qAlpha(host.Shown().pixel(300, 100)), c.alpha, 3);
            EXPECT_TRUE(laser.WantsTicks());
        }
        EXPECT_EQ(host.pages.front()->bitmap, page);
        EXPECT_TRUE(host.pages.front()->history.undo.empty());
        EXPECT_FALSE(host.undo.IsStepOpen());
    }
}

TEST(Laser, OlderPiecesFadeFirst) {
    CLaserHost host;
    CLaserTool laser(host);
    laser.Press(QPoint(50, 100));
    laser.Move(QPoint(150, 100));
    laser.Tick(0);
    laser.Move(QPoint(250, 100));
    laser.Tick(1000);
    laser.Release(QPoint(250, 100));
    laser.Tick(1200);
    const QImage shown = host.Shown();
    EXPECT_NEAR(qAlpha(shown.pixel(100, 100)), 51, 3) << "drawn 1.2 s ago";
    EXPECT_NEAR(qAlpha(shown.pixel(200, 100)), 221, 3) << "drawn 0.2 s ago";
}

TEST(Laser, ShowsADotWhileTheButtonIsHeldStill) {
    CLaserHost host;
    CLaserTool laser(host);
    laser.Press(QPoint(200, 150));
    laser.Tick(0);
    laser.Tick(3000);
    EXPECT_EQ(qAlpha(host.Shown().pixel(200, 150)), 255) << "the dot does not fade while held";
    laser.Release(QPoint(200, 150));
    laser.Tick(3025);
    EXPECT_EQ(qAlpha(host.Shown().pixel(200, 150)), 255);
    laser.Tick(3025 + 1500);
    EXPECT_TRUE(host.previews.IsEmpty(EPreview::Fading)) << "after the release it fades";
}

TEST(Laser, PresentsOnlyTheBoxesOfItsPiecesNotTheRectangleAroundThem) {
    CLaserHost host;
    CLaserTool laser(host);
    // A diagonal across the overlay, in short pieces.
    laser.Press(QPoint(0, 0));
    for (int i = 1; i <= 20; ++i) {
        laser.Move(QPoint(i * 20, i * 15));
        laser.Tick(static_cast<std::uint32_t>(i * 25));
    }
    laser.Tick(600);
    const QRegion dirty = host.previews.TakeDirty();
    qint64 area = 0;
    for (const QRect& r : dirty)
        area += qint64(r.width()) * r.height();
    EXPECT_LT(area, qint64(kLaserSize.width()) * kLaserSize.height() / 4);
    // Every pixel the laser shows is in it.
    const QImage shown = host.Shown();
    for (int y = 0; y < kLaserSize.height(); ++y)
        for (int x = 0; x < kLaserSize.width(); ++x)
            if (qAlpha(shown.pixel(x, y))) {
                ASSERT_TRUE(dirty.contains(QPoint(x, y))) << x << "," << y;
            }
}

TEST(Laser, FadesOnWhileAnotherToolPreviewsItsDrag) {
    CLaserHost host;
    CLaserTool laser(host);
    Stroke(laser, 0);
    CRegionTool region(host, host.selected);
    region.Press(QPoint(20, 200));
    region.Move(QPoint(120, 280));
    region.Tick(75);
    laser.Tick(100);
    const QImage shown = host.Shown();
    EXPECT_GT(qAlpha(shown.pixel(70, 240)), 0) << "the region's tint survives the laser's tick";
    EXPECT_GT(qAlpha(shown.pixel(300, 100)), 0) << "the laser survives the region's tick";
    region.Release(QPoint(120, 280));
    EXPECT_FALSE(host.previews.IsEmpty(EPreview::Fading));
}

TEST(Laser, AnotherSizeDropsItsInk) {
    CLaserHost host;
    CLaserTool laser(host);
    Stroke(laser, 0);
    laser.Resize();
    EXPECT_FALSE(laser.WantsTicks());
}
