// The toolbar as it ships (art/toolbar.xml): in both orientations every button shown lies
// inside the bar without covering another, and the vertical bar fits the work area of a
// 1366 x 768 screen with a panel.
#include "CFakeDialogs.h"
#include "CRavlinToolbar.h"
#include "IToolbarOwner.h"

#include "QtPrinters.h"

#include <QAbstractButton>
#include <gtest/gtest.h>

namespace {
class CNoOwner : public IToolbarOwner {
public:
    void SendCommand(CommandId) override {}
    void FinishTextEntry() override {}
    bool IsRecording() const override { return false; }
    bool IsPaused() const override { return false; }
    bool IsOwnerWindow(const QWindow*) const override { return false; }
    void GiveKeyboardTo(QWidget*) override {}
};

TEST(ShippedToolbar, EveryButtonFitsWithoutOverlapInBothOrientations) {
    CNoOwner owner;
    CFakeDialogs dialogs;
    CRavlinToolbar toolbar(owner, dialogs, QStringLiteral(RAVLIN_SHIPPED_TOOLBAR),
                           [] { return 1000u; });
    toolbar.Create();
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        if (vertical)
            toolbar.OnCmdVertical();
        // 768 less a 32-pixel panel; 1366 wide.
        EXPECT_LE(vertical ? toolbar.height() : toolbar.width(), vertical ? 736 : 1366);
        std::vector<const QAbstractButton*> shown;
        for (const QAbstractButton* button : toolbar.findChildren<QAbstractButton*>())
            if (button->isVisibleTo(&toolbar))
                shown.push_back(button);
        EXPECT_GE(shown.size(), 17u);
        for (const QAbstractButton* button : shown) {
            EXPECT_TRUE(toolbar.rect().contains(button->geometry()))
                << qPrintable(button->objectName());
            for (const QAbstractButton* other : shown)
                if (other != button) {
                    EXPECT_FALSE(button->geometry().intersects(other->geometry()))
                        << qPrintable(button->objectName() + " " + other->objectName());
                }
        }
    }
}
} // namespace
