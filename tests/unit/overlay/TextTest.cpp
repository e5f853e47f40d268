// The text tool: the bubble's place, the live preview, commit and cancel.
#include "CTextTool.h"
#include "OverlayFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
class TextTest : public OverlayFixture {
protected:
    // The overlay is shown before the text tool is chosen, so every test starts with the text tool
    // active on one visible 800x600 display at ratio 1.
    void SetUp() override {
        CreateOverlay({{QRect(0, 0, 800, 600), QRect(0, 0, 800, 600), true, 1.0, "screen"}});
        overlay->show();
        overlay->OnCommand(ID_TEXT);
    }
    void Click(QPoint at) {
        overlay->OnLButtonDown(at);
        overlay->OnLButtonUp(at);
    }
    // Keys go to the bubble's own line edit, so text reaches the tool through the field as typing
    // would.
    void Type(const QString& typed) { QTest::keyClicks(overlay->TextWindow()->Edit(), typed); }
    // Drives the stroke timer by hand. The preview on the surface is only redrawn at a tick, so
    // tests tick before reading the surface.
    void Tick() { overlay->OnTimer(CMainWindow::kStrokeTimerId); }
    // Pixels of the text colour (blue) in a box.
    int BlueIn(const QImage& image, const QRect& box) const {
        int count = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                // The pixel is unpremultiplied first so that the colour thresholds hold at any
                // alpha. A pixel counts when it is over half opaque, strongly blue and weakly red.
                // Green is not checked.
                const QRgb p = qUnpremultiply(image.pixel(x, y));
                count += qAlpha(p) > 128 && qBlue(p) > 150 && qRed(p) < 100;
            }
        return count;
    }
};

TEST_F(TextTest, BubblePointsAtTheLineFromBelowInTheUpperHalfAndFromAboveInTheLowerHalf) {
    CTextWindow* bubble = overlay->TextWindow();
    Click(QPoint(100, 100));
    EXPECT_TRUE(bubble->isVisible());
    // A click in the upper half of the 600-high display gives arrow direction 0, with the bubble
    // hung below the click.
    EXPECT_EQ(bubble->ArrowDirection(), 0);
    EXPECT_EQ(bubble->x(), 100);
    EXPECT_GT(bubble->y(), 100) << "below the line";
    EXPECT_EQ(bubble->size(), QSize(475, 60));
    // The field and the button are made when the bubble first shows, and show with it.
    const QLineEdit* field = bubble->findChild<QLineEdit*>("edit");
    const QPushButton* ok = bubble->findChild<QPushButton*>("ok");
    ASSERT_TRUE(field && ok);
    EXPECT_TRUE(field->isVisible());
    EXPECT_TRUE(ok->isVisible());
    // The field's rectangle works out as (20, 27, 350, 22). The top 16 pixels are the pointer, and
    // the field's 22 is centred in the remaining 44: 16 + (44 - 22) / 2 = 27.
    EXPECT_EQ(field->geometry(), QRect(20, 16 + (60 - 16 - 22) / 2, 350, 22));

    // y 500 is in the lower half, so the bubble flips above the line with arrow direction 1.
    Click(QPoint(120, 500));
    EXPECT_EQ(bubble->ArrowDirection(), 1);
    EXPECT_LT(bubble->y() + bubble->height(), 500) << "above the line";
    EXPECT_EQ(overlay->Tools().Text().anchor.x(), 120.0);
    EXPECT_EQ(overlay->Tools().Text().anchor.y(), 500.0);
    // The field sits in the body of the bubble, away from the pointer.
    EXPECT_EQ(bubble->Edit()->geometry(), QRect(20, (60 - 16 - 22) / 2, 350, 22));
    EXPECT_TRUE(bubble->mask().contains(QPoint(200, 10)));
    // The mask keeps the body at (200, 10) but leaves out (200, 55), which is inside the 16-pixel
    // pointer band under the body.
    EXPECT_FALSE(bubble->mask().contains(QPoint(200, 55))) << "the green key is see-through";
}

