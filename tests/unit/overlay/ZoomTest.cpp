// The zoom: its mapping between the view and the picture, and the overlay showing the picture
// magnified, drawing on it and putting everything back when it ends.
#include "CZoomMapping.h"
#include "CZoomView.h"
#include "OverlayFixture.h"

#include <QCursor>
#include <QKeyEvent>
#include <cmath>

namespace {
constexpr qreal kNear = 1e-9;

void ExpectNear(const QPointF& actual, const QPointF& expected, const char* what) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6) << what;
}
} // namespace

TEST(ZoomMapping, PointerAndPictureBothWaysAtEachLevelAndEdge) {
    const QSizeF size(1920, 1080);
    struct Case {
        const char* what;
        qreal level;
        QPointF viewAt, pictureAt;
        QPointF offset; // where what is shown starts on the picture
    } cases[] = {
        {"1.25x, centre", 1.25, {960, 540}, {960, 540}, {192, 108}},
        {"2x, centre", 2.0, {960, 540}, {960, 540}, {480, 270}},
        {"4x, centre", 4.0, {960, 540}, {960, 540}, {720, 405}},
        {"2x, the pointer's own point", 2.0, {300, 200}, {300, 200}, {150, 100}},
        {"4x, top left corner", 4.0, {0, 0}, {0, 0}, {0, 0}},
        {"4x, bottom right corner", 4.0, {1920, 1080}, {1920, 1080}, {1440, 810}},
        // A picture point that cannot come under the pointer: what is shown stays on the picture.
        {"1.25x, beyond the right and bottom", 1.25, {0, 0}, {1900, 1000}, {384, 216}},
        {"2x, beyond the left and top", 2.0, {1900, 1000}, {10, 10}, {0, 0}},
        {"below 1x is 1x", 0.5, {100, 100}, {400, 300}, {0, 0}},
    };
    for (const Case& c : cases) {
        CZoomMapping mapping(size);
        mapping.ZoomAt(c.level, c.viewAt, c.pictureAt);
        ExpectNear(mapping.Offset(), c.offset, c.what);
        const QRectF shown = mapping.Shown();
        EXPECT_GE(shown.left(), -kNear) << c.what;
        EXPECT_GE(shown.top(), -kNear) << c.what;
        EXPECT_LE(shown.right(), size.width() + kNear) << c.what;
        EXPECT_LE(shown.bottom(), size.height() + kNear) << c.what;
        // Both ways, and the painter's transform agrees.
        for (const QPointF view : {QPointF(0, 0), c.viewAt, QPointF(1919, 1079), QPointF(7, 913)}) {
            const QPointF picture = mapping.ToPicture(view);
            ExpectNear(mapping.ToView(picture), view, c.what);
            ExpectNear(mapping.PictureToView().map(picture), view, c.what);
            ExpectNear(picture, c.offset + view / std::max<qreal>(c.level, 1.0), c.what);
        }
    }
}

TEST(ZoomMapping, SourcePixelsFollowThePicturesResolution) {
    CZoomMapping mapping(QSizeF(1920, 1080));
    mapping.ZoomAt(2.0, {960, 540}, {960, 540});
    // At a ratio of 2 the picture has twice the pixels on a side.
    EXPECT_EQ(mapping.SourcePixels(QRectF(0, 0, 100, 50), QSize(3840, 2160)),
              QRectF(960, 540, 100, 50));
    EXPECT_EQ(mapping.SourcePixels(QRectF(0, 0, 100, 50), QSize(1920, 1080)),
              QRectF(480, 270, 50, 25));
}

class ZoomTest : public OverlayFixture {
protected:
    static constexpr QRgb kGrey = 0xFF808080;
    static constexpr QRgb kSquare = 0xFF10C040;

