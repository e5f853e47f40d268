// Typed text, pages and screenshots with the real program.
#include "E2eSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
// Opaque pure red in ARGB, which IsRed matches with a tolerance of 2; the screenshot checks below
// use a looser 24.
constexpr QRgb kPenRed = 0xFFFF0000;

class DocumentE2e : public CRavlinTest {
protected:
    DocumentE2e() : CRavlinTest(QRect(100, 100, 1000, 600)) {}
    // These are the predicates for ScreenShows: red ink on the page, or the witness's own colour,
    // which shows that nothing is drawn at that point.
    static bool IsRed(QRgb p) { return ColourNear(p, kPenRed, 2); }
    static bool IsWitness(QRgb p) { return ColourNear(p, CWitnessWindow::kColour, 2); }
    // Blue text pixels in a box of the screen.
    int BlueIn(const QRect& box) {
        const QImage shot = g_session->Screenshot();
        int count = 0;
        // Both bounds are inclusive, since QRect's bottom() and right() are top+height-1 and
        // left+width-1; so a 200 by 50 box at scale 1 tests exactly 10000 pixels.
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QRgb p = shot.pixel(x, y);
                // A pixel counts only if blue is above 200 and red and green are each below 60;
                // the bool adds 0 or 1.
                count += qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60;
            }
        return count;
    }
    // The text bubble: the window of ours that is 475 wide.
    QRect Bubble(int timeoutMs = 5000) {
        QRect found;
        // The result of WaitFor is ignored; if no window matches in time, found stays empty, and
        // callers read an empty rectangle as no bubble.
        WaitFor(
            [&] {
                for (const QString& id : FindWindows("^ravlin$", true)) {
                    const QRect r = WindowGeometry(id);
                    // Geometry is in device pixels, so at scale 2 the bubble is 950 wide.
                    if (r.width() == 475 * ProgramScale()) {
                        found = r;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }
};

TEST_F(DocumentE2e, TypedTextIsCommittedWithReturnAndThrownAwayWithEscape) {
    // The two clicks fall in the lower and the upper half; at a height of 768 they are at y 576
    // and y 192.
    const int lower = g_session->ScreenSize().height() * 3 / 4;
    const int upper = g_session->ScreenSize().height() / 4;
    // The click waits until the program has taken the tool: sent at once, it would reach
    // whatever lies under the overlay while the program is still finishing its start.
    ASSERT_TRUE(ChangesPointerShape({300, lower}, [] { Xdotool({"key", "alt+shift+t"}); }));
    Xdotool({"mousemove", "300", QString::number(lower), "click", "1"});
    const QRect bubble = Bubble();
    ASSERT_FALSE(bubble.isEmpty()) << "no bubble";
    EXPECT_LT(bubble.bottom(), lower) << "in the lower half it opens above the line";
    Xdotool({"type", "--delay", "20", "Hello"});
    Xdotool({"key", "Return"});
    // The box starts 5 left of the click and is centred on the clicked line; at scale 1 it spans x
    // 295..494 and lower-25..lower+24.
    const QRect committed(295, lower - 25 * ProgramScale(), 200 * ProgramScale(),
                          50 * ProgramScale());
    EXPECT_TRUE(WaitFor([&] { return BlueIn(committed) > 50; }, 8000));
    // Return also closes the bubble, so the second click below opens a new one rather than landing
    // in this one.
    EXPECT_TRUE(WaitFor([&] { return Bubble(0).isEmpty(); }, 5000));

    Xdotool({"mousemove", "300", QString::number(upper), "click", "1"});
    const QRect below = Bubble();
    ASSERT_FALSE(below.isEmpty());
    EXPECT_GT(below.top(), upper) << "in the upper half it opens below the line";
    Xdotool({"type", "--delay", "20", "Gone"});
    Xdotool({"key", "Escape"});
    // The result is ignored: the blue check below does its own waiting.
    WaitFor([&] { return Bubble(0).isEmpty(); }, 5000);
    const QRect thrownAway(295, upper - 25 * ProgramScale(), 200 * ProgramScale(),
                           50 * ProgramScale());
    // None of the discarded text may show; checking for zero pixels leaves no tolerance.
    EXPECT_TRUE(WaitFor([&] { return BlueIn(thrownAway) == 0; }, 5000));
    EXPECT_GT(BlueIn(committed), 50) << "the committed text stays";
}

TEST_F(DocumentE2e, EachPageKeepsItsOwnInk) {
    ASSERT_TRUE(ChangesPointerShape({450, 200}, [] { Xdotool({"key", "alt+shift+p"}); }));
    Drag({200, 200}, {700, 200}, 9);
    ASSERT_TRUE(ScreenShows({450, 200}, IsRed));
    // N adds a page after the current one and shows it, so the stroke at y 200 must vanish.
    Xdotool({"key", "n"});
    EXPECT_TRUE(ScreenShows({450, 200}, IsWitness)) << "a new, empty page";
    Drag({200, 400}, {700, 400}, 9);
    ASSERT_TRUE(ScreenShows({450, 400}, IsRed));
    Xdotool({"key", "Left"});
    EXPECT_TRUE(ScreenShows({450, 200}, IsRed));
    EXPECT_TRUE(ScreenShows({450, 400}, IsWitness));
    Xdotool({"key", "Right"});
    EXPECT_TRUE(ScreenShows({450, 400}, IsRed));
    EXPECT_TRUE(ScreenShows({450, 200}, IsWitness));
    Xdotool({"key", "Delete"}); // clears the page shown
    EXPECT_TRUE(ScreenShows({450, 400}, IsWitness));
    // Delete cleared only page 2; page 1 keeps its stroke.
    Xdotool({"key", "Left"});
    EXPECT_TRUE(ScreenShows({450, 200}, IsRed));
}

TEST_F(DocumentE2e, CtrlZTakesTheLastStrokeAwayOnItsOwnPageAndCtrlYBringsItBack) {
    // Pixels only: the window manager and the scale add nothing here, so it runs once.
    if (g_session->Mode() != CVirtualSession::EMode::Compositor || ProgramScale() != 1)
        GTEST_SKIP() << "runs in the compositor session at scale 1";
    ASSERT_TRUE(ChangesPointerShape({450, 200}, [] { Xdotool({"key", "alt+shift+p"}); }));
    Drag({200, 200}, {700, 200}, 9);
    Drag({200, 300}, {700, 300}, 9);
    ASSERT_TRUE(ScreenShows({450, 300}, IsRed));
    Xdotool({"key", "ctrl+z"});
    EXPECT_TRUE(ScreenShows({450, 300}, IsWitness)) << "the last stroke is gone";
    EXPECT_TRUE(ScreenShows({450, 200}, IsRed)) << "the one before stays";
    Xdotool({"key", "ctrl+y"});
    EXPECT_TRUE(ScreenShows({450, 300}, IsRed)) << "redone";

    // Another page has its own steps; coming back, page 1's are still there.
    Xdotool({"key", "n"});
    Drag({200, 400}, {700, 400}, 9);
    ASSERT_TRUE(ScreenShows({450, 400}, IsRed));
    // Back on page 1, two undos take away both of its strokes, including the one redone above.
    Xdotool({"key", "Left"});
    Xdotool({"key", "ctrl+z"});
    Xdotool({"key", "ctrl+z"});
    EXPECT_TRUE(ScreenShows({450, 200}, IsWitness));
    // Ctrl+Shift+Z redoes as Ctrl+Y does: the stroke at y 200 was undone last, so it returns
    // first.
    Xdotool({"key", "ctrl+shift+z"});
    EXPECT_TRUE(ScreenShows({450, 200}, IsRed));
    Xdotool({"key", "Right"});
    EXPECT_TRUE(ScreenShows({450, 400}, IsRed)) << "page 2 untouched";
}

TEST_F(DocumentE2e, ScreenshotsInEveryFormatAndOfARegion) {
    ASSERT_TRUE(ChangesPointerShape({450, 300}, [] { Xdotool({"key", "alt+shift+p"}); }));
    Drag({200, 300}, {700, 300}, 9);
    ASSERT_TRUE(ScreenShows({450, 300}, IsRed));
    const QString folder = g_session->Home() + "/shots";
    QDir().mkpath(folder);
    // typed is what goes into the dialog, and file is the path expected on disk; a name typed
    // without an extension is expected to be saved as PNG.
    const struct {
        const char* typed;
        const char* file;
        const char* format; // as identify names it
    } cases[] = {
        {"a.bmp", "a.bmp", "BMP"}, {"b.jpg", "b.jpg", "JPEG"}, {"c.png", "c.png", "PNG"},
        {"d.gif", "d.gif", "GIF"}, {"e", "e.png", "PNG"},
    };
    for (const auto& c : cases) {
        Xdotool({"key", "alt+shift+s"});
        ASSERT_TRUE(SaveAs(folder + "/" + c.typed)) << c.typed;
        const QString path = folder + "/" + c.file;
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(path); }, 5000)) << c.file;
        const QString identified =
            QString::fromLatin1(g_session->Run("identify", {"-format", "%m %w %h", path}));
        // identify names Qt's bitmaps "BMP3".
        const QStringList words = identified.split(' ');
        // The "%m %w %h" format gives format, width and height separated by spaces.
        ASSERT_EQ(words.size(), 3) << identified.toStdString();
        EXPECT_TRUE(words[0].startsWith(c.format)) << c.file << " " << identified.toStdString();
        EXPECT_EQ(QSize(words[1].toInt(), words[2].toInt()), g_session->ScreenSize()) << c.file;
        const QImage saved(path);
        // The wider tolerance of 24 allows for JPEG's lossy compression.
        EXPECT_TRUE(ColourNear(saved.pixel(450, 300), kPenRed, 24))
            << c.file << " " << ColourText(saved.pixel(450, 300)).toStdString();
        EXPECT_TRUE(ColourNear(saved.pixel(450, 500), CWitnessWindow::kColour, 24)) << c.file;
    }

    // A region: exactly its size, without its frame.
    EXPECT_TRUE(ChangesPointerShape({400, 250}, [] { Xdotool({"key", "F9"}); }));
    // The drag runs from 400,250 to 520,330, giving the 120 by 80 region expected below; the short
    // sleeps let press, move and release arrive as separate events.
    Xdotool({"mousemove", "400", "250", "mousedown", "1", "sleep", "0.05", "mousemove", "520",
             "330", "sleep", "0.05", "mouseup", "1"});
    Xdotool({"key", "alt+shift+s"});
    ASSERT_TRUE(SaveAs(folder + "/region.png"));
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(folder + "/region.png"); }, 5000));
    const QImage region(folder + "/region.png");
    EXPECT_EQ(region.size(), QSize(120, 80));
    // Region pixel 50,50 is screen point 450,300, on the stroke; 0,0 is screen point 400,250, on
    // the bare witness.
    EXPECT_TRUE(ColourNear(region.pixel(50, 50), kPenRed, 2)) << "the line at y 300";
    EXPECT_TRUE(ColourNear(region.pixel(0, 0), CWitnessWindow::kColour, 2)) << "no frame";
}

