// The zoom in the real program: the screen's picture magnified about the pointer, drawing on
// it, and Esc putting the page back as it was.
#include "E2eSession.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {
constexpr QRgb kPenRed = 0xFFFF0000;

bool IsRed(QRgb p) {
    return ColourNear(p, kPenRed, 2);
}
bool IsWitness(QRgb p) {
    return ColourNear(p, CWitnessWindow::kColour, 2);
}

// A small coloured square (the witness window, 20 pixels on a side) on the empty desktop, with
// its centre at 450, 300.
class ZoomE2e : public CRavlinTest {
protected:
    ZoomE2e() : CRavlinTest(QRect(440, 290, 20, 20)) {}
    void SetUp() override {
        CRavlinTest::SetUp();
        const QImage shot = g_session->Screenshot();
        ASSERT_FALSE(shot.isNull());
        m_desktop = shot.pixel(600, 700);
    }
    // The desktop where nothing covers it.
    bool IsDesktop(QRgb p) const { return ColourNear(p, m_desktop, 2); }

    // The zoom command with the pointer at `pointer`, once the program says it has opened to
    // 2x.
    void Zoom(QPoint pointer) {
        Xdotool({"mousemove", QString::number(pointer.x()), QString::number(pointer.y())});
        const qsizetype before = ravlin.Log().count("Zoom at 2.00x");
        ASSERT_TRUE(ravlin.RunCommand("zoom"));
        ASSERT_TRUE(WaitFor([&] { return ravlin.Log().count("Zoom at 2.00x") > before; }, 10000))
            << ravlin.Log().toStdString();
    }

    QRgb m_desktop = 0;
};

TEST_F(ZoomE2e, ShowsTheSquareUnderThePointerMagnifiedUntilEsc) {
    const auto desktop = [this](QRgb p) { return IsDesktop(p); };
    ASSERT_TRUE(ScreenShows({445, 300}, IsWitness));
    ASSERT_TRUE(ScreenShows({466, 300}, desktop));
    Zoom({450, 300});
    // Twice as large about the pointer: 430 to 469 across, 280 to 319 down.
    QRgb seen = 0;
    for (const QPoint at : {QPoint(466, 300), QPoint(433, 300), QPoint(450, 283), QPoint(450, 316)})
        EXPECT_TRUE(ScreenShows(at, IsWitness, &seen))
            << at.x() << "," << at.y() << " " << ColourText(seen).toStdString();
    // (Under a window manager the frame magnified lies above and below the square.)
    for (const QPoint at : {QPoint(474, 300), QPoint(425, 300)})
        EXPECT_TRUE(ScreenShows(at, desktop, &seen))
            << at.x() << "," << at.y() << " " << ColourText(seen).toStdString();
    Xdotool({"key", "Escape"});
    EXPECT_TRUE(ScreenShows({466, 300}, desktop, &seen)) << ColourText(seen).toStdString();
    EXPECT_TRUE(ScreenShows({445, 300}, IsWitness, &seen)) << ColourText(seen).toStdString();
}

TEST_F(ZoomE2e, DrawingWhileZoomedThenEscLeavesThePageAsItWas) {
    const auto desktop = [this](QRgb p) { return IsDesktop(p); };
    ASSERT_TRUE(ChangesPointerShape({600, 200}, [] { Xdotool({"key", "alt+shift+p"}); }));
    Drag({200, 200}, {400, 200}, 8);
    ASSERT_TRUE(ScreenShows({300, 200}, IsRed));
    Zoom({700, 500});
    // The page's stroke is magnified off to the upper left; the pen draws on the picture.
    Drag({600, 600}, {800, 600}, 8);
    QRgb seen = 0;
    EXPECT_TRUE(ScreenShows({700, 600}, IsRed, &seen)) << ColourText(seen).toStdString();
    Xdotool({"key", "Escape"});
    // The page as it was: its stroke, and nothing where the zoomed ink went.
    EXPECT_TRUE(ScreenShows({700, 600}, desktop, &seen)) << ColourText(seen).toStdString();
    EXPECT_TRUE(ScreenShows({300, 200}, IsRed, &seen)) << ColourText(seen).toStdString();
    // Its undo holds only the stroke from before the zoom.
    Xdotool({"key", "ctrl+z"});
    EXPECT_TRUE(ScreenShows({300, 200}, desktop, &seen)) << ColourText(seen).toStdString();
    Xdotool({"key", "ctrl+z"});
    EXPECT_TRUE(ScreenShows({700, 600}, desktop, &seen)) << ColourText(seen).toStdString();
}
} // namespace
