// Tool and value commands: what each sets, that each ends pointer mode, and that the same
// choice leaves the same state whichever way it arrives.
#include "CRavlinMenuButton.h"
#include "CToolCursors.h"
#include "OverlayFixture.h"

namespace {
class ToolStateTest : public OverlayFixture {
protected:
    void SetUp() override { CreateOverlay(); }
};

TEST_F(ToolStateTest, EachCommandSetsItsToolAndValueAndEndsPointerMode) {
    struct CState {
        int tool;
        ARGB penColour;
        float penWidth;
        ARGB markerColour;
        int eraserWidth;
        ARGB textColour;
        int textSize;
    };
    // The values a fresh overlay starts with. Each row below differs from start only in its tool
    // and, at most, the one value its command names.
    const CState start{0, 0xFFFF0000, 5.0f, 0x8FFFFF00, 40, 0xFF0000FF, 36};
    const struct {
        CommandId id;
        CState after;
    } cases[] = {
        {ID_PEN, start},
        {ID_MARKER, {1, 0xFFFF0000, 5.0f, 0x8FFFFF00, 40, 0xFF0000FF, 36}},
        {ID_ERASER, {2, 0xFFFF0000, 5.0f, 0x8FFFFF00, 40, 0xFF0000FF, 36}},
        {ID_TEXT, {4, 0xFFFF0000, 5.0f, 0x8FFFFF00, 40, 0xFF0000FF, 36}},
        {ID_LINE, {5, 0xFFFF0000, 5.0f, 0x8FFFFF00, 40, 0xFF0000FF, 36}},
        {ID_ARROW, {6, 0xFFFF0000, 5.0f, 0x8FFFFF00, 40, 0xFF0000FF, 36}},
        {ID_RECTANGLE, {7, 0xFFFF0000, 5.0f, 0x8FFFFF00, 40, 0xFF0000FF, 36}},
        {ID_ELLIPSE, {8, 0xFFFF0000, 5.0f, 0x8FFFFF00, 40, 0xFF0000FF, 36}},
        {ID_LASER, {9, 0xFFFF0000, 5.0f, 0x8FFFFF00, 40, 0xFF0000FF, 36}},
        {ID_PEN_BLACK, {0, 0xFF000000, 5.0f, 0x8FFFFF00, 40, 0xFF0000FF, 36}},
        {ID_PEN_GREEN, {0, 0xFF008000, 5.0f, 0x8FFFFF00, 40, 0xFF0000FF, 36}},
        {ID_PEN_YELLOW, {0, 0xFFFFFF00, 5.0f, 0x8FFFFF00, 40, 0xFF0000FF, 36}},
        {ID_PEN_THINNER, {0, 0xFFFF0000, 2.5f, 0x8FFFFF00, 40, 0xFF0000FF, 36}},
        {ID_PEN_MEDIUM, {0, 0xFFFF0000, 7.5f, 0x8FFFFF00, 40, 0xFF0000FF, 36}},
        {ID_PEN_THICK, {0, 0xFFFF0000, 10.0f, 0x8FFFFF00, 40, 0xFF0000FF, 36}},
        {ID_MARKER_TURQUOISE, {1, 0xFFFF0000, 5.0f, 0x8F40E0D0, 40, 0xFF0000FF, 36}},
        {ID_MARKER_PINK, {1, 0xFFFF0000, 5.0f, 0x8FFFC0CB, 40, 0xFF0000FF, 36}},
        {ID_ERASER_SMALL, {2, 0xFFFF0000, 5.0f, 0x8FFFFF00, 10, 0xFF0000FF, 36}},
        {ID_ERASER_MEDIUM, {2, 0xFFFF0000, 5.0f, 0x8FFFFF00, 20, 0xFF0000FF, 36}},
        {ID_TEXT_RED, {4, 0xFFFF0000, 5.0f, 0x8FFFFF00, 40, 0xFFFF0000, 36}},
        {ID_TEXT_WHITE, {4, 0xFFFF0000, 5.0f, 0x8FFFFF00, 40, 0xFFFFFFFF, 36}},
        {ID_TEXT_YELLOW, {4, 0xFFFF0000, 5.0f, 0x8FFFFF00, 40, 0xFFFFFF00, 36}},
        {ID_TEXT_12PT, {4, 0xFFFF0000, 5.0f, 0x8FFFFF00, 40, 0xFF0000FF, 12}},
        {ID_TEXT_48PT, {4, 0xFFFF0000, 5.0f, 0x8FFFFF00, 40, 0xFF0000FF, 48}},
    };
    for (const auto& c : cases) {
        // Each case gets a new overlay, so no case sees the state of the one before.
        CreateOverlay();
        // A width no command sets, so a reset shows. Marker value commands (tool 1 other than
        // ID_MARKER itself) expect 20; every other command, plain ID_MARKER included, must leave
        // 7.
        overlay->Values().markerWidth = 7; // every marker choice puts it back to 20
        ASSERT_TRUE(overlay->IsPointerMode());
        // The command is expected to be handled, and it must end pointer mode whatever tool or
        // value it names.
        EXPECT_TRUE(overlay->OnCommand(c.id)) << c.id;
        EXPECT_FALSE(overlay->IsPointerMode()) << c.id;
        EXPECT_EQ(overlay->tool, c.after.tool) << c.id;
        EXPECT_EQ(overlay->Values().penColour, c.after.penColour) << c.id;
        EXPECT_EQ(overlay->Values().penWidth, c.after.penWidth) << c.id;
        EXPECT_EQ(overlay->Values().markerColour, c.after.markerColour) << c.id;
        EXPECT_EQ(overlay->Values().markerWidth, c.after.tool == 1 && c.id != ID_MARKER ? 20 : 7)
            << c.id;
        EXPECT_EQ(overlay->Values().eraserWidth, c.after.eraserWidth) << c.id;
        EXPECT_EQ(overlay->Values().textColour, c.after.textColour) << c.id;
        EXPECT_EQ(overlay->Values().textSize, c.after.textSize) << c.id;
    }
}

TEST_F(ToolStateTest, MouseKeepsTheToolAndLeavesABoardForTheDesktop) {
    overlay->OnCommand(ID_ERASER);
    overlay->desktopScene = 0;
    overlay->backgroundColour = 0xFF000000;
    // ID_MOUSE keeps the eraser as the tool, moves desktopScene from 0 to 1 and sets an almost
    // fully transparent background with alpha 1. The surface at (10, 10) shows alpha no higher
    // than 2.
    overlay->OnCommand(ID_MOUSE);
    EXPECT_TRUE(overlay->IsPointerMode());
    EXPECT_EQ(overlay->tool, 2);
    EXPECT_EQ(overlay->desktopScene, 1);
    EXPECT_EQ(overlay->backgroundColour, 0x01FFFFFFu);
    EXPECT_LE(qAlpha(Unpremultiplied(overlay->Surface(), QPoint(10, 10))), 2);
}

// The pen colour is set to blue, then the marker becomes the tool, then pointer mode is entered.
// Thick must choose the pen again with that blue kept, even though the marker was the last tool.
TEST_F(ToolStateTest, ThickInPointerModeChoosesThePenAndKeepsItsColour) {
    overlay->OnCommand(ID_PEN_BLUE);
    overlay->OnCommand(ID_MARKER);
    overlay->OnCommand(ID_MOUSE);
    overlay->OnCommand(ID_PEN_THICK);
    EXPECT_FALSE(overlay->IsPointerMode());
    EXPECT_EQ(overlay->tool, 0);
    EXPECT_EQ(overlay->Values().penColour, 0xFF0000FFu);
    EXPECT_EQ(overlay->Values().penWidth, 10.0f);
}

TEST(ToolCursors, PenAndMarkerTipsTakeTheToolColourAndTheEraserStaysAsDrawn) {
    const QImage pen = CToolCursors::Picture(0, 0xFF0000FF);
    ASSERT_EQ(pen.size(), QSize(16, 16));
    // The pen cursor is 16x16 and its tip at the hot spot takes the tool colour exactly.
    EXPECT_EQ(qUnpremultiply(pen.pixel(CToolCursors::kHotSpot)), 0xFF0000FFu) << "the tip";
    const QImage marker = CToolCursors::Picture(1, 0x8F40E0D0);
    // The marker colour 0x8F40E0D0 shows at the tip as 0xFF40E0D0: same colour, full alpha.
    EXPECT_EQ(qUnpremultiply(marker.pixel(CToolCursors::kHotSpot)), 0xFF40E0D0u)
        << "the colour without its translucency";
    int whites = 0;
    for (const QImage& picture : {pen, marker})
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                whites += picture.pixel(x, y) == 0xFFFFFFFFu;
    EXPECT_EQ(whites, 0) << "every white pixel took the colour";
    const QImage eraser = CToolCursors::Picture(2, 0xFF0000FF);
    // The eraser picture does not depend on the colour, and tool 3 has no picture at all.
    EXPECT_EQ(eraser, CToolCursors::Picture(2, 0xFFFF0000));
    EXPECT_TRUE(CToolCursors::Picture(3, 0).isNull());
}

TEST(MenuResource, ItemPicturesGoByPosition) {
    CMenuResource menu = CMenuResource::Load(134);
    // Pictures are numbered from the given first number by item position. Pen items 0..5 get
    // 199..204. From item 7, four pictures get 195..198, so item 10 gets 198.
    menu.AttachPictures("pen", 0, 199, 6, "/pics");
    menu.AttachPictures("pen", 7, 195, 4, "/pics");
    // Nine pictures for the eraser popup are more than it has items, and the extra ones are
    // dropped. Item 2 gets 186 + 2 = 188.
    menu.AttachPictures("eraser", 0, 186, 9, "/pics"); // more pictures than items: no harm
    const CMenuPopup* pen = menu.FindPopupByCaption("pen");
    EXPECT_EQ(pen->items[0].picture, "/pics/199.png");
    EXPECT_EQ(pen->items[5].picture, "/pics/204.png");
    // Item 6 is not covered by either pen call, since the first covers 0..5 and the second starts
    // at 7.
    EXPECT_TRUE(pen->items[6].picture.isEmpty()) << "the separator";
    EXPECT_EQ(pen->items[10].picture, "/pics/198.png");
    EXPECT_EQ(menu.FindPopupByCaption("eraser")->items[2].picture, "/pics/188.png");
    // The marker popup had nothing attached, so its items have no picture.
    EXPECT_TRUE(menu.FindPopupByCaption("marker")->items[0].picture.isEmpty());
}

TEST(MenuResource, PopupsAreFoundByTheirExactCaption) {
    const CMenuResource menu = CMenuResource::Load(134);
    QStringList captions;
    for (const CMenuPopup& popup : menu.Popups())
        captions << popup.caption;
    // Popups come back in the resource's order.
    EXPECT_EQ(captions, (QStringList{"pen", "marker", "eraser", "clear", "save", "record", "webcam",
                                     "text", "shapes", "scene"}));
    const CMenuPopup* pen = menu.FindPopupByCaption("pen");
    ASSERT_NE(pen, nullptr);
    ASSERT_EQ(pen->items.size(), 11u);
    EXPECT_TRUE(pen->items[6].separator);
    EXPECT_EQ(pen->items[0].id, ID_PEN_BLACK);
    EXPECT_EQ(pen->items[10].text, "Thick");
    // The lookup is exact: a different case or a trailing space finds nothing.
    EXPECT_EQ(menu.FindPopupByCaption("Pen"), nullptr);
    EXPECT_EQ(menu.FindPopupByCaption("pen "), nullptr);
    const CMenuPopup* record = menu.FindPopupByCaption("record");
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->items[0].checked);
    EXPECT_FALSE(record->items[1].checked);
    // Text that is not JSON gives an empty menu rather than an error.
    EXPECT_TRUE(CMenuResource::FromJson("not json").Popups().empty());
}
TEST_F(ToolStateTest, AShapeToolTakesThePensMenuAndKeepsItsToolWhenAValueIsChosenThere) {
    overlay->OnCommand(ID_ARROW);
    // The dialogs stub records which popup was opened and returns green as the choice.
    dialogs.popupChoice = ID_PEN_GREEN;
    // A right click with a shape tool opens the pen's popup; the chosen value goes to the pen
    // while the arrow stays the tool.
    overlay->OnRButtonDown(QPoint(50, 50));
    EXPECT_EQ(dialogs.popups.value(0), QStringLiteral("pen"));
    EXPECT_EQ(overlay->tool, CToolRegistry::kArrow) << "the arrow stays the tool";
    EXPECT_EQ(overlay->Values().penColour, 0xFF008000u);
    // From the toolbar or the command line, a pen value still chooses the pen.
    overlay->OnCommand(ID_PEN_THICK);
    EXPECT_EQ(overlay->tool, CToolRegistry::kPen);
}

