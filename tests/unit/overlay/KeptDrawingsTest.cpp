// The drawings kept on disk: what is written comes back exactly, a write that cannot be made
// leaves the set before as it was, and a damaged or foreign file is refused with a reason.
#include "CBitmap.h"
#include "CDrawingKeeper.h"
#include "CDrawingsRecovery.h"
#include "CKeptDrawings.h"
#include "OverlayFixture.h"
#include "recording/CSmallDisk.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The line runs in logical coordinates, from (10, 10) to (width / ratio - 20, height / ratio / 2);
// for 640 x 400 at ratio 2 that is (10, 10) to (300, 100), over a background of alpha 1.
QImage Page(QSize size, qreal ratio, QColor ink) {
    QImage image = CBitmap::CreateBitmap(size.width(), size.height());
    image.fill(0x01FFFFFF);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 6));
    painter.drawLine(QPointF(10, 10),
                     QPointF(size.width() / ratio - 20, size.height() / ratio / 2));
    return image;
}

// A 320 x 200 display at ratio 2 gives 640 x 400 pages; the third ink is part transparent (alpha
// 0x8F) so blending is checked as well, and page 1 of 0, 1, 2 is the one shown.
KeptDrawings ThreePages() {
    KeptDrawings drawings;
    drawings.displaySize = QSize(320, 200);
    drawings.ratio = 2.0;
    drawings.desktopScene = false;
    drawings.boardColour = 0xFF000000;
    drawings.backgroundColour = 0xFF000000;
    drawings.currentPage = 1;
    for (QColor ink : {QColor(Qt::red), QColor(Qt::green), QColor(0, 0, 255, 0x8F)})
        drawings.pages.push_back(CPackedImage::Pack(Page(QSize(640, 400), 2.0, ink)));
    return drawings;
}

// The bytes with their checksum made again, as a forger would: the checks behind it must
// still hold.
QByteArray Resealed(QByteArray bytes) {
    // The last 32 bytes are taken to be a SHA-256 of all the bytes before them.
    bytes.chop(32);
    return bytes + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// Overwrites one 32-bit word in place (QDataStream writes big-endian by default) and appends 32
// placeholder bytes so that Resealed drops them and computes a checksum over the edited bytes.
QByteArray WithWordAt(QByteArray bytes, int offset, quint32 word) {
    bytes.chop(32);
    QDataStream out(&bytes, QIODevice::ReadWrite);
    out.device()->seek(offset);
    out << word;
    return Resealed(bytes + QByteArray(32, '\0'));
}

} // namespace

