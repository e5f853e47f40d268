// The spotlight and the magnifier with the real program over a coloured desktop, in pointer
// mode: they follow the real pointer while clicks go on to the window beneath.
#include "E2eSession.h"

#include <QThread>
#include <gtest/gtest.h>

namespace {
constexpr QRgb kRed = 0xFFDC2828;
constexpr QRgb kGreen = 0xFF28C83C;

class EffectsE2e : public CRavlinTest {
protected:
    EffectsE2e() : CRavlinTest(QRect(QPoint(0, 0), g_session->ScreenSize())) {}
    void TearDown() override {
        if (!g_session->IsCompositorRunning())
            g_session->StartCompositor();
    }
    static int S() { return ProgramScale(); }
    static void MoveTo(QPoint p) {
        Xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
    }
    static bool IsWitness(QRgb p) { return ColourNear(p, CWitnessWindow::kColour, 2); }
    // The witness under 60 % black.
    static bool IsDimmed(QRgb p) { return ColourNear(p, qRgb(16, 48, 80), 3); }
    // The bounding box of the pixels of `colour` in a screenshot, outside `except`.
    static QRect BoxOf(const QImage& shot, QRgb colour, const QRect& except) {
        QRect box;
        for (int y = 0; y < shot.height(); y += 1)
            for (int x = 0; x < shot.width(); ++x)
                if (!except.contains(x, y) && ColourNear(shot.pixel(x, y), colour, 3))
                    box |= QRect(x, y, 1, 1);
        return box;
    }
};

TEST_F(EffectsE2e, TheSpotlightDarkensTheCornerNotThePointersSurroundingsAndFollowsIt) {
    const QPoint pointer = QPoint(640, 400) * S();
    const QPoint corner = QPoint(20, 20) * S();
    MoveTo(pointer);
    ASSERT_TRUE(ravlin.RunCommand("spotlight"));
    QRgb seen = 0;
    EXPECT_TRUE(ScreenShows(corner, IsDimmed, &seen)) << ColourText(seen).toStdString();
    for (const QPoint d : {QPoint(0, 0), QPoint(100, 0), QPoint(0, -100), QPoint(-70, 70)})
        EXPECT_TRUE(ScreenShows(pointer + d * S(), IsWitness, &seen))
            << d.x() << "," << d.y() << " " << ColourText(seen).toStdString();
    EXPECT_TRUE(ScreenShows(pointer + QPoint(0, 200) * S(), IsDimmed, &seen))
        << "beyond the circle: " << ColourText(seen).toStdString();

    // The circle follows the pointer; clicks still reach the window beneath.
    const QPoint there = QPoint(200, 200) * S();
    MoveTo(there);
    EXPECT_TRUE(ScreenShows(there, IsWitness, &seen)) << ColourText(seen).toStdString();
    EXPECT_TRUE(ScreenShows(pointer, IsDimmed, &seen)) << ColourText(seen).toStdString();
    const int presses = witness.Presses();
    Xdotool({"click", "1"});
    EXPECT_TRUE(WaitFor([&] { return witness.Presses() == presses + 1; }, 5000));

    // Larger from the command line: a point just outside the circle comes into it.
    const QPoint rim = there + QPoint(0, 170) * S();
    EXPECT_TRUE(ScreenShows(rim, IsDimmed, &seen)) << ColourText(seen).toStdString();
    ASSERT_TRUE(ravlin.RunCommand("spotlight-larger"));
    ASSERT_TRUE(ravlin.RunCommand("spotlight-larger"));
    EXPECT_TRUE(ScreenShows(rim, IsWitness, &seen)) << ColourText(seen).toStdString();

    ASSERT_TRUE(ravlin.RunCommand("spotlight"));
    EXPECT_TRUE(ScreenShows(pointer, IsWitness, &seen)) << ColourText(seen).toStdString();
}

TEST_F(EffectsE2e, WithoutACompositorTheSpotlightStaysOffAndTheDesktopStaysVisible) {
    g_session->StopCompositor();
    const QPoint pointer = QPoint(640, 400) * S();
    const QPoint corner = QPoint(20, 20) * S();
    MoveTo(pointer);
    QRgb seen = 0;
    ASSERT_TRUE(ScreenShows(corner, IsWitness, &seen)) << ColourText(seen).toStdString();
    ASSERT_TRUE(ravlin.RunCommand("spotlight"));
    ASSERT_TRUE(ravlin.RunCommand("magnifier"));
    // Long enough for several display frames: nothing dims, nothing turns black.
    QThread::msleep(500);
    const QImage shot = g_session->Screenshot();
    ASSERT_FALSE(shot.isNull());
    for (const QPoint p : {corner, pointer, pointer + QPoint(200, 0) * S()})
        EXPECT_TRUE(IsWitness(shot.pixel(p))) << ColourText(shot.pixel(p)).toStdString();
    EXPECT_TRUE(ravlin.IsRunning());
}

TEST_F(EffectsE2e, TheMagnifierShowsASmallSquareTwiceAsLargeLive) {
    // A 20-pixel red square that turns green at a click.
    const QPoint centre = QPoint(400, 300) * S();
    const QRect squareRect(centre - QPoint(10, 10), QSize(20, 20));
    CWitnessWindow square(squareRect, kRed, kGreen);
    ASSERT_TRUE(square.IsShown());
    MoveTo(centre);
    ASSERT_TRUE(ravlin.RunCommand("magnifier"));

    // The area around the pointer: what the lens must keep clear of.
    const QRect area(centre - QPoint(75, 75) * S(), QSize(150, 150) * S());
    QRect lensSquare;
    EXPECT_TRUE(WaitFor(
        [&] {
            lensSquare = BoxOf(g_session->Screenshot(), kRed, area);
            return lensSquare.width() >= 38;
        },
        8000))
        << "no magnified square";
    // Twice as large, to the side of the area it magnifies.
    EXPECT_NEAR(lensSquare.width(), 40, 2);
    EXPECT_NEAR(lensSquare.height(), 40, 2);
    EXPECT_GT(lensSquare.left(), area.right());
    EXPECT_NEAR(lensSquare.center().y(), centre.y(), 4 * S());

    // The square changes (a click goes through the overlay to it): the lens shows it.
    Xdotool({"click", "1"});
    QRect green;
    EXPECT_TRUE(WaitFor(
        [&] {
            const QImage shot = g_session->Screenshot();
            green = BoxOf(shot, kGreen, area);
            return green.width() >= 38 && BoxOf(shot, kRed, area).isEmpty();
        },
        8000))
        << "the lens did not follow the square's change";
    EXPECT_NEAR(green.width(), 40, 2);

    // The pointer moves down: the lens comes with it, and the square, now above the pointer,
    // shows higher up in the lens.
    MoveTo(centre + QPoint(0, 30) * S());
    EXPECT_TRUE(WaitFor(
        [&] {
            const QRect moved =
                BoxOf(g_session->Screenshot(), kGreen, area.translated(0, 30 * S()));
            return moved.isValid() && moved.center().y() < green.center().y() - 20;
        },
        8000))
        << "the lens did not follow the pointer";

    ASSERT_TRUE(ravlin.RunCommand("magnifier"));
    EXPECT_TRUE(WaitFor([&] { return BoxOf(g_session->Screenshot(), kGreen, area).isEmpty(); }))
        << "the lens stayed";
}
} // namespace
