// The tray icon: its menu as the program's state makes it read, the double click, and the
// warning balloon with its stand-ins where the desktop has no tray.
#include "CBalloonPopup.h"
#include "CTrayIcon.h"
#include "StackTier.h"
#include "overlay/OverlayFixture.h"

#include <QTest>

namespace {
// The modifier mask for Shift+Alt, passed with a key to `keys.takenByOthers` and `keys.Press`.
constexpr unsigned kShiftAlt = IGlobalKeys::kModShift | IGlobalKeys::kModAlt;

// Each tray query is a lambda over a fixture field. A test can flip `trayHost`, `statusNotifier`,
// `webcamShown`, `notificationService` or `monitors`, and the next call to the tray sees the new
// value without rebuilding the tray.
class TrayIconTest : public OverlayFixture {
protected:
    void SetUp() override {
        CreateOverlay();
        // A plain window stands in for the toolbar, whose visibility the tray reads.
        overlay->SetToolbarWindow(&toolbarWindow);
        // The hot keys are registered before the tray is built. The menu texts then carry key
        // names such as "F6".
        overlay->hotKeys.RegisterHotKeys();
        tray = std::make_unique<CTrayIcon>(*overlay, dialogs);
        tray->SetTrayHostQuery([this] { return trayHost; });
        tray->SetStatusNotifierQuery([this] { return statusNotifier; });
        tray->SetWebcamShownQuery([this] { return webcamShown; });
        tray->SetDisplayEnumerator([this] { return monitors; });
        // The notifier records each call as "title|text|timeout" and returns
        // `notificationService`. While that field is false, the tray is told that no service took
        // the notice.
        tray->SetNotifier([this](const QString& title, const QString& text, int timeoutMs) {
            notifications << QStringLiteral("%1|%2|%3").arg(title, text).arg(timeoutMs);
            return notificationService;
        });
        // The overlay's balloons go through the tray's ShowTrayBalloon. That is why the
        // preferences test finds the overlay's warning in `tray->BalloonPopup()`.
        overlay->SetTrayBalloon([this](const QString& title, const QString& text) {
            tray->ShowTrayBalloon(title, text);
        });
    }
    // The tray is dropped here, while the overlay and the fields its lambdas capture through
    // `this` are all still alive.
    void TearDown() override { tray.reset(); }

    // Separators become "-", so a whole menu level can be compared as one QStringList.
    QStringList Texts(const std::vector<CMenuItem>& items) const {
        QStringList texts;
        for (const CMenuItem& item : items)
            texts << (item.separator ? QStringLiteral("-") : item.text);
        return texts;
    }
    // Find returns the first item on this level whose text matches exactly, or null. It does not
    // search submenus.
    static const CMenuItem* Find(const std::vector<CMenuItem>& items, const QString& text) {
        for (const CMenuItem& item : items)
            if (item.text == text)
                return &item;
        return nullptr;
    }