TEST(KeptDrawings, WhatIsWrittenComesBackPixelForPixel) {
    QTemporaryDir dir;
    // The folder deeper does not exist yet, so Write has to create the folders on the path.
    const QString path = dir.path() + "/deeper/drawings.pages";
    const KeptDrawings kept = ThreePages();
    QString why;
    ASSERT_TRUE(CKeptDrawingsFile::Write(path, kept, &why)) << why.toStdString();
    const auto back = CKeptDrawingsFile::Read(path, &why);
    ASSERT_TRUE(back) << why.toStdString();
    EXPECT_EQ(back->displaySize, kept.displaySize);
    EXPECT_EQ(back->ratio, 2.0);
    EXPECT_FALSE(back->desktopScene);
    EXPECT_EQ(back->boardColour, 0xFF000000u);
    EXPECT_EQ(back->backgroundColour, 0xFF000000u);
    EXPECT_EQ(back->currentPage, 1u);
    ASSERT_EQ(back->pages.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(back->pages[i].Unpack(), kept.pages[i].Unpack()) << "page " << i;
    // At rest the file costs about what the packed pages do.
    size_t packed = 0;
    for (const CPackedImage& page : kept.pages)
        packed += page.Bytes();
    // The whole file, header and checksum included, may be no larger than the packed pages added
    // up.
    EXPECT_LE(QFile(path).size(), qint64(packed));
}

TEST(KeptDrawings, AWriteCutShortByAFullDiskLeavesTheSetBefore) {
    // A small mounted file system; the test skips where one cannot be made.
    CSmallDisk disk(4);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.WhyNot().toStdString();
    const QString path = disk.Path() + "/drawings.pages";
    KeptDrawings kept = ThreePages();
    ASSERT_TRUE(CKeptDrawingsFile::Write(path, kept, nullptr));
    const QByteArray before = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_TRUE(disk.Fill(4096));
    // A fourth page makes the new file larger than the old one, so the full disk cuts this write
    // short.
    kept.pages.push_back(kept.pages.front());
    QString why;
    EXPECT_FALSE(CKeptDrawingsFile::Write(path, kept, &why));
    EXPECT_FALSE(why.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_TRUE(CKeptDrawingsFile::Read(path, nullptr)) << "the set before still reads";
    // Only the kept file may match drawings*, so any temporary file the failed write used must be
    // gone.
    EXPECT_EQ(QDir(disk.Path()).entryList({"drawings*"}, QDir::Files),
              QStringList{"drawings.pages"})
        << "no half-written file is left beside it";
}

TEST(KeptDrawings, ADamagedOrForeignFileIsRefusedWithAReason) {
    const QByteArray good = CKeptDrawingsFile::ToBytes(ThreePages());
    ASSERT_TRUE(CKeptDrawingsFile::FromBytes(good, nullptr));
    KeptDrawings smallPage = ThreePages();
    smallPage.pages[2] = CPackedImage::Pack(Page(QSize(320, 200), 1.0, Qt::red));
    QByteArray flipped = good;
    // A single changed bit with no resealing must be caught by the checksum.
    flipped[100] = char(flipped[100] ^ 0x10);
    QByteArray longer = good;
    longer.chop(32);
    longer += QByteArray(4, '\0');
    // Four zero bytes go in before the checksum and the checksum is made again, so only the check
    // for trailing bytes can refuse it.
    longer = Resealed(longer + QByteArray(32, '\0'));
    // Magic (8), then version, width, height (4 each), ratio (8), scene (1), board,
    // background, current page, page count (4 each).
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"a picture", QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(64, 'x')},
        {"cut short", good.left(good.size() / 2)},
        {"one bit changed", flipped},
        {"another version", WithWordAt(good, 8, 2)},
        {"a width of 0", WithWordAt(good, 12, 0)},
        {"no pages", WithWordAt(good, 41, 0)},
        {"the page shown past the last", WithWordAt(good, 37, 3)},
        {"more pages than it holds", WithWordAt(good, 41, 4)},
        {"a page of another size", CKeptDrawingsFile::ToBytes(smallPage)},
        {"bytes after the last page", longer},
    };
    // Each resealed case has a valid checksum, so what refuses it is the check of the header and
    // pages behind the checksum, and each refusal must give a reason.
    for (const auto& c : cases) {
        QString why;
        EXPECT_FALSE(CKeptDrawingsFile::FromBytes(c.bytes, &why)) << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
    }
    QString why;
    EXPECT_FALSE(CKeptDrawingsFile::Read("/nonexistent/drawings.pages", &why));
    EXPECT_FALSE(why.isEmpty());
}

namespace {

class KeptDrawingsOverlay : public OverlayFixture {
protected:
    void SetUp() override { CreateOverlay(); }
    // Draws a short pen stroke from `from` to `to` through the overlay.
    void Stroke(QPoint from, QPoint to) {
        overlay->OnLButtonDown(from);
        overlay->OnMouseMove((from + to) / 2);
        overlay->OnMouseMove(to);
        overlay->OnLButtonUp(to);
    }
    // Packed pages are unpacked and live bitmaps copied, so the pictures compare by pixels;
    // reading them must not change the page shown.
    std::vector<QImage> Pages() {
        std::vector<QImage> pictures;
        const size_t shown = overlay->currentPage;
        for (size_t i = 0; i < overlay->pages.size(); ++i) {
            _PageContext& page = *overlay->pages[i];
            pictures.push_back(page.IsPacked() ? page.packed.Unpack() : page.bitmap.copy());
        }
        EXPECT_EQ(overlay->currentPage, shown);
        return pictures;
    }
};

} // namespace

