// The break timer's window over the overlay: its background in each scene and without a
// compositor, the keys and the wheel, the chime at zero, Esc and the command ending it, with the
// page never touched.
#include "CBreakTimer.h"
#include "IChime.h"
#include "OverlayFixture.h"

#include <QTest>

namespace {

constexpr std::int64_t kMinute = CBreakTimer::kMinuteMs;

// Counts Play calls, so a test can check that the chime sounds exactly once.
class CCountingChime : public IChime {
public:
    void Play() override { ++plays; }
    int plays = 0;
};

class BreakTimerWindowTest : public OverlayFixture {
protected:
    void SetUp() override {
        // The overlay must exist before its clock and chime are set through it.
        CreateOverlay();
        overlay->SetClock([this] { return nowMs; });
        auto chime = std::make_unique<CCountingChime>();
        // A raw pointer is kept before ownership moves into the overlay, so the tests can read
        // `plays` afterwards.
        this->chime = chime.get();
        overlay->SetChime(std::move(chime));
        PaintOnPage(QRect(100, 100, 50, 50), Qt::red);
        // A deep copy of the page with its red square, so TearDown can check that no test changed
        // the page.
        pageBefore = overlay->CurrentPage()->bitmap.copy();
    }
    void TearDown() override {
        EXPECT_EQ(overlay->CurrentPage()->bitmap, pageBefore) << "the page was touched";
        OverlayFixture::TearDown();
    }

