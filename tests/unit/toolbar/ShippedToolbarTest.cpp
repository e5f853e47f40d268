// The toolbar as it ships (the build's Arts folder): it fits a small screen in both
// orientations, and its shapes button repeats the shape chosen last.
#include "CFakeDialogs.h"
#include "CRavlinMenuButton.h"
#include "CRavlinToolbar.h"
#include "IToolbarOwner.h"
#include "ToolbarTestSupport.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The fixture loads the shipped toolbar from the Arts folder beside the test executable. The order
// of the members matters: `owner` and `dialogs` are declared before `toolbar`, so they are built
// first, and the toolbar is handed references to them. The fixture and the tests read `owner.sent`
// and `dialogs` to see what the toolbar did.
class ShippedToolbarTest : public ::testing::Test {
protected:
    // Create runs before each test, so every test starts from a freshly built toolbar laid out
    // from the XML.
    void SetUp() override { toolbar.Create(); }
    CSentCommands owner;
    CFakeDialogs dialogs;
    CRavlinToolbar toolbar{owner, dialogs,
                           QCoreApplication::applicationDirPath() + "/Arts/toolbar.xml"};
};

TEST_F(ShippedToolbarTest, FitsA1366By768ScreenWithAPanelInBothOrientations) {
    // The smallest common laptop screen, less a 40-pixel panel along either edge.
    const QSize screen(1366 - 40, 768 - 40);
    // Both orientations run on the same toolbar, one after the other. Only the length along the
    // bar is held to the screen: the width (at most 1326) when horizontal, and the height (at most
    // 728) when vertical.
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        vertical ? toolbar.OnCmdVertical() : toolbar.OnCmdHorizontal();
        EXPECT_LE(vertical ? toolbar.height() : toolbar.width(),
                  vertical ? screen.height() : screen.width());
        std::vector<QRect> taken;
        // Hidden buttons are skipped because they take no place. Each shown button must lie inside
        // the toolbar and overlap none of the buttons checked before it, so every pair is compared
        // once.
        for (const QAbstractButton* button : toolbar.findChildren<QAbstractButton*>()) {
            if (button->isHidden())
                continue;
            const QRect place = button->geometry();
            EXPECT_TRUE(toolbar.rect().contains(place)) << button->objectName().toStdString();
            for (const QRect& other : taken)
                EXPECT_FALSE(other.intersects(place)) << button->objectName().toStdString();
            taken.push_back(place);
        }
        // The count is at least 17 shown buttons in each orientation, not exactly 17.
        EXPECT_GE(taken.size(), 17u) << "every button is there, shapes included";
    }
}

TEST_F(ShippedToolbarTest, TheShapesButtonDrawsTheShapeChosenLastInItsDropDown) {
    auto* shapes = dynamic_cast<CRavlinMenuButton*>(toolbar.FindButton("shapes"));
    ASSERT_NE(shapes, nullptr);
    // A click on the button's body, away from any drop-down arrow, sends the default shape before
    // any choice is made.
    QTest::mouseClick(shapes, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(owner.sent, std::vector<CommandId>{ID_LINE}) << "the line at first";

    owner.sent.clear();
    // The fake dialogs answer the next popup with ID_ARROW. OnShowMenu then opens the drop-down
    // named "shapes", and the choice is sent at once.
    dialogs.popupChoice = ID_ARROW;
    shapes->OnShowMenu();
    EXPECT_EQ(dialogs.popups.value(0), QStringLiteral("shapes"));
    EXPECT_EQ(owner.sent, std::vector<CommandId>{ID_ARROW});

    owner.sent.clear();
    // After the choice, the body sends ID_ARROW instead of ID_LINE, and CheckedItem reports the
    // same command.
    QTest::mouseClick(shapes, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(owner.sent, std::vector<CommandId>{ID_ARROW}) << "the body repeats the arrow";
    EXPECT_EQ(shapes->CheckedItem(), ID_ARROW);
}
} // namespace
