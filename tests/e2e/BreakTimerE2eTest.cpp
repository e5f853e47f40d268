// The break timer with the real program: its countdown over the desktop dimmed by 60 %, and Esc
// ending it.
#include "E2eSession.h"

#include <gtest/gtest.h>

namespace {

class BreakTimerE2e : public CRavlinTest {
protected:
    BreakTimerE2e() : CRavlinTest(QRect(100, 100, 1000, 600)) {}
    void TearDown() override {
        if (!g_session->IsCompositorRunning())
            g_session->StartCompositor();
    }
    static bool IsWitness(QRgb p) { return ColourNear(p, CWitnessWindow::kColour, 2); }
    // The witness seen through 60 % black: each channel at 40 % of its own.
    static bool IsDimmedWitness(QRgb p) {
        const QRgb w = CWitnessWindow::kColour;
        return ColourNear(p, qRgb(qRed(w) * 2 / 5, qGreen(w) * 2 / 5, qBlue(w) * 2 / 5), 3);
    }
};

TEST_F(BreakTimerE2e, CountsDownOverTheDimmedDesktopAndEscEndsIt) {
    // A corner of the witness, well away from the countdown in the middle of the screen.
    const QPoint corner(140, 140);
    ASSERT_TRUE(ScreenShows(corner, IsWitness));
    ASSERT_TRUE(ravlin.RunCommand("break-timer"));
    QRgb seen = 0;
    EXPECT_TRUE(ScreenShows(corner, IsDimmedWitness, &seen)) << ColourText(seen).toStdString();
    // The countdown's panel in the toolbar's graphite, with near-white digits, in the middle.
    const QImage shot = g_session->Screenshot();
    ASSERT_FALSE(shot.isNull());
    const QPoint middle(shot.width() / 2, shot.height() / 2);
    int graphite = 0;
    int digits = 0;
    for (int x = middle.x() - 150; x <= middle.x() + 150; ++x) {
        const QColor p = shot.pixelColor(x, middle.y() - 10);
        graphite += p.value() < 0x40 && qAbs(p.red() - p.blue()) < 16;
        digits += p.value() > 0xE0;
    }
    EXPECT_GT(graphite, 20);
    EXPECT_GT(digits, 10);
    Xdotool({"key", "Escape"});
    EXPECT_TRUE(ScreenShows(corner, IsWitness, &seen)) << ColourText(seen).toStdString();
    // The overlay beneath is as it was: still passing clicks through, with nothing drawn.
    EXPECT_TRUE(ScreenShows(QPoint(600, 400), IsWitness, &seen)) << ColourText(seen).toStdString();
}

TEST_F(BreakTimerE2e, WithoutACompositorItShowsOverAWhiteBoard) {
    const QPoint corner(140, 140);
    g_session->StopCompositor();
    ASSERT_TRUE(ScreenShows(corner, IsWitness));
    ASSERT_TRUE(ravlin.RunCommand("break-timer"));
    // Not a black sheet: the dimming needs a compositor, so the countdown has a white board.
    QRgb seen = 0;
    EXPECT_TRUE(ScreenShows(
        corner, [](QRgb p) { return ColourNear(p, 0xFFFFFFFF, 1); }, &seen))
        << ColourText(seen).toStdString();
    Xdotool({"key", "Escape"});
    EXPECT_TRUE(ScreenShows(corner, IsWitness, &seen)) << ColourText(seen).toStdString();
    EXPECT_TRUE(ravlin.IsRunning());
}

} // namespace