    CBreakTimerWindow& Window() { return overlay->BreakTimer(); }
    // What the window shows, in its own pixels.
    QImage Shown() { return Window().grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    // The overlay's clock lambda reads this field through `this`, so a test moves time just by
    // changing it.
    std::uint32_t nowMs = 1'000;
    CCountingChime* chime = nullptr;
    QImage pageBefore;
};

} // namespace

TEST_F(BreakTimerWindowTest, ShowsOverTheDimmedDesktopOrTheBoardOfTheScene) {
    const struct {
        const char* what;
        CommandId scene;
        bool compositing;
        QRgb background; // unpremultiplied, away from the panel
        int notices;
    } cases[] = {
        {"desktop", ID_SCENE_DESKTOP, true, qRgba(0, 0, 0, 153), 0},
        {"whiteboard", ID_SCENE_WHITEBOARD, true, qRgb(255, 255, 255), 0},
        {"blackboard", ID_SCENE_BLACKBOARD, true, qRgb(0, 0, 0), 0},
        {"desktop without a compositor", ID_SCENE_DESKTOP, false, qRgb(255, 255, 255), 1},
        {"and it says so only once", ID_SCENE_DESKTOP, false, qRgb(255, 255, 255), 1},
    };
    for (const auto& c : cases) {
        overlay->OnCommand(c.scene);
        // Switching only on a change means the repeated no-compositor case starts with the
        // compositor already off. This checks that its notice is not given again.
        if (server.compositing != c.compositing)
            server.SetCompositing(c.compositing);
        overlay->OnCommand(ID_BREAK_TIMER);
        ASSERT_TRUE(Window().IsRunning()) << c.what;
        EXPECT_EQ(Window().geometry(), overlay->Display().OverlayRect()) << c.what;
        const QImage shown = Shown();
        EXPECT_EQ(shown.pixel(20, 20), c.background) << c.what;
        // The corner and the point at (20, 20) are away from the centred panel, so both must show
        // the plain background.
        EXPECT_EQ(shown.pixel(shown.width() - 1, shown.height() - 1), c.background) << c.what;
        // The panel in the toolbar's graphite, with near-white digits on it.
        const QRect panel = Window().PanelRect();
        // A point one twentieth of the way in from the panel's left edge, at mid-height, must be
        // dark (value below 0x40).
        const QColor edge = shown.pixelColor(panel.left() + panel.width() / 20, panel.center().y());
        EXPECT_LT(edge.value(), 0x40) << c.what;
        bool digits = false;
        for (int x = panel.left(); x < panel.right() && !digits; ++x)
            digits = shown.pixelColor(x, panel.top() + panel.height() * 2 / 5).value() > 0xE0;
        EXPECT_TRUE(digits) << c.what;
        // Only notices mentioning the break timer are counted, so other notices from the overlay
        // do not count.
        EXPECT_EQ(dialogs.notices.filter("break timer").size(), c.notices) << c.what;
        overlay->OnCommand(ID_BREAK_TIMER); // the command again ends it
        EXPECT_FALSE(Window().IsRunning()) << c.what;
    }
    // Undo finds nothing to undo, so neither showing nor ending the window stored a step.
    EXPECT_FALSE(CUndoHistory::Undo(*overlay->CurrentPage())) << "a step was saved for undo";
}

TEST_F(BreakTimerWindowTest, KeysChangeTheTimeAndEscEndsIt) {
    overlay->OnCommand(ID_BREAK_TIMER);
    EXPECT_EQ(Window().Timer().Text(), "10:00");
    QTest::keyClick(&Window(), Qt::Key_Up);
    QTest::keyClick(&Window(), Qt::Key_Up);
    QTest::keyClick(&Window(), Qt::Key_Down);
    EXPECT_EQ(Window().Timer().Text(), "11:00");
    // An angle delta of (0, -120) is one notch back, which takes a minute off: 11:00 becomes
    // 10:00.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Window(), &wheel);
    EXPECT_EQ(Window().Timer().Text(), "10:00");
    QTest::keyClick(&Window(), Qt::Key_Escape);
    EXPECT_FALSE(Window().IsRunning());
    // A new break starts again from ten minutes.
    overlay->OnCommand(ID_BREAK_TIMER);
    EXPECT_EQ(Window().Timer().Text(), "10:00");
}

TEST_F(BreakTimerWindowTest, ChimesOnceAtZeroAndStaysUntilEnded) {
    overlay->OnCommand(ID_BREAK_TIMER);
    nowMs += 10 * kMinute - 1;
    // OnTick is called directly rather than waiting for a real timer, so each step sees exactly
    // the clock the test set.
    Window().OnTick();
    EXPECT_EQ(chime->plays, 0);
    // The last millisecond reaches zero. The chime plays then, and not again 30 s later.
    nowMs += 1;
    Window().OnTick();
    EXPECT_EQ(chime->plays, 1);
    EXPECT_EQ(Window().Timer().Text(), "0:00");
    nowMs += 30'000;
    Window().OnTick();
    EXPECT_EQ(chime->plays, 1);
    EXPECT_TRUE(Window().IsRunning());
    QTest::keyClick(&Window(), Qt::Key_Escape);
    EXPECT_FALSE(Window().IsRunning());
}

TEST_F(BreakTimerWindowTest, WithoutAChimeTheEndIsSilent) {
    // With no chime set, reaching zero must neither fail nor raise a warning.
    overlay->SetChime(nullptr);
    overlay->OnCommand(ID_BREAK_TIMER);
    nowMs += 10 * kMinute;
    Window().OnTick();
    EXPECT_EQ(Window().Timer().Text(), "0:00");
    EXPECT_TRUE(dialogs.warnings.isEmpty());
}

TEST_F(BreakTimerWindowTest, FollowsACompositorThatStopsAndStartsWhileItCounts) {
    overlay->OnCommand(ID_BREAK_TIMER);
    EXPECT_EQ(Shown().pixel(20, 20), qRgba(0, 0, 0, 153));
    // Without alpha the dim would be a black sheet.
    server.SetCompositing(false);
    EXPECT_EQ(Shown().pixel(20, 20), qRgb(255, 255, 255));
    EXPECT_EQ(dialogs.notices.filter("break timer").size(), 1);
    server.SetCompositing(true);
    EXPECT_EQ(Shown().pixel(20, 20), qRgba(0, 0, 0, 153));
    EXPECT_TRUE(Window().IsRunning());
}
