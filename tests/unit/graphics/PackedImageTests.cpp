// Pictures packed into tiles and runs come back byte for byte, and ink on a page costs little.
#include "CBitmap.h"
#include "CPackedImage.h"

#include <QBuffer>
#include <QDataStream>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {
// Makes a bitmap with CBitmap::CreateBitmap and fills every pixel with the given 32-bit value as
// it stands, with no colour conversion. That is why the cost test premultiplies its empty colour
// before passing it.
QImage Blank(QSize size, QRgb value) {
    QImage image = CBitmap::CreateBitmap(size.width(), size.height());
    image.fill(value);
    return image;
}

// A few antialiased strokes and a translucent one, as a lightly used page holds.
void Scribble(QImage& image) {
    // Antialiasing gives the curve's edges partial alphas, so its runs break up the way real ink
    // does.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 0, 0), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path(QPointF(20, 30));
    // The control points are fractions of the image's size, so the same scribble crosses tiles on
    // any page from 513 x 257 to 3840 x 2160.
    path.cubicTo(QPointF(image.width() * 0.3, 5), QPointF(image.width() * 0.6, image.height()),
                 QPointF(image.width() - 10, image.height() / 2.0));
    painter.drawPath(path);
    // An alpha of 0x8F over the red curve adds translucent pixels and blended crossings.
    painter.setPen(QPen(QColor(255, 255, 0, 0x8F), 20));
    painter.drawLine(QPointF(10, image.height() - 20), QPointF(image.width() - 30, 40));
}

// Every pixel different from its neighbours: the worst case for runs.
QImage Noise(QSize size) {
    QImage image = CBitmap::CreateBitmap(size.width(), size.height());
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        // Each row is written as 32-bit words. This relies on the bitmap having four bytes per
        // pixel, as SameBytes also assumes.
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const quint32 a = random.bounded(256u);
            // Each colour channel is drawn from 0 to a, so no channel exceeds the alpha, as a
            // premultiplied pixel requires; with a = 0 the whole pixel is 0.
            line[x] = a << 24 | (random.bounded(a + 1)) << 16 | random.bounded(a + 1) << 8 |
                      random.bounded(a + 1);
        }
    }
    return image;
}

// Rows are compared over width * 4 bytes only, so padding past a row's last pixel cannot make two
// equal pictures differ. The device pixel ratio is not compared and is checked separately.
bool SameBytes(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y),
                        static_cast<size_t>(a.width()) * 4) != 0)
            return false;
    return true;
}

TEST(PackedImage, ComesBackByteForByte) {
    QImage mixedEmpty = Blank(QSize(600, 300), 0x00000000);
    {
        // The three empty values of a page side by side, across tile edges.
        QPainter painter(&mixedEmpty);
        // Source mode writes the near-transparent whites as given instead of blending them over
        // the zeros beneath.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(0, 0, 300, 300), QColor(255, 255, 255, 1));
        painter.fillRect(QRect(250, 100, 200, 100), QColor(255, 255, 255, 0));
    }
    QImage scribbled = Blank(QSize(1000, 700), 0x01010101);
    Scribble(scribbled);
    QImage hiDpi = Blank(QSize(513, 257), 0);
    Scribble(hiDpi);
    hiDpi.setDevicePixelRatio(2.0);
    const struct {
        const char* name;
        QImage image;
    } cases[] = {
        {"blank", Blank(QSize(1920, 1080), 0)},
        {"desktop background", Blank(QSize(300, 200), 0x01010101)},
        {"the three empty values", mixedEmpty},
        {"strokes", scribbled},
        {"noise", Noise(QSize(300, 270))},
        {"one pixel", Blank(QSize(1, 1), 0xFF0000FF)},
        {"odd size at ratio 2", hiDpi},
    };
    for (const auto& c : cases) {
        const CPackedImage packed = CPackedImage::Pack(c.image);
        const QImage back = packed.Unpack();
        EXPECT_TRUE(SameBytes(back, c.image)) << c.name;
        EXPECT_EQ(back.devicePixelRatio(), c.image.devicePixelRatio()) << c.name;
        // Into a used buffer of the right size, as a page change does.
        QImage reused = Noise(c.image.size());
        // The address is taken before the move. Equal addresses afterwards prove the pixels went
        // into the given buffer and not into a new one.
        const uchar* buffer = reused.constBits();
        const QImage again = packed.Unpack(std::move(reused));
        EXPECT_TRUE(SameBytes(again, c.image)) << c.name;
        EXPECT_EQ(again.constBits(), buffer) << c.name << ": the buffer was not reused";
    }
}

TEST(PackedImage, APartComesBackToItsPlaceAndNowhereElse) {
    QImage page = Noise(QSize(700, 600));
    // copy() takes a deep copy, because the page is cleared before the part is put back.
    const QImage original = page.copy();
    const QRect box(255, 130, 300, 400); // across tile edges
    const CPackedImage part = CPackedImage::Pack(page, box);
    EXPECT_EQ(part.Size(), box.size());
    // Clearing the page means anything written outside the box shows up as non-zero.
    page.fill(0);
    part.UnpackInto(page, box.topLeft());
    EXPECT_TRUE(SameBytes(page.copy(box), original.copy(box)));
    EXPECT_TRUE(SameBytes(page.copy(0, 0, 700, 130), Blank(QSize(700, 130), 0)));
    // A place where it does not fit is refused whole, not written half.
    const QImage before = page.copy();
    // At (500, 300) the 300 x 400 part would reach x = 800 and y = 700, past the 700 x 600 page.
    // So nothing may change.
    part.UnpackInto(page, QPoint(500, 300));
    EXPECT_TRUE(SameBytes(page, before));
}