TEST_F(KeptDrawingsOverlay, PagesKeptAndBroughtBackAreThePagesPixelForPixel) {
    overlay->OnCommand(ID_PEN);
    Stroke({100, 100}, {400, 300});
    overlay->OnCommand(ID_NEW_PAGE);
    Stroke({50, 500}, {900, 120});
    overlay->OnCommand(ID_NEW_PAGE);
    overlay->OnCommand(ID_SCENE_BLACKBOARD);
    Stroke({700, 700}, {720, 90});
    overlay->OnCommand(ID_PREVIOUS_PAGE);
    // Three pages, the last on the blackboard, with page 1 shown when the snapshot is taken.
    const std::vector<QImage> before = Pages();

    QTemporaryDir dir;
    const QString path = dir.path() + "/drawings.pages";
    CDrawingKeeper keeper(path, [this] { return overlay->KeptSnapshot(); });
    ASSERT_TRUE(keeper.WriteNow()) << keeper.LastProblem().toStdString();

    // A new start: one empty page on the desktop, then the kept drawings.
    overlay.reset();
    CreateOverlay();
    QString why;
    auto kept = CKeptDrawingsFile::Read(path, &why);
    ASSERT_TRUE(kept) << why.toStdString();
    overlay->RestoreDrawings(std::move(*kept));
    EXPECT_EQ(overlay->currentPage, 1u);
    EXPECT_EQ(overlay->desktopScene, 0);
    EXPECT_EQ(overlay->boardColour, 0xFF000000u);
    EXPECT_EQ(Pages(), before);
}

TEST_F(KeptDrawingsOverlay, PagesDrawnOnAnotherDisplaySizeAreStretchedToThisOne) {
    KeptDrawings kept;
    kept.displaySize = QSize(960, 540);
    kept.pages.push_back(CPackedImage::Pack(Page(QSize(960, 540), 1.0, Qt::red)));
    overlay->RestoreDrawings(kept);
    ASSERT_EQ(overlay->pages.size(), 1u);
    // 960 x 540 onto 1920 x 1040 scales x by 2 and y by 1040 / 540, about 1.93, so (10, 10) lands
    // at (20, 19.3); (24, 21) lies inside the 6-pixel pen widened accordingly.
    const QSize overlaySize = overlay->Display().OverlayRect().size(); // 1920 x 1040
    EXPECT_EQ(overlay->CurrentPage()->bitmap.size(), overlaySize);
    EXPECT_EQ(overlay->desktopScene, 1);
    // The line from (10, 10) now starts at (20, 19), twice as wide and nearly twice as high.
    EXPECT_EQ(qRed(overlay->CurrentPage()->bitmap.pixel(24, 21)), 255);
}

TEST_F(KeptDrawingsOverlay, AChangeIsWrittenOnceTheDelayIsOverAndAChosenExitRemovesIt) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/drawings.pages";
    CDrawingKeeper keeper(path, [this] { return overlay->KeptSnapshot(); });
    keeper.SetDelay(50);
    overlay->SetPagesChangedHandler([&keeper] { keeper.Changed(); });
    overlay->OnCommand(ID_PEN);
    Stroke({100, 100}, {400, 300});
    // A change only schedules a write, which runs once the 50 ms delay has passed and events are
    // processed.
    EXPECT_FALSE(QFile::exists(path)) << "not at once";
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(path) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Seeing the file is not enough; WaitForWrite makes sure the write has finished before it is
    // read.
    keeper.WaitForWrite();
    ASSERT_TRUE(CKeptDrawingsFile::Read(path, nullptr));
    // Forget removes the file and must also stop any later change from writing it again.
    keeper.Forget();
    EXPECT_FALSE(QFile::exists(path));
    Stroke({100, 400}, {400, 500});
    // qWait runs the event loop for 200 ms, long past the 50 ms delay, so any write still
    // scheduled would have happened.
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(path)) << "nothing is written after the exit";
}