TEST_F(DocumentE2e, TheLaserShowsAtOnceAndIsGoneTwoSecondsLaterWithThePageUnchanged) {
    ASSERT_TRUE(ChangesPointerShape({450, 300}, [] { Xdotool({"key", "alt+shift+p"}); }));
    // Key 9 chooses the laser; the drag waits until the pointer shape shows that the program has
    // it.
    ASSERT_TRUE(ChangesPointerShape({450, 300}, [] { Xdotool({"key", "9"}); }));
    Drag({200, 300}, {700, 300}, 9);
    QElapsedTimer sinceRelease;
    sinceRelease.start();
    // Laser red at nearly full strength, in a screenshot begun within a second of the release
    // (a screenshot of a large screen takes a good part of that on a loaded machine).
    const auto isLaser = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 110 && qBlue(p) < 110; };
    qint64 seenAtMs = -1;
    QRgb seen = 0;
    // The loop stops at the first screenshot showing the laser, or once a second has passed;
    // seenAtMs is when that screenshot was started, not when it finished.
    while (seenAtMs < 0 && sinceRelease.elapsed() < 1000) {
        const qint64 shotAtMs = sinceRelease.elapsed();
        const QImage shot = g_session->Screenshot();
        // A failed screenshot reads as 0, which isLaser rejects, so the loop tries again.
        seen = shot.isNull() ? 0 : shot.pixel(700, 300);
        if (isLaser(seen))
            seenAtMs = shotAtMs;
    }
    EXPECT_GE(seenAtMs, 0) << "not shown at once: " << ColourText(seen).toStdString();
    // This sleeps for what remains of two seconds after the release; max clamps the wait to 0 if
    // screenshots already took longer.
    QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, 2000 - sinceRelease.elapsed())));
    const QImage shot = g_session->Screenshot();
    ASSERT_FALSE(shot.isNull());
    // This samples 11 points along the laser's path, x 200 to 700 in steps of 50.
    for (int x = 200; x <= 700; x += 50)
        EXPECT_TRUE(IsWitness(shot.pixel(x, 300)))
            << x << " " << ColourText(shot.pixel(x, 300)).toStdString();
    // Nothing was written to the page: there is nothing to undo.
    Xdotool({"key", "ctrl+z"});
    EXPECT_TRUE(ScreenShows({450, 300}, IsWitness));
}