TEST_F(ToolStateTest, TheShapesButtonRepeatsAShapeChosenByKeyOrCommand) {
    auto* shapes = dynamic_cast<CRavlinMenuButton*>(overlay->Toolbar()->FindButton("shapes"));
    ASSERT_NE(shapes, nullptr);
    // The key code 16 is passed with Key_7. The key must choose the rectangle and also check it on
    // the shapes button.
    overlay->OnKeyDown(Qt::Key_7, Qt::NoModifier, 16); // the 7 key by its key code
    EXPECT_EQ(overlay->tool, CToolRegistry::kRectangle);
    EXPECT_EQ(shapes->CheckedItem(), ID_RECTANGLE);
    overlay->OnCommand(ID_ELLIPSE);
    EXPECT_EQ(shapes->CheckedItem(), ID_ELLIPSE);
}

TEST_F(ToolStateTest, AShapeDrawnThroughTheOverlayIsOneUndoStepAndEscThrowsTheRubberBandAway) {
    overlay->OnCommand(ID_RECTANGLE);
    const QImage before = overlay->CurrentPage()->bitmap.copy();
    // A drag from (100, 100) to (300, 200). The tick redraws the rubber band on the surface only,
    // so (300, 200) shows red while the page is untouched.
    overlay->OnLButtonDown(QPoint(100, 100));
    overlay->OnMouseMove(QPoint(300, 200));
    overlay->OnTimer(CMainWindow::kStrokeTimerId);
    const QRgb corner = qUnpremultiply(overlay->Surface().pixel(300, 200));
    EXPECT_EQ(corner, 0xFFFF0000u) << "the rubber band shows";
    EXPECT_EQ(overlay->CurrentPage()->bitmap, before) << "but is not on the page";
    overlay->OnKeyDown(Qt::Key_Escape, Qt::NoModifier);
    // After Esc only the overlay background is left at that pixel, with alpha 1.
    EXPECT_EQ(qAlpha(overlay->Surface().pixel(300, 200)), 1) << "Esc took it away";
    // A release after Esc draws nothing and stops the timer.
    overlay->OnLButtonUp(QPoint(300, 200));
    EXPECT_FALSE(overlay->IsStrokeTimerRunning());
    EXPECT_EQ(overlay->CurrentPage()->bitmap, before);

    // The same drag with no tick still draws on release. It must be one undo step that restores
    // the page exactly.
    overlay->OnLButtonDown(QPoint(100, 100));
    overlay->OnMouseMove(QPoint(300, 200));
    overlay->OnLButtonUp(QPoint(300, 200));
    EXPECT_EQ(qUnpremultiply(overlay->CurrentPage()->bitmap.pixel(300, 200)), 0xFFFF0000u);
    EXPECT_TRUE(overlay->OnCommand(ID_UNDO));
    EXPECT_EQ(overlay->CurrentPage()->bitmap, before) << "undone byte for byte";
}
} // namespace