TEST_F(KeptDrawingsOverlay, AFolderThatCannotBeWrittenIsSaidOnce) {
    QTemporaryDir dir;
    // A plain file where the folder should be means the folder can never be created.
    QFile blocker(dir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CDrawingKeeper keeper(dir.path() + "/file/drawings.pages",
                          [this] { return overlay->KeptSnapshot(); });
    overlay->OnCommand(ID_PEN); // pages with nothing drawn are not written at all
    Stroke({100, 100}, {400, 300});
    QStringList said;
    QObject::connect(&keeper, &CDrawingKeeper::WriteFailed,
                     [&said](const QString& why) { said << why; });
    EXPECT_FALSE(keeper.WriteNow());
    EXPECT_FALSE(keeper.WriteNow());
    // Lets any queued WriteFailed emission arrive before the count; two failed writes in a row
    // must give one report, not two.
    QTest::qWait(50);
    ASSERT_EQ(said.size(), 1);
    EXPECT_FALSE(said[0].isEmpty());
}

namespace {

// What the last run left behind, and what the start makes of it.
enum class ELeft { Nothing, Drawings, BlankPages, Damaged, Foreign };

// The expected results for one start: whether a question is asked, a warning shown, the pages
// restored, the file left in place or moved to the set-aside path.
struct RecoveryCase {
    const char* name;
    ELeft left;
    bool answer; // to the question, when one is asked
    bool asks;
    bool warns;
    bool broughtBack;
    bool fileStays;
    bool setAside;
};

class DrawingsRecovery : public KeptDrawingsOverlay,
                         public ::testing::WithParamInterface<RecoveryCase> {
protected:
    QString Path() const { return dir.path() + "/drawings.pages"; }
    // Writes the state the last run left behind: nothing, three drawn pages, two blank pages, a
    // valid file cut to half its length, or a file that is not drawings at all.
    void Leave(ELeft left) {
        QFile file(Path());
        switch (left) {
        case ELeft::Nothing:
            return;
        case ELeft::Drawings:
            ASSERT_TRUE(CKeptDrawingsFile::Write(Path(), ThreePages(), nullptr));
            return;
        case ELeft::BlankPages: {
            KeptDrawings blank;
            blank.displaySize = QSize(320, 200);
            blank.pages.push_back(CPackedImage::Filled(QSize(320, 200), 1.0, 0));
            blank.pages.push_back(CPackedImage::Filled(QSize(320, 200), 1.0, 0));
            ASSERT_TRUE(CKeptDrawingsFile::Write(Path(), blank, nullptr));
            return;
        }
        case ELeft::Damaged: {
            ASSERT_TRUE(CKeptDrawingsFile::Write(Path(), ThreePages(), nullptr));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.resize(file.size() / 2); // a write cut short by something else than us
            return;
        }
        case ELeft::Foreign:
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4 not drawings at all");
            return;
        }
    }
    QTemporaryDir dir;
};

TEST_P(DrawingsRecovery, TheLastRunsFileIsOfferedBackOrRefused) {
    const RecoveryCase& c = GetParam();
    Leave(c.left);
    // The blank start is captured before the recovery runs so that every case not restored can be
    // compared with it.
    const std::vector<QImage> blankStart = Pages();
    dialogs.answers = {c.answer};
    CDrawingsRecovery recovery(*overlay, dialogs, Path());
    recovery.OfferLastRunAndKeep();

    EXPECT_EQ(dialogs.questions.size(), c.asks ? 1 : 0) << dialogs.questions.join('\n').toStdString();
    // The question names the page count of the kept set, three from ThreePages.
    if (c.asks) {
        EXPECT_TRUE(dialogs.questions[0].contains("(3 pages)"))
            << dialogs.questions[0].toStdString();
    }
    EXPECT_EQ(dialogs.warnings.size(), c.warns ? 1 : 0) << dialogs.warnings.join('\n').toStdString();
    if (c.broughtBack) {
        ASSERT_EQ(overlay->pages.size(), 3u);
        EXPECT_EQ(overlay->currentPage, 1u);
        // The green line drawn at 320 x 200 from (10, 10) to (300, 100), its middle stretched
        // onto 1920 x 1040 as on a display change.
        const QRgb middle = overlay->CurrentPage()->bitmap.pixel(930, 286);
        EXPECT_GT(qGreen(middle), 200) << std::hex << middle;
        EXPECT_LT(qRed(middle), 50);
    } else {
        EXPECT_EQ(Pages(), blankStart);
    }
    // The file stays only when it was brought back; a refused file moves to the set-aside path,
    // which the single warning has to name.
    EXPECT_EQ(QFile::exists(Path()), c.fileStays);
    EXPECT_EQ(QFile::exists(recovery.SetAsidePath()), c.setAside);
    if (c.setAside) {
        EXPECT_TRUE(dialogs.warnings[0].contains(recovery.SetAsidePath()));
    }
}

// Answering no removes the file; blank pages are removed with no question; damaged and foreign
// files are never asked about and always warned about.
INSTANTIATE_TEST_SUITE_P(
    Starts, DrawingsRecovery,
    ::testing::Values(
        RecoveryCase{"NothingLeft", ELeft::Nothing, true, false, false, false, false, false},
        RecoveryCase{"YesBringsThemBack", ELeft::Drawings, true, true, false, true, true, false},
        RecoveryCase{"NoRemovesThem", ELeft::Drawings, false, true, false, false, false, false},
        RecoveryCase{"BlankPagesAreNotWorthAQuestion", ELeft::BlankPages, true, false, false,
                     false, false, false},
        RecoveryCase{"ACutFileIsSetAside", ELeft::Damaged, true, false, true, false, false, true},
        RecoveryCase{"AForeignFileIsSetAside", ELeft::Foreign, true, false, true, false, false,
                     true}),
    [](const ::testing::TestParamInfo<RecoveryCase>& info) { return info.param.name; });

TEST_F(KeptDrawingsOverlay, OnlyDrawnPagesAreKeptAndAChosenExitLeavesNothing) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/drawings.pages";
    CDrawingsRecovery recovery(*overlay, dialogs, path);
    recovery.OfferLastRunAndKeep();
    ASSERT_TRUE(recovery.Keeper());
    // Waits for the keeper's write, then processes events so that anything it queued has run
    // before the file is checked.
    auto written = [&] {
        recovery.Keeper()->WaitForWrite();
        QCoreApplication::processEvents();
    };
    // A start with nothing drawn leaves no file behind, whatever is composed again.
    overlay->OnCommand(ID_NEW_PAGE);
    // A new blank page is a change, yet with nothing drawn no file is written.
    recovery.KeepNow();
    written();
    EXPECT_FALSE(QFile::exists(path));

    overlay->OnCommand(ID_PEN);
    Stroke({100, 100}, {400, 300});
    recovery.KeepNow();
    written();
    ASSERT_TRUE(QFile::exists(path));
    // Cleared again: nothing left to lose, nothing kept.
    overlay->OnCommand(ID_CLEAR);
    recovery.KeepNow();
    written();
    EXPECT_FALSE(QFile::exists(path));

    Stroke({100, 100}, {400, 300});
    recovery.KeepNow();
    written();
    ASSERT_TRUE(QFile::exists(path));
    recovery.Forget();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(KeptDrawingsOverlay, AnExitWhileTheQuestionIsOpenKeepsTheLastRunsDrawings) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/drawings.pages";
    ASSERT_TRUE(CKeptDrawingsFile::Write(path, ThreePages(), nullptr));
    CDrawingsRecovery recovery(*overlay, dialogs, path);
    dialogs.answers = {false};
    // Forget runs while the question is open, before the answer no is acted on.
    dialogs.whileAsking = [&recovery] { recovery.Forget(); }; // SIGTERM as the session ends
    recovery.OfferLastRunAndKeep();
    // An exit during the question must neither remove the file as no would nor start a keeper.
    EXPECT_TRUE(QFile::exists(path)) << "the next start asks again";
    EXPECT_EQ(recovery.Keeper(), nullptr);
}

} // namespace