TEST_F(DocumentE2e, SavePagesWritesOnePdfPagePerPage) {
    ASSERT_TRUE(ChangesPointerShape({450, 300}, [] { Xdotool({"key", "alt+shift+p"}); }));
    Drag({200, 300}, {700, 300}, 9);
    ASSERT_TRUE(ScreenShows({450, 300}, IsRed));
    Xdotool({"key", "n"});
    Drag({200, 400}, {700, 400}, 9);
    ASSERT_TRUE(ScreenShows({450, 400}, IsRed));
    Xdotool({"key", "n"});
    // The empty third page must still become a PDF page, so 3 pages are expected.
    ASSERT_TRUE(ScreenShows({450, 400}, IsWitness)) << "a third, empty page";
    const QString path = g_session->Home() + "/talk.pdf";
    ASSERT_TRUE(ravlin.RunCommand("save-pages"));
    ASSERT_TRUE(SaveAs(path, QStringLiteral("Save Pages As")));
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(path); }, 10000));
    const QString info = QString::fromLatin1(g_session->Run("pdfinfo", {path}));
    // If pdfinfo prints no Pages line, captured(1) is empty and toInt gives 0, which fails the
    // check.
    EXPECT_EQ(QRegularExpression(R"(Pages:\s+(\d+))").match(info).captured(1).toInt(), 3)
        << info.toStdString();
    // A point per logical pixel of the display.
    const QSize logical = g_session->ScreenSize() / ProgramScale();
    const auto size = QRegularExpression(R"(Page size:\s+(\d+) x (\d+) pts)").match(info);
    EXPECT_EQ(QSize(size.captured(1).toInt(), size.captured(2).toInt()), logical)
        << info.toStdString();
}
} // namespace