TEST_F(TextTest, TypingShowsALivePreviewAndEnterCommitsIntoThePage) {
    Click(QPoint(100, 100));
    Tick();
    // An empty text shows the dotted frame of an "h".
    const QImage empty = overlay->Surface().copy();
    Type("Hello");
    EXPECT_EQ(overlay->Tools().Text().text, "Hello");
    Tick();
    // This box spans x 95..294 and y 70..129 around the anchor at (100, 100), so text drawn on the
    // anchor line falls inside it.
    const QRect line(95, 70, 200, 60);
    EXPECT_GT(BlueIn(overlay->Surface(), line), 30);
    EXPECT_EQ(BlueIn(overlay->CurrentPage()->bitmap, line), 0) << "only a preview so far";
    EXPECT_TRUE(overlay->IsStrokeTimerRunning());
    EXPECT_NE(empty, overlay->Surface());

    // Return commits the text. The bubble hides, the timer stops, the text lands in the page
    // bitmap, and both the tool's text and the field are cleared.
    QTest::keyClick(overlay->TextWindow()->Edit(), Qt::Key_Return);
    EXPECT_FALSE(overlay->TextWindow()->isVisible());
    EXPECT_FALSE(overlay->IsStrokeTimerRunning());
    EXPECT_GT(BlueIn(overlay->CurrentPage()->bitmap, line), 30);
    EXPECT_TRUE(overlay->Tools().Text().text.isEmpty());
    EXPECT_TRUE(overlay->TextWindow()->Edit()->text().isEmpty());
    // No dotted frame is left: only text colour and background in the line's box.
    int black = 0;
    // Any opaque black pixel left in the line's box is counted as a left-over frame; after the
    // commit there must be none.
    for (int x = 95; x < 300; ++x)
        for (int y = 70; y < 130; ++y)
            black += Unpremultiplied(overlay->Surface(), QPoint(x, y)) == 0xFF000000u;
    EXPECT_EQ(black, 0);
}

TEST_F(TextTest, EscapeLeavesThePageUnchangedAndRemovesThePreview) {
    const QImage page = overlay->CurrentPage()->bitmap.copy();
    Click(QPoint(300, 400));
    Type("Gone");
    Tick();
    QTest::keyClick(overlay->TextWindow()->Edit(), Qt::Key_Escape);
    // The page is compared with the copy taken before the click, so Escape must leave no trace in
    // the page.
    EXPECT_EQ(overlay->CurrentPage()->bitmap, page);
    EXPECT_EQ(BlueIn(overlay->Surface(), QRect(290, 370, 200, 60)), 0);
    EXPECT_FALSE(overlay->TextWindow()->isVisible());
}

TEST_F(TextTest, SizeChangeIsMeasuredAgainAtTheNextTick) {
    Click(QPoint(100, 100));
    Type("Size");
    Tick();
    const int small = BlueIn(overlay->Surface(), QRect(90, 40, 400, 120));
    overlay->OnCommand(ID_TEXT_48PT);
    Tick();
    // The 48pt text is measured again at the next tick and must cover more than half again as many
    // blue pixels. For example, 100 before needs more than 150 after.
    EXPECT_GT(BlueIn(overlay->Surface(), QRect(90, 40, 400, 120)), small * 3 / 2);
}

TEST_F(TextTest, TextLongerThanTheFieldCannotBeTyped) {
    Click(QPoint(100, 100));
    Type(QString(200, 'W'));
    // The field's width limits what can be typed, so between 6 and 199 of the 200 W's get in.
    EXPECT_LT(overlay->Tools().Text().text.size(), 200);
    EXPECT_GT(overlay->Tools().Text().text.size(), 5);
    EXPECT_EQ(overlay->TextWindow()->Edit()->text(), overlay->Tools().Text().text);
}

TEST_F(TextTest, OpenBubbleAndAnchorKeepTheirPlaceOnAnotherDisplay) {
    // Display b sits right of a and is twice its size in each direction.
    overlay->Display().SetDisplays(
        {{QRect(0, 0, 800, 600), QRect(0, 0, 800, 600), true, 1.0, "a"},
         {QRect(800, 0, 1600, 1200), QRect(800, 0, 1600, 1200), false, 1.0, "b"}});
    Click(QPoint(100, 100));
    const QPoint before = overlay->TextWindow()->pos();
    overlay->SelectDisplay(1);
    // Moving to display b scales the bubble's position by 2 and adds b's x offset of 800. For
    // example, a bubble at (100, 120) moves to (1000, 240).
    EXPECT_EQ(overlay->TextWindow()->pos(), QPoint(800 + before.x() * 2, before.y() * 2));
    // The anchor is kept in display coordinates, so (100, 100) becomes (200, 200).
    EXPECT_EQ(overlay->Tools().Text().anchor.x(), 200.0);
    EXPECT_EQ(overlay->Tools().Text().anchor.y(), 200.0);
}
} // namespace