TEST(PackedImage, ALightlyDrawnPageCostsUnderATenthOfItsPixels) {
    const struct {
        QSize size;
        QRgb empty;
    } cases[] = {{QSize(1920, 1080), 0}, {QSize(3840, 2160), 0x01FFFFFF}};
    for (const auto& c : cases) {
        QImage page = Blank(c.size, qPremultiply(c.empty));
        Scribble(page);
        // For 1920 x 1080 this is 8,294,400 bytes, so the packed page must stay under 829,440.
        const size_t raw = static_cast<size_t>(c.size.width()) * c.size.height() * 4;
        EXPECT_LT(CPackedImage::Pack(page).Bytes(), raw / 10) << c.size.width();
        // A page that is entirely empty must pack into less than 16 KiB, whatever its size.
        EXPECT_LT(CPackedImage::Pack(Blank(c.size, 0)).Bytes(), 16u * 1024) << c.size.width();
    }
}
QByteArray Written(const CPackedImage& packed) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    packed.Write(out);
    return bytes;
}

// Returns nullopt when the stream cannot be read, and fills `why` if it is given. It defaults to
// null for callers that do not need the reason.
std::optional<CPackedImage> ReadBack(const QByteArray& bytes, QString* why = nullptr) {
    QDataStream in(bytes);
    return CPackedImage::Read(in, why);
}

TEST(PackedImage, WrittenAndReadBackItIsTheSamePicture) {
    QImage scribbled = Blank(QSize(700, 300), 0x01FFFFFF);
    Scribble(scribbled);
    scribbled.setDevicePixelRatio(2.0);
    for (const QImage& image : {scribbled, Noise(QSize(257, 255)), Blank(QSize(1, 1), 0)}) {
        const CPackedImage packed = CPackedImage::Pack(image);
        QString why;
        const auto back = ReadBack(Written(packed), &why);
        ASSERT_TRUE(back) << why.toStdString();
        EXPECT_EQ(back->Size(), image.size());
        EXPECT_EQ(back->DevicePixelRatio(), image.devicePixelRatio());
        EXPECT_EQ(back->Unpack(), image);
    }
}

TEST(PackedImage, ADamagedStreamGivesNoPictureAndSaysWhy) {
    QImage image = Blank(QSize(300, 20), 0x01FFFFFF);
    Scribble(image);
    const QByteArray good = Written(CPackedImage::Pack(image));
    // Header: width, height, ratio, tile count (4 + 4 + 8 + 4 bytes); then per tile its colour,
    // its word count and the words.
    auto withWord = [&good](int offset, quint32 word) {
        QByteArray bytes = good;
        QDataStream out(&bytes, QIODevice::ReadWrite);
        out.device()->seek(offset);
        out << word;
        return bytes;
    };
    QByteArray huge;
    {
        QDataStream out(&huge, QIODevice::WriteOnly);
        // A header claiming 100000 x 10 pixels and 391 tiles, with no tile data after it.
        out << qint32(100000) << qint32(10) << 1.0 << quint32(391);
    }
    QByteArray nan;
    {
        QDataStream out(&nan, QIODevice::WriteOnly);
        // A sound header for one tile with colour 0 and no words, so only the NaN ratio is wrong.
        out << qint32(10) << qint32(10) << std::nan("") << quint32(1) << quint32(0) << quint32(0);
    }
    // The 20 header bytes plus the first tile's 4-byte colour put its word count at offset 24.
    const int firstTileWords = 20 + 4; // the first tile's word count
    // The first word of the first tile starts 4 bytes later, at 28.
    const int firstHeader = firstTileWords + 4;
    {
        QDataStream in(good);
        // Checks the word count is non-zero, so the damage cases below really land on runs.
        in.device()->seek(firstTileWords);
        quint32 words = 0;
        in >> words;
        ASSERT_GT(words, 0u) << "the first tile has ink, so it has runs to damage";
    }
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"cut in the header", good.left(10)},
        {"cut in a tile", good.left(good.size() - 7)},
        {"a size no display has", huge},
        {"a ratio that is no number", nan},
        {"too few tiles", withWord(16, 1)},
        {"more words than the tile has room for", withWord(firstTileWords, 0x7FFFFFFF)},
        {"a run longer than its row", withWord(firstHeader, 0x80000000u | 5000)},
        {"a literal of no pixels", withWord(firstHeader, 0)},
    };
    for (const auto& c : cases) {
        // A sentinel value: a Read that fails without writing a reason is caught, not just one
        // that leaves it empty.
        QString why = "unchanged";
        EXPECT_FALSE(ReadBack(c.bytes, &why)) << c.what;
        EXPECT_NE(why, "unchanged") << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
    }
}

} // namespace
