// "Save Pages...": the PDF read back with poppler's tools — one PDF page per page in order, each
// of the display's aspect with the picture at its device pixels over the background shown now —
// and a clear warning, with nothing written, when the folder cannot be written.
#include "CPagesPdfSaver.h"
#include "OverlayFixture.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << qPrintable(program);
    EXPECT_EQ(process.exitCode(), 0) << qPrintable(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct CPdfInfo {
    int pages = 0;
    QSizeF pointSize;
};
CPdfInfo PdfInfo(const QString& path) {
    const QString text = Run("pdfinfo", {path});
    CPdfInfo info;
    info.pages = QRegularExpression(R"(Pages:\s+(\d+))").match(text).captured(1).toInt();
    const auto size = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)").match(text);
    info.pointSize = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return info;
}

// PDF page `page` (from 1) as the picture it holds, at `dpi`.
QImage Rendered(const QString& path, int page, int dpi) {
    const QString stem = path + "-page";
    Run("pdftoppm", {"-r", QString::number(dpi), "-f", QString::number(page), "-l",
                     QString::number(page), "-singlefile", "-png", path, stem});
    return QImage(stem + ".png");
}

// Pages of `size` at `ratio`, page i with a square of colour i at (10, 10), all but the first
// put away packed as the overlay keeps them.
CPagesPdfSaver::Pages MakePages(QSize size, qreal ratio, const std::vector<QColor>& colours) {
    CPagesPdfSaver::Pages pages;
    for (const QColor& colour : colours) {
        auto page = std::make_unique<_PageContext>(size, ratio);
        QPainter painter(&page->bitmap);
        painter.fillRect(QRect(10, 10, 30, 30), colour);
        painter.end();
        if (!pages.empty())
            page->Pack();
        pages.push_back(std::move(page));
    }
    return pages;
}

TEST(PagesPdf, EveryPageInOrderOnAPageOfTheDisplaysAspectOverTheBackground) {
    const struct {
        const char* what;
        QSize logical;
        qreal ratio;
        std::vector<QColor> colours;
        ARGB background;
        QSizeF points;
    } cases[] = {
        {"one 1080p page on white", QSize(1920, 1080), 1.0, {Qt::red}, 0xFFFFFFFF, {1920, 1080}},
        {"three pages at ratio 2 on a blackboard",
         QSize(200, 150),
         2.0,
         {Qt::red, Qt::green, Qt::blue},
         0xFF000000,
         {200, 150}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.path() + "/pages.pdf";
        const auto pages = MakePages(c.logical, c.ratio, c.colours);
        QString reason;
        ASSERT_TRUE(CPagesPdfSaver::Write(pages, c.background, path, &reason))
            << qPrintable(reason);
        const CPdfInfo info = PdfInfo(path);
        EXPECT_EQ(info.pages, static_cast<int>(c.colours.size()));
        EXPECT_NEAR(info.pointSize.width(), c.points.width(), 0.5);
        EXPECT_NEAR(info.pointSize.height(), c.points.height(), 0.5);
        for (size_t i = 0; i < c.colours.size(); ++i) {
            // At the device pixels' own resolution: one device pixel per rendered pixel.
            const QImage shown = Rendered(path, static_cast<int>(i) + 1, qRound(72 * c.ratio));
            ASSERT_EQ(shown.size(), c.logical * c.ratio);
            const QRgb ink = shown.pixel(QPoint(25, 25) * c.ratio);
            const QRgb ground = shown.pixel(QPoint(100, 100) * c.ratio);
            // Lossless: the very colours.
            EXPECT_EQ(ink, c.colours[i].rgb()) << i;
            EXPECT_EQ(ground, c.background) << i;
        }
    }
}

TEST(PagesPdf, AFolderThatCannotBeWrittenGetsAWarningAndNoFile) {
    QTemporaryDir dir;
    // A path below a regular file: the write fails even for root.
    QFile plain(dir.path() + "/plain");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString path = dir.path() + "/plain/pages.pdf";
    const auto pages = MakePages(QSize(100, 80), 1.0, {Qt::red});
    CFakeDialogs dialogs;
    dialogs.saveAnswer = path;
    CPagesPdfSaver(dialogs).Save(pages, 0xFFFFFFFF, nullptr, nullptr);
    ASSERT_EQ(dialogs.warnings.size(), 1);
    EXPECT_TRUE(dialogs.warnings[0].startsWith("Ravlin: The pages were not saved to " + path))
        << qPrintable(dialogs.warnings[0]);
    EXPECT_TRUE(dialogs.warnings[0].contains("Cannot write")) << qPrintable(dialogs.warnings[0]);
    EXPECT_FALSE(QFile::exists(path));
}

class SavePagesTest : public OverlayFixture {};

TEST_F(SavePagesTest, TheCommandWritesOnePdfPagePerPageInOrderOnTheBoardShown) {
    CreateOverlay();
    QTemporaryDir dir;
    // Three pages, the second one shown (the others packed away), on the blackboard.
    PaintOnPage(QRect(10, 10, 30, 30), Qt::red);
    overlay->OnCommand(ID_NEW_PAGE);
    PaintOnPage(QRect(10, 10, 30, 30), Qt::green);
    overlay->OnCommand(ID_NEW_PAGE);
    PaintOnPage(QRect(10, 10, 30, 30), Qt::blue);
    overlay->OnCommand(ID_PREVIOUS_PAGE);
    overlay->OnCommand(ID_SCENE_BLACKBOARD);
    dialogs.saveAnswer = dir.path() + "/talk"; // the extension comes from the type
    ASSERT_TRUE(overlay->OnCommand(ID_SAVE_PAGES));
    EXPECT_TRUE(dialogs.warnings.isEmpty()) << qPrintable(dialogs.warnings.join('\n'));
    const QString path = dir.path() + "/talk.pdf";
    const CPdfInfo info = PdfInfo(path);
    EXPECT_EQ(info.pages, 3);
    // The page's shape, whatever part of the display the overlay covers.
    const QSize page = overlay->CurrentPage()->Size();
    EXPECT_NEAR(info.pointSize.width(), page.width(), 0.5);
    EXPECT_NEAR(info.pointSize.height(), page.height(), 0.5);
    const QColor expected[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        const QImage shown = Rendered(path, i + 1, 18); // a quarter of the size is enough
        EXPECT_NEAR(qRed(shown.pixel(6, 6)), expected[i].red(), 12) << i;
        EXPECT_NEAR(qGreen(shown.pixel(6, 6)), expected[i].green(), 12) << i;
        // The blackboard, as the screen shows it: a blank page is white at alpha 1.
        EXPECT_LE(qRed(shown.pixel(200, 200)), 1) << "the blackboard";
    }
    EXPECT_EQ(overlay->currentPage, 1u) << "the page shown stays shown";
}
} // namespace