TEST_F(KeptDrawingsOverlay, AFolderMadeImmutableBetweenWritesKeepsTheSetBefore) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/kept";
    const QString path = folder + "/drawings.pages";
    CDrawingKeeper keeper(path, [this] { return overlay->KeptSnapshot(); });
    overlay->OnCommand(ID_PEN);
    Stroke({100, 100}, {400, 300});
    ASSERT_TRUE(keeper.WriteNow());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // Even root can neither make nor rename a file in an immutable folder.
    if (QProcess::execute("chattr", {"+i", folder}) != 0)
        GTEST_SKIP() << "this file system has no immutable folders";
    QStringList said;
    QObject::connect(&keeper, &CDrawingKeeper::WriteFailed,
                     [&said](const QString& why) { said << why; });
    Stroke({100, 400}, {400, 500});
    const bool wrote = keeper.WriteNow();
    // The flag is cleared straight after the attempt, before any expectation can abort the test,
    // so the folder can be written and removed again afterwards.
    QProcess::execute("chattr", {"-i", folder});
    EXPECT_FALSE(wrote);
    // Lets a queued WriteFailed emission arrive before the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(said.size(), 1);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "the set before is as it was";
    file.close();
    // Writable again: the next write takes the new stroke too.
    ASSERT_TRUE(keeper.WriteNow());
    const auto kept = CKeptDrawingsFile::Read(path, nullptr);
    ASSERT_TRUE(kept);
    // There is only one page here, so page 0 is the page shown, and it must now include the second
    // stroke too.
    EXPECT_EQ(kept->pages[0].Unpack(), overlay->CurrentPage()->bitmap);
}