namespace {
// The laser in the overlay, on a stepped clock: shown over the page at once, gone after its
// time with the page and its undo history as they were, and the tick stopped then.
TEST_F(ToolStateTest, TheLaserFadesOverThePageAndStopsTheTickWhenGone) {
    std::uint32_t now = 5000;
    // The clock reads now by reference, so each change to now moves time for the next tick.
    overlay->SetClock([&now] { return now; });
    // The page is painted blue and redrawn so the surface shows the page under the laser.
    PaintOnPage(QRect(0, 0, 400, 400), QColor(0, 0, 255));
    overlay->DoRedraw();
    const QImage page = overlay->CurrentPage()->bitmap.copy();
    ASSERT_TRUE(overlay->OnCommand(ID_LASER));
    overlay->OnLButtonDown(QPoint(100, 200));
    overlay->OnMouseMove(QPoint(300, 200));
    overlay->OnTimer(CMainWindow::kStrokeTimerId);
    overlay->OnLButtonUp(QPoint(300, 200));
    // With the clock still at 5000, the tick after the release shows the laser at full red at the
    // middle of the stroke.
    overlay->OnTimer(CMainWindow::kStrokeTimerId); // the tick that follows the release
    EXPECT_EQ(qRed(overlay->Surface().pixel(200, 200)), 255) << "the laser shows at once";
    // Another tool meanwhile: the ink fades on.
    ASSERT_TRUE(overlay->OnCommand(ID_PEN));
    // 750 ms on, the laser is still fading and the timer keeps running.
    now += 750;
    overlay->OnTimer(CMainWindow::kStrokeTimerId);
    EXPECT_TRUE(overlay->IsStrokeTimerRunning());
    // By 1550 ms on, the laser is gone and the timer has stopped. The surface is back to the
    // page's blue, the page bitmap matches its copy and no undo step was made.
    now += 800;
    overlay->OnTimer(CMainWindow::kStrokeTimerId);
    EXPECT_FALSE(overlay->IsStrokeTimerRunning());
    EXPECT_EQ(overlay->Surface().pixel(200, 200), qRgb(0, 0, 255));
    EXPECT_EQ(overlay->CurrentPage()->bitmap, page);
    EXPECT_TRUE(overlay->CurrentPage()->history.undo.empty());
}
} // namespace