    // One display of `ratio` whose screen is grey with a small green square centred at
    // `square` (logical pixels, 10 on a side).
    void CreateZoomableOverlay(qreal ratio = 1.0, QPoint square = {400, 300}) {
        const QRect rect(0, 0, 800, 600);
        server.screenPicture = QImage(rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        server.screenPicture.fill(kGrey);
        QPainter(&server.screenPicture)
            .fillRect(
                QRectF((square.x() - 5) * ratio, (square.y() - 5) * ratio, 10 * ratio, 10 * ratio),
                QColor::fromRgb(kSquare));
        CreateOverlay({{rect, rect, true, ratio, "primary"}});
        overlay->SetClock([this] { return nowMs; });
    }

    // The zoom command with the pointer at `pointer`, and its opening run to the end.
    void ZoomAt(QPoint pointer) {
        QCursor::setPos(pointer);
        ASSERT_TRUE(overlay->OnCommand(ID_ZOOM));
        ASSERT_TRUE(overlay->Zoom().IsActive());
        Settle();
    }
    void Settle() {
        nowMs += CZoomView::kAnimationMs;
        overlay->Zoom().View().Step(nowMs);
    }
    QRgb Shown(QPoint at) { return Unpremultiplied(overlay->Surface(), at * Ratio()); }
    qreal Ratio() const { return overlay->Surface().devicePixelRatio(); }
    void DragWithPen(QPoint from, QPoint to) {
        overlay->OnLButtonDown(from);
        overlay->OnMouseMove((from + to) / 2);
        overlay->OnMouseMove(to);
        overlay->OnTimer(CMainWindow::kStrokeTimerId);
        overlay->OnLButtonUp(to);
    }

    std::uint32_t nowMs = 1000;
};

TEST_F(ZoomTest, ShowsTheSquareUnderThePointerMagnifiedAtEachRatio) {
    for (const qreal ratio : {1.0, 2.0}) {
        // Without a compositor at a ratio of 2: the picture is opaque and needs none.
        server.compositing = ratio == 1.0;
        CreateZoomableOverlay(ratio, {400, 300});
        // Unzoomed, 12 pixels right of the square's centre is grey.
        ZoomAt({400, 300});
        EXPECT_DOUBLE_EQ(overlay->Zoom().View().Mapping().Level(), 2.0) << ratio;
        // Twice the size, still centred under the pointer: 20 pixels on a side.
        for (const QPoint at : {QPoint(400, 300), QPoint(391, 291), QPoint(408, 308)})
            EXPECT_EQ(Shown(at), kSquare) << ratio << " " << at.x() << "," << at.y();
        for (const QPoint at : {QPoint(412, 300), QPoint(400, 288), QPoint(300, 300)})
            EXPECT_EQ(Shown(at), kGrey) << ratio << " " << at.x() << "," << at.y();
        // The window takes the pointer and the keyboard while zoomed.
        EXPECT_FALSE(overlay->IsPointerMode()) << ratio;
    }
}

TEST_F(ZoomTest, OpensSmoothlyFromOneTimesAboutThePointer) {
    CreateZoomableOverlay();
    QCursor::setPos(QPoint(200, 150));
    ASSERT_TRUE(overlay->OnCommand(ID_ZOOM));
    const CZoomView& view = overlay->Zoom().View();
    EXPECT_DOUBLE_EQ(view.Mapping().Level(), 1.0);
    EXPECT_TRUE(view.IsMoving());
    double last = 1.0;
    for (int ms = 40; ms <= CZoomView::kAnimationMs; ms += 40) {
        overlay->Zoom().View().Step(nowMs + static_cast<std::uint32_t>(ms));
        EXPECT_GT(view.Mapping().Level(), last) << ms;
        last = view.Mapping().Level();
        // The picture's point under the pointer stays under it all the way.
        EXPECT_EQ(overlay->Zoom().ToPicture({200, 150}), QPoint(200, 150)) << ms;
    }
    EXPECT_DOUBLE_EQ(last, 2.0);
    EXPECT_FALSE(view.IsMoving());
}

TEST_F(ZoomTest, InkDrawnZoomedLandsUnderThePointerAndStaysOnThePicture) {
    CreateZoomableOverlay();
    overlay->OnCmdPen();
    ZoomAt({400, 300});
    DragWithPen({300, 200}, {500, 200});
    // Where the pen went on the screen, the view shows its ink; the picture has it where the
    // unzoomed screen had those points.
    EXPECT_EQ(Shown({400, 200}), overlay->Values().penColour);
    const QImage& ink = overlay->Zoom().View().InkPage()->bitmap;
    EXPECT_EQ(qAlpha(ink.pixel(QPoint(400, 250) * Ratio())), 255);
    // At 4x, about the pointer (last at 500, 200), the ink is still on the same point of the
    // picture, now twice as far from the pointer on the screen.
    overlay->Zoom().Wheel(480);
    Settle();
    EXPECT_DOUBLE_EQ(overlay->Zoom().View().Mapping().Level(), 4.0);
    EXPECT_EQ(overlay->Zoom().ToView(QPoint(400, 250)), QPoint(300, 200));
    EXPECT_EQ(Shown({300, 200}), overlay->Values().penColour);
    EXPECT_EQ(Shown({300, 240}), kGrey);
}

TEST_F(ZoomTest, EndingLeavesThePageAndItsUndoAsTheyWere) {
    struct Case {
        const char* what;
        std::function<void(CMainWindow&)> end;
    } cases[] = {
        {"Esc", [](CMainWindow& o) { o.OnKeyDown(Qt::Key_Escape, Qt::NoModifier); }},
        {"the command again", [](CMainWindow& o) { o.OnCommand(ID_ZOOM); }},
        {"pointer mode", [](CMainWindow& o) { o.OnCommand(ID_MOUSE); }},
        {"another page", [](CMainWindow& o) { o.OnCommand(ID_NEW_PAGE); }},
        {"a board", [](CMainWindow& o) { o.OnCommand(ID_SCENE_BLACKBOARD); }},
        {"Esc in the middle of a stroke",
         [](CMainWindow& o) {
             o.OnLButtonDown({100, 500});
             o.OnMouseMove({200, 500});
             o.OnKeyDown(Qt::Key_Escape, Qt::NoModifier);
             o.OnMouseMove({300, 500});
             o.OnTimer(CMainWindow::kStrokeTimerId);
             o.OnLButtonUp({300, 500});
         }},
    };
    for (const Case& c : cases) {
        CreateZoomableOverlay();
        overlay->OnCmdPen();
        DragWithPen({100, 100}, {200, 100}); // a stroke on the page before the zoom
        const QImage page = overlay->CurrentPage()->bitmap.copy();
        const size_t pageCount = overlay->pages.size();
        ZoomAt({400, 300});
        DragWithPen({300, 400}, {500, 400});
        overlay->OnCommand(ID_MARKER);
        DragWithPen({300, 450}, {500, 450});
        c.end(*overlay);
        EXPECT_FALSE(overlay->Zoom().IsActive()) << c.what;
        // The page the zoom began on is as it was: the zoom's ink never reached it.
        ASSERT_LT(pageCount - 1, overlay->pages.size()) << c.what;
        _PageContext& first = *overlay->pages[pageCount - 1];
        if (first.IsPacked())
            first.Unpack();
        EXPECT_EQ(first.bitmap, page) << c.what;
        // Its undo holds the stroke from before the zoom and nothing after it.
        ASSERT_TRUE(CUndoHistory::Undo(first)) << c.what;
        EXPECT_FALSE(CUndoHistory::Undo(first)) << c.what;
    }
}

TEST_F(ZoomTest, UndoRedoAndClearActOnTheZoomsInkWhileItShows) {
    CreateZoomableOverlay();
    overlay->OnCmdPen();
    DragWithPen({100, 100}, {200, 100});
    const QImage page = overlay->CurrentPage()->bitmap.copy();
    ZoomAt({400, 300});
    DragWithPen({300, 400}, {500, 400});
    ASSERT_EQ(Shown({400, 400}), overlay->Values().penColour);
    overlay->OnKeyDown(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Shown({400, 400}), kGrey);
    overlay->OnKeyDown(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Shown({400, 400}), overlay->Values().penColour);
    overlay->OnKeyDown(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(Shown({400, 400}), kGrey);
    EXPECT_TRUE(overlay->Zoom().IsActive());
    EXPECT_EQ(overlay->CurrentPage()->bitmap, page);
}

TEST_F(ZoomTest, LevelsStayBetweenTheLimits) {
    struct Case {
        const char* what;
        std::function<void(COverlayZoom&)> input;
        qreal level;
    } cases[] = {
        {"Up once", [](COverlayZoom& z) { z.Key(Qt::Key_Up, {}); }, std::pow(2.0, 1.25)},
        {"a notch down", [](COverlayZoom& z) { z.Wheel(-120); }, std::pow(2.0, 0.75)},
        {"Up four times",
         [](COverlayZoom& z) {
             for (int i = 0; i < 4; ++i)
                 z.Key(Qt::Key_Up, {});
         },
         4.0},
        {"ten notches up", [](COverlayZoom& z) { z.Wheel(1200); }, 4.0},
        {"Down ten times",
         [](COverlayZoom& z) {
             for (int i = 0; i < 10; ++i)
                 z.Key(Qt::Key_Down, {});
         },
         1.25},
        {"other keys are not the zoom's", [](COverlayZoom& z) { z.Key(Qt::Key_Left, {}); }, 2.0},
    };
    for (const Case& c : cases) {
        CreateZoomableOverlay();
        ZoomAt({400, 300});
        c.input(overlay->Zoom());
        Settle();
        EXPECT_NEAR(overlay->Zoom().View().Mapping().Level(), c.level, 1e-9) << c.what;
        // The point under the pointer stayed there.
        EXPECT_EQ(overlay->Zoom().ToPicture({400, 300}), QPoint(400, 300)) << c.what;
    }
}

TEST_F(ZoomTest, ThePointerNearAnEdgePansUntilThePicturesEdge) {
    CreateZoomableOverlay();
    ZoomAt({400, 300});
    const CZoomView& view = overlay->Zoom().View();
    const QPointF start = view.Mapping().Offset();
    overlay->OnMouseMove({799, 300}); // at the right edge
    EXPECT_TRUE(view.IsMoving());
    overlay->Zoom().View().Step(nowMs += 16);
    EXPECT_GT(view.Mapping().Offset().x(), start.x());
    EXPECT_DOUBLE_EQ(view.Mapping().Offset().y(), start.y());
    for (int i = 0; i < 200 && view.IsMoving(); ++i)
        overlay->Zoom().View().Step(nowMs += 16);
    EXPECT_FALSE(view.IsMoving()) << "still panning at the picture's edge";
    EXPECT_DOUBLE_EQ(view.Mapping().Shown().right(), 800.0);
    // Back in the middle, nothing moves.
    overlay->OnMouseMove({400, 300});
    EXPECT_FALSE(view.IsMoving());
}

TEST_F(ZoomTest, AScreenThatCannotBeReadSaysWhyAndStaysUnzoomed) {
    CreateZoomableOverlay();
    server.grabError = QStringLiteral("The desktop refused the screenshot.");
    ASSERT_TRUE(overlay->OnCommand(ID_ZOOM));
    EXPECT_FALSE(overlay->Zoom().IsActive());
    EXPECT_EQ(dialogs.notices,
              QStringList{QStringLiteral("Cannot zoom: The desktop refused the screenshot.")});
    EXPECT_TRUE(overlay->IsPointerMode());
}

TEST_F(ZoomTest, TheLasersInkIsNotFrozenIntoTheZoom) {
    CreateZoomableOverlay();
    overlay->OnCommand(ID_LASER);
    DragWithPen({300, 300}, {500, 300});
    ASSERT_NE(Shown({400, 300}), kGrey) << "no laser ink to begin with";
    ZoomAt({400, 300});
    EXPECT_EQ(Shown({400, 300}), kSquare);
    EXPECT_EQ(Shown({460, 300}), kGrey);
}
