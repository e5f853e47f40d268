// The shape of the ink without a compositor: exact while it is small, never less than the ink
// when a dense page makes it too large, and sent in requests the display server takes.
#include "CInkShape.h"
#include "CShapeRequests.h"
#include "OverlayFixture.h"

#include <QPainter>
#include <sys/resource.h>

namespace {
enum class EPattern { Columns, Rows, Checks, Dots };

// One-pixel stripes of ink (columns, rows), a checkerboard, or a dot every 4 pixels.
void Paint(QImage& image, EPattern pattern) {
    // Each pixel is written straight into the scan line as a 32-bit value, so the image must be in
    // a 32-bit ARGB format; the three callers pass ARGB32_Premultiplied images.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            bool ink = false;
            switch (pattern) {
            case EPattern::Columns:
                ink = x % 2 == 0;
                break;
            case EPattern::Rows:
                ink = y % 2 == 0;
                break;
            case EPattern::Checks:
                ink = (x + y) % 2 == 0;
                break;
            case EPattern::Dots:
                ink = x % 4 == 0 && y % 4 == 0;
                break;
            }
            // The background keeps alpha 1 so that it differs from fully transparent while still
            // being counted as no ink against kMostTransparentBackgroundAlpha by the expectations
            // below.
            line[x] = ink ? 0xFFFF0000u : 0x01010101u; // red, or the alpha-1 background
        }
    }
}

// Builds the reference ink region pixel by pixel, independent of CInkShape, with the same alpha
// threshold the shape is meant to use; it is slow but fine for a 64 x 48 surface.
QRegion Ink(const QImage& image) {
    QRegion ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > CInkShape::kMostTransparentBackgroundAlpha)
                ink += QRect(x, y, 1, 1);
    return ink;
}

// On 64 x 48: 32 one-pixel columns repeat on every row, so QRegion merges them into a single band
// of 32 rectangles; 24 full-width rows give 24; a checkerboard has 64 * 48 / 2 = 1536 lone pixels,
// exact under a cap of 2000 but not under 100; dots every 4 pixels make 16 * 12 = 192 rectangles,
// also over 100.
TEST(InkShape, ExactUnderTheCapAndCoveringTheInkOverIt) {
    const struct {
        EPattern pattern;
        int mostRects;
        bool exact;
        int rects; // at most
    } cases[] = {
        {EPattern::Columns, 100, true, 32}, // rows alike make one band
        {EPattern::Rows, 100, true, 24},    {EPattern::Checks, 2000, true, 64 * 48 / 2},
        {EPattern::Checks, 100, false, 48}, {EPattern::Dots, 100, false, 12},
    };
    // Every case paints a fresh surface, so no ink from an earlier case can leak into the next.
    for (const auto& c : cases) {
        QImage surface(64, 48, QImage::Format_ARGB32_Premultiplied);
        Paint(surface, c.pattern);
        const QRegion shape = CInkShape::Of(surface, c.mostRects);
        const QRegion ink = Ink(surface);
        EXPECT_LE(shape.rectCount(), c.rects) << static_cast<int>(c.pattern) << " " << c.mostRects;
        // The shape must cover every inked pixel whether or not it is exact; the xor is empty only
        // when shape and ink are the same region.
        EXPECT_TRUE(ink.subtracted(shape).isEmpty()) << static_cast<int>(c.pattern);
        EXPECT_EQ(shape.xored(ink).isEmpty(), c.exact)
            << static_cast<int>(c.pattern) << " " << c.mostRects;
    }
}

TEST(ShapeRequests, EveryRectangleGoesOnceInOrderAndNoRequestIsLongerThanTheLimit) {
    // One request's smallest useful size: the header plus a single rectangle.
    const size_t one = CShapeRequests::kHeaderBytes + CShapeRequests::kRectBytes;
    const struct {
        int rects;
        size_t most;
        std::vector<int> counts;
    } cases[] = {
        {0, 65535 * 4, {0}}, // the empty shape still takes its request
        {5, one - 1, {}},    // not even the header and one rectangle: nothing can be sent
        {5, one, {1, 1, 1, 1, 1}},
        {4, one + 3 * CShapeRequests::kRectBytes, {4}},
        {5, one + 3 * CShapeRequests::kRectBytes, {4, 1}},
        {100000, 65535 * 4, {32765, 32765, 32765, 1705}},
    };
    for (const auto& c : cases) {
        const size_t most = c.most;
        const std::vector<CShapeRequests::CBatch> batches = CShapeRequests::Split(c.rects, most);
        std::vector<int> counts;
        // next is the index the following batch must start at, which checks that batches are
        // contiguous, in order and never overlap.
        int next = 0;
        for (const CShapeRequests::CBatch& batch : batches) {
            counts.push_back(batch.count);
            EXPECT_EQ(batch.first, next) << c.rects << " in " << most;
            EXPECT_LE(batch.Bytes(), most) << c.rects << " in " << most;
            next += batch.count;
        }
        EXPECT_EQ(counts, c.counts) << c.rects << " in " << most;
    }
}

