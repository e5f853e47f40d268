// Drawings that outlive the program: killed, it brings them back at the next start when the
// user presses Enter at its question; ended by the desktop session, it leaves nothing behind.
#include "E2eSession.h"

#include <QFile>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {
constexpr QRgb kPenRed = 0xFFFF0000;
// The program writes what changed at most five seconds later.
constexpr int kKeptWithinMs = 5000 + 1500;

class KeptDrawingsE2e : public CRavlinTest {
protected:
    KeptDrawingsE2e() : CRavlinTest(QRect(100, 100, 1000, 600)) {}
    static bool IsRed(QRgb p) { return ColourNear(p, kPenRed, 2); }
    static bool IsWitness(QRgb p) { return ColourNear(p, CWitnessWindow::kColour, 2); }
    // Page k (0-2) has its line at y = 200 + 100 k; waits until that page is the one shown.
    static bool ShowsPage(int k) {
        for (int other = 0; other < 3; ++other)
            if (!ScreenShows({450, 200 + 100 * other}, other == k ? IsRed : IsWitness))
                return false;
        return true;
    }
    // The part of the screen the lines are in, clear of the toolbar.
    static QImage Lines() { return g_session->Screenshot().copy(QRect(150, 150, 600, 300)); }
    static void WaitUntilKept() {
        QThread::msleep(kKeptWithinMs);
        ASSERT_TRUE(QFile::exists(CRavlinUnderTest::KeptDrawingsPath()));
    }
    // The question of a run that did not end properly, answered with the keyboard.
    static bool AnswerTheQuestionWithEnter() {
        if (WaitForExitQuestion(10000).isEmpty())
            return false;
        Xdotool({"key", "Return"});
        return WaitFor([] { return WaitForExitQuestion(0).isEmpty(); }, 5000);
    }
};

TEST_F(KeptDrawingsE2e, KilledItBringsEveryPageBackPixelForPixelWithEnter) {
    ASSERT_TRUE(ChangesPointerShape({450, 200}, [] { Xdotool({"key", "alt+shift+p"}); }));
    for (int k = 0; k < 3; ++k) {
        if (k > 0)
            Xdotool({"key", "n"});
        Drag({200, 200 + 100 * k}, {700, 200 + 100 * k}, 9);
        ASSERT_TRUE(ShowsPage(k)) << "page " << k + 1;
    }
    QImage before[3];
    before[2] = Lines();
    Xdotool({"key", "Left"});
    ASSERT_TRUE(ShowsPage(1));
    before[1] = Lines();
    Xdotool({"key", "Left"});
    ASSERT_TRUE(ShowsPage(0));
    before[0] = Lines();
    Xdotool({"key", "Right"}); // the second page is the one shown when it dies
    ASSERT_TRUE(ShowsPage(1));
    WaitUntilKept();

    ravlin.Signal(SIGKILL);
    ASSERT_TRUE(ravlin.WaitForExit());
    ASSERT_TRUE(ravlin.Start({}, CRavlinUnderTest::ELastRun::Kept));
    ASSERT_NE(ravlin.WaitForOverlay(), 0ul) << ravlin.Output().toStdString();
    ASSERT_TRUE(AnswerTheQuestionWithEnter()) << ravlin.Output().toStdString();

    ASSERT_TRUE(ShowsPage(1)) << "the page shown when it died";
    EXPECT_EQ(Lines(), before[1]);
    // Nothing was clicked since the start, so the pages are turned from the command line.
    ASSERT_TRUE(ravlin.RunCommand("previous-page"));
    ASSERT_TRUE(ShowsPage(0));
    EXPECT_EQ(Lines(), before[0]);
    ASSERT_TRUE(ravlin.RunCommand("next-page"));
    ASSERT_TRUE(ravlin.RunCommand("next-page"));
    ASSERT_TRUE(ShowsPage(2));
    EXPECT_EQ(Lines(), before[2]);
}

TEST_F(KeptDrawingsE2e, EndedWithTheSessionItLeavesNoQuestionAndNoInk) {
    ASSERT_TRUE(ChangesPointerShape({450, 200}, [] { Xdotool({"key", "alt+shift+p"}); }));
    Drag({200, 200}, {700, 200}, 9);
    ASSERT_TRUE(ScreenShows({450, 200}, IsRed));
    WaitUntilKept();

    ravlin.Signal(SIGTERM);
    ASSERT_TRUE(ravlin.WaitForExit());
    EXPECT_EQ(ravlin.ExitCode(), 0);
    EXPECT_FALSE(QFile::exists(CRavlinUnderTest::KeptDrawingsPath()));

    ASSERT_TRUE(ravlin.Start({}, CRavlinUnderTest::ELastRun::Kept));
    ASSERT_NE(ravlin.WaitForOverlay(), 0ul) << ravlin.Output().toStdString();
    EXPECT_TRUE(WaitForExitQuestion(3000).isEmpty()) << "no question";
    EXPECT_TRUE(ScreenShows({450, 200}, IsWitness)) << "no old ink";
}

TEST_F(KeptDrawingsE2e, AnUnreadableFileIsSetAsideWithAMessageAndTheProgramGoesOn) {
    // Pixels and files only: the window manager and the scale add nothing here.
    if (g_session->Mode() != CVirtualSession::EMode::Compositor || ProgramScale() != 1)
        GTEST_SKIP() << "runs in the compositor session at scale 1";
    ravlin.Signal(SIGKILL);
    ASSERT_TRUE(ravlin.WaitForExit());
    QFile cut(CRavlinUnderTest::KeptDrawingsPath());
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write("RavlinPg and then nothing");
    cut.close();

    ASSERT_TRUE(ravlin.Start({}, CRavlinUnderTest::ELastRun::Kept));
    ASSERT_NE(ravlin.WaitForOverlay(), 0ul) << ravlin.Output().toStdString();
    const QRect message = WaitForExitQuestion(10000);
    ASSERT_FALSE(message.isEmpty()) << "no message about the file";
    Xdotool({"key", "Return"});
    ASSERT_TRUE(WaitFor([] { return WaitForExitQuestion(0).isEmpty(); }, 5000));
    EXPECT_FALSE(QFile::exists(CRavlinUnderTest::KeptDrawingsPath()));
    EXPECT_TRUE(QFile::exists(CRavlinUnderTest::KeptDrawingsPath() + ".unreadable"));
    ASSERT_TRUE(ChangesPointerShape({450, 200}, [] { Xdotool({"key", "alt+shift+p"}); }));
    Drag({200, 200}, {700, 200}, 9);
    EXPECT_TRUE(ScreenShows({450, 200}, IsRed)) << "it draws on";
}
} // namespace