    QWidget toolbarWindow;
    std::unique_ptr<CTrayIcon> tray;
    bool trayHost = false;
    bool statusNotifier = false;
    bool webcamShown = false;
    bool notificationService = false;
    QStringList notifications;
    std::vector<_DisplayEntry> monitors = TwoDisplays();
};

// Only the head of the menu depends on the state. Recording adds a Pause or Resume item, so the
// head grows from 6 items to 7 and the fixed tail starts one item later. "Start Recording\t" ends
// in an empty key text.
TEST_F(TrayIconTest, MenuTextsFollowToolbarRecordingAndPause) {
    const struct {
        const char* what;
        bool toolbarShown, recording, paused;
        QStringList head; // the items from the top down to the one before "Webcam"
    } cases[] = {
        {"idle, toolbar hidden",
         false,
         false,
         false,
         {"Show Toolbar\tF6", "Displays", "Toolbar Orientation", "-", "Start Recording\t", "-"}},
        {"idle, toolbar shown",
         true,
         false,
         false,
         {"Hide Toolbar\tF6", "Displays", "Toolbar Orientation", "-", "Start Recording\t", "-"}},
        {"recording",
         true,
         true,
         false,
         {"Hide Toolbar\tF6", "Displays", "Toolbar Orientation", "-", "Stop Recording\t",
          "Pause Recording\tNone", "-"}},
        {"paused",
         false,
         true,
         true,
         {"Show Toolbar\tF6", "Displays", "Toolbar Orientation", "-", "Stop Recording\t",
          "Resume Recording\tNone", "-"}},
    };
    for (const auto& c : cases) {
        toolbarWindow.setVisible(c.toolbarShown);
        overlay->recording = c.recording;
        overlay->paused = c.paused;
        const CMenuPopup menu = tray->BuildMenu();
        const QStringList texts = Texts(menu.items);
        // `mid(0, n)` takes the head and `mid(n)` takes everything after it, so the two checks
        // together cover the whole menu.
        EXPECT_EQ(texts.mid(0, c.head.size()), c.head) << c.what;
        EXPECT_EQ(texts.mid(c.head.size()),
                  (QStringList{"Spotlight", "Magnifier", "Zoom", "-", "Save Pages...", "Break Timer",
                               "-", "Webcam", "Record Mouse ", "Preferences...", "-", "Help",
                               "About Ravlin", "-", "Exit"}))
            << c.what;
        ASSERT_FALSE(menu.items.empty());
        // Whatever its text reads, the first item is the default action and sends ID_SHOW_TOOLBAR.
        EXPECT_TRUE(menu.items[0].isDefault) << c.what;
        EXPECT_EQ(menu.items[0].id, ID_SHOW_TOOLBAR);
    }
}

// The same ID_SAVE_PAGES must come from both the tray menu and the "save" drop-down of the
// toolbar's menu resource.
TEST_F(TrayIconTest, PresenterItemsSendTheirOwnCommands) {
    // The tray's items and the Save drop-down's second item, by the command each one sends.
    const CMenuPopup tray = this->tray->BuildMenu();
    const CMenuResource dropDowns = CMenuResource::Load(134);
    const CMenuPopup* save = dropDowns.FindPopupByCaption("save");
    ASSERT_NE(save, nullptr);
    const struct {
        const std::vector<CMenuItem>& items;
        const char* text;
        CommandId id;
    } cases[] = {
        {tray.items, "Save Pages...", ID_SAVE_PAGES},
        {tray.items, "Break Timer", ID_BREAK_TIMER},
        {save->items, "Save Pages...", ID_SAVE_PAGES},
    };
    for (const auto& c : cases) {
        const CMenuItem* item = Find(c.items, QString::fromLatin1(c.text));
        ASSERT_NE(item, nullptr) << c.text;
        EXPECT_EQ(item->id, c.id) << c.text;
    }
}

// Unregistering and registering again makes the F6 registration fail now that F6 is taken. The
// Show Toolbar item then carries an empty key text. Record's text is set directly, so index 4
// (Start Recording, in the idle layout) shows it.
TEST_F(TrayIconTest, KeyTextsOnlyForRegisteredShortcuts) {
    keys.takenByOthers.insert({0, 0x75}); // F6 held by another program
    overlay->hotKeys.UnregisterHotKeys();
    overlay->hotKeys.RegisterHotKeys();
    overlay->hotKeys["record"].keyText = "Ctrl + R"; // as the Preferences would name it
    const QStringList texts = Texts(tray->BuildMenu().items);
    EXPECT_EQ(texts[0], "Show Toolbar\t");
    EXPECT_EQ(texts[4], "Start Recording\tCtrl + R");
}

// Each option is set through the overlay or a query field and read back as a check mark. The
// orientation submenu holds horizontal at index 0 and vertical at index 1.
TEST_F(TrayIconTest, ChecksFollowOptionsOrientationAndDisplay) {
    overlay->recordPointer = 1;
    webcamShown = true;
    overlay->OnCmdVertical();
    overlay->SelectDisplay(1);
    CMenuPopup menu = tray->BuildMenu();
    EXPECT_TRUE(Find(menu.items, "Record Mouse ")->checked);
    EXPECT_TRUE(Find(menu.items, "Webcam")->checked);
    const CMenuItem* orientation = Find(menu.items, "Toolbar Orientation");
    ASSERT_TRUE(orientation && orientation->IsPopup());
    EXPECT_FALSE(orientation->popup[0].checked);
    EXPECT_TRUE(orientation->popup[1].checked);
    const CMenuItem* displays = Find(menu.items, "Displays");
    ASSERT_TRUE(displays && displays->IsPopup());
    EXPECT_EQ(Texts(displays->popup), (QStringList{"Primary Display", "Extended Display"}));
    EXPECT_FALSE(displays->popup[0].checked);
    EXPECT_TRUE(displays->popup[1].checked);
    EXPECT_EQ(displays->popup[1].id, ID_DISPLAY_EXTENDED);
    EXPECT_FALSE(Find(menu.items, "Spotlight")->checked);
    EXPECT_FALSE(Find(menu.items, "Magnifier")->checked);
    overlay->OnCommand(ID_SPOTLIGHT);
    EXPECT_TRUE(Find(tray->BuildMenu().items, "Spotlight")->checked);
    // The second ID_SPOTLIGHT turns the spotlight off again, so the checks that follow start from
    // it being off.
    overlay->OnCommand(ID_SPOTLIGHT);

    overlay->recordPointer = 0;
    webcamShown = false;
    overlay->OnCmdHorizontal();
    menu = tray->BuildMenu();
    EXPECT_FALSE(Find(menu.items, "Record Mouse ")->checked);
    EXPECT_FALSE(Find(menu.items, "Webcam")->checked);
    EXPECT_TRUE(Find(menu.items, "Toolbar Orientation")->popup[0].checked);
}

// The display list is counted again on each BuildMenu. A selected index that no longer exists
// falls back to display 0 and to its overlay rectangle.
TEST_F(TrayIconTest, DisplaysAreCountedAnewAndAVanishedDisplayFallsBackToTheFirst) {
    overlay->SelectDisplay(1);
    monitors.resize(1); // the second monitor was unplugged
    const CMenuPopup menu = tray->BuildMenu();
    EXPECT_EQ(overlay->Display().CurrentIndex(), 0);
    EXPECT_EQ(overlay->Display().OverlayRect(), QRect(0, 0, 1920, 1040));
    const CMenuItem* displays = Find(menu.items, "Displays");
    ASSERT_EQ(displays->popup.size(), 1u);
    EXPECT_TRUE(displays->popup[0].checked);

    // More than four monitors: four are offered.
    monitors = TwoDisplays();
    // Four 800×600 monitors are added to the right of x = 3200, six in all. The submenu still
    // lists only four, numbered from "#2" on.
    for (int i = 0; i < 4; ++i)
        monitors.push_back({QRect(3200 + 800 * i, 0, 800, 600), QRect(3200 + 800 * i, 0, 800, 600),
                            false, 1.0, "more"});
    EXPECT_EQ(Texts(Find(tray->BuildMenu().items, "Displays")->popup),
              (QStringList{"Primary Display", "Extended Display", "Extended Display #2",
                           "Extended Display #3"}));
}

// A plain Trigger toggles the toolbar only when `statusNotifier` is true. A DoubleClick toggles it
// either way, and a Context activation leaves it as it is.
TEST_F(TrayIconTest, DoubleClickTogglesTheToolbarAndABareActivationOnlyOnStatusNotifierHosts) {
    toolbarWindow.hide();
    tray->OnActivated(QSystemTrayIcon::Trigger); // a single click on an XEmbed tray
    EXPECT_FALSE(toolbarWindow.isVisible());
    tray->OnActivated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(toolbarWindow.isVisible());
    tray->OnActivated(QSystemTrayIcon::DoubleClick);
    EXPECT_FALSE(toolbarWindow.isVisible());
    statusNotifier = true;
    tray->OnActivated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(toolbarWindow.isVisible());
    tray->OnActivated(QSystemTrayIcon::Context);
    EXPECT_TRUE(toolbarWindow.isVisible());
}

// With `trayHost` false, a second AddTrayIcon raises no second notice. The single notice names the
// command-line route.
TEST_F(TrayIconTest, WithoutATrayTheUserIsToldOnceHowToReachTheCommands) {
    tray->AddTrayIcon();
    tray->AddTrayIcon();
    ASSERT_EQ(dialogs.notices.size(), 1);
    EXPECT_TRUE(dialogs.notices[0].contains("ravlin --command"))
        << dialogs.notices[0].toStdString();
    EXPECT_TRUE(dialogs.notices[0].contains("toolbar"));
}

// When the service accepts the notice, the title is cut from 70 to 63 characters and the text from
// 300 to 255, with a 10500 ms timeout. Our own popup is then never shown.
TEST_F(TrayIconTest, BalloonWithoutTrayGoesToTheNotificationServiceCutToItsLimits) {
    notificationService = true;
    tray->ShowTrayBalloon(QString(70, 'T'), QString(300, 'x'));
    ASSERT_EQ(notifications.size(), 1);
    EXPECT_EQ(notifications[0],
              QString(63, 'T') + "|" + QString(255, 'x') + "|" + QString::number(10500));
    EXPECT_TRUE(!tray->BalloonPopup() || !tray->BalloonPopup()->isVisible());
}

// The notification service is tried first and refuses, so the tray falls back to its own
// CBalloonPopup with the same cuts. The hook receives that window. It lies in the right half of
// the work area, with its top between kBelowToolbarBand and 100 pixels below the area's top.
TEST_F(TrayIconTest, BalloonWithoutTrayOrServiceIsOurOwnWindowAndAClickOpensPreferences) {
    QWidget* hooked = nullptr;
    tray->SetNoticeWindowHook([&hooked](QWidget* window) { hooked = window; });
    tray->ShowTrayBalloon(QString(70, 'T'), QString(300, 'x'));
    EXPECT_EQ(notifications.size(), 1); // tried first
    CBalloonPopup* popup = tray->BalloonPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(hooked, popup);
    EXPECT_EQ(popup->Title(), QString(63, 'T'));
    EXPECT_EQ(popup->windowTitle(), popup->Title()); // what window lists and readers show
    EXPECT_EQ(popup->Text(), QString(255, 'x'));
    // Near the top-right corner of the display the overlay covers, below the band where the
    // toolbar starts.
    const QRect area = overlay->Display().CurrentEntry().workArea;
    EXPECT_LE(popup->geometry().right(), area.right());
    EXPECT_GT(popup->geometry().left(), area.center().x());
    EXPECT_GE(popup->geometry().top(), area.top() + kBelowToolbarBand);
    EXPECT_LT(popup->geometry().top(), area.top() + 100);

    QTest::mouseClick(popup, Qt::LeftButton);
    EXPECT_FALSE(popup->isVisible());
    // QTRY_COMPARE polls because the Preferences dialog may open only after the click has
    // returned.
    QTRY_COMPARE(dialogs.modalRuns, 1);
}

// Shift+Alt+S fails to register at start-up, and opening Preferences reports it in a balloon with
// a "Save Screenshot:" line. While the modal sheet runs, Shift+Alt+P is ignored, so pointer mode
// stays. Once `onModal` returns, the same keys select the pen (`tool` 0).
TEST_F(TrayIconTest, PreferencesReportStartUpFailuresAndIgnoreShortcutsWhileOpen) {
    // Another program held Shift+Alt+S before the start.
    keys.takenByOthers.insert({kShiftAlt, 'S'});
    overlay->hotKeys.UnregisterHotKeys();
    overlay->hotKeys.RegisterHotKeys();
    ASSERT_TRUE(overlay->IsPointerMode());
    dialogs.onModal = [this](QDialog&) {
        keys.Press(kShiftAlt, 'P'); // "Select Pen" while the sheet is open
        return false;
    };
    overlay->OnCommand(ID_PREFERENCES);
    EXPECT_EQ(dialogs.modalRuns, 1);
    EXPECT_TRUE(overlay->IsPointerMode());
    ASSERT_NE(tray->BalloonPopup(), nullptr);
    EXPECT_EQ(tray->BalloonPopup()->Title(), "Keyboard shortcut(s) Unavailable");
    EXPECT_TRUE(tray->BalloonPopup()->Text().contains("\nSave Screenshot:"));
    // Once closed, the shortcuts work again.
    keys.Press(kShiftAlt, 'P');
    EXPECT_FALSE(overlay->IsPointerMode());
    EXPECT_EQ(overlay->tool, 0);
}
} // namespace