// ru_maxrss is the process's peak resident size, in kilobytes on Linux; it never falls, so a later
// reading minus an earlier one is growth of the peak only.
long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class InkShapeOverlayTest : public OverlayFixture {};

// 65535 * 4 bytes is the core X11 request length limit in four-byte units; the big-requests case
// raises that limit, and the 4096-byte case forces many small requests.
TEST_F(InkShapeOverlayTest, ADenseEightKPageGoesToTheServerInRequestsUnderItsLimit) {
    // 7680 x 4320 without a compositor, in pointer mode: the shape follows every redraw.
    server.compositing = false;
    CreateOverlay({{QRect(0, 0, 7680, 4320), QRect(0, 0, 7680, 4320), true, 1.0, "8k"}});
    overlay->UndoHistory().SetChecking(false); // its whole copy of the page is not measured
    const struct {
        const char* name;
        size_t mostRequestBytes;
        EPattern pattern;
    } cases[] = {
        {"columns, no big requests", 65535 * 4, EPattern::Columns},
        {"rows, no big requests", 65535 * 4, EPattern::Rows},
        {"checks, no big requests", 65535 * 4, EPattern::Checks},
        {"checks, big requests", 4194303 * 4, EPattern::Checks},
        {"columns, a server taking 4 KB a request", 4096, EPattern::Columns},
    };
    // Taken after the overlay and its 8K page exist, so the difference is what building and
    // sending shapes adds to the peak.
    const long before = PeakRssKb();
    for (const auto& c : cases) {
        server.mostRequestBytes = c.mostRequestBytes;
        // Paints directly into the page bitmap; DoRedraw is what sends the new shape to the fake
        // server.
        Paint(overlay->CurrentPage()->bitmap, c.pattern);
        overlay->DoRedraw();
        ASSERT_TRUE(server.shape.has_value()) << c.name;
        EXPECT_LE(server.shape->rectCount(), CInkShape::kMostRects) << c.name;
        ASSERT_FALSE(server.shapeRequestBytes.empty()) << c.name;
        for (size_t bytes : server.shapeRequestBytes)
            EXPECT_LE(bytes, c.mostRequestBytes) << c.name;
        // Never less than the ink: every inked pixel of a sample of rows lies in the shape.
        const QImage& page = overlay->CurrentPage()->bitmap;
        // Rows 0, 1, 2 and the last two catch both parities of the stripe and checker patterns at
        // the edges; 2161 samples the middle.
        for (int y : {0, 1, 2, 2161, 4318, 4319})
            for (int x = 0; x < page.width(); ++x)
                if (qAlpha(page.pixel(x, y)) > CInkShape::kMostTransparentBackgroundAlpha &&
                    !server.shape->contains(QPoint(x, y))) {
                    ADD_FAILURE() << c.name << ": ink at " << x << "," << y << " not shown";
                    // Stops at the first miss in a row so a broken shape gives one failure per
                    // row, not thousands.
                    break;
                }
        printf("%s: %d rectangles in %zu requests\n", c.name, server.shape->rectCount(),
               server.shapeRequestBytes.size());
    }
    const long peak = PeakRssKb();
    printf("peak RSS: %ld MB with the overlay's pictures, %ld MB more for the shapes\n",
           peak / 1024, (peak - before) / 1024);
    RecordProperty("PeakRssMb", static_cast<int>(peak / 1024));
    RecordProperty("ShapePeakRssMb", static_cast<int>((peak - before) / 1024));
}
} // namespace

namespace {
TEST_F(InkShapeOverlayTest, LaserInkFadingInPointerModeLeavesTheShapeAsItGoes) {
    server.compositing = false;
    CreateOverlay();
    std::uint32_t now = 1000;
    // A fixed clock makes the fade depend only on the value of now, not on wall time.
    overlay->SetClock([&now] { return now; });
    ASSERT_TRUE(overlay->OnCommand(ID_LASER));
    overlay->OnLButtonDown(QPoint(100, 200));
    overlay->OnMouseMove(QPoint(300, 200));
    overlay->OnTimer(CMainWindow::kStrokeTimerId);
    overlay->OnLButtonUp(QPoint(300, 200));
    overlay->OnTimer(CMainWindow::kStrokeTimerId);
    // Switching back to the mouse makes the overlay pass clicks through, which is where the ink
    // shape is used.
    ASSERT_TRUE(overlay->OnCommand(ID_MOUSE));
    ASSERT_TRUE(server.shape.has_value());
    EXPECT_TRUE(server.shape->contains(QPoint(200, 200))) << "the laser shows in pointer mode";
    // 1600 ms after the stroke the timer tick must have removed the faded laser from the shape
    // too, not only from the picture.
    now += 1600;
    overlay->OnTimer(CMainWindow::kStrokeTimerId);
    ASSERT_TRUE(server.shape.has_value());
    EXPECT_FALSE(server.shape->contains(QPoint(200, 200))) << "a black streak where it was";
}
} // namespace
