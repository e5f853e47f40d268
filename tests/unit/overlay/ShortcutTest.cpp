// Global shortcuts and the overlay's own keys reaching their commands, and the clipboard copy.
#include "OverlayFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {
// Every default global shortcut in these tests is a letter held with Shift and Alt; only the pause
// key is pressed with no modifiers.
constexpr unsigned kShiftAlt = IGlobalKeys::kModShift | IGlobalKeys::kModAlt;

class ShortcutTest : public OverlayFixture {
protected:
    // Each test starts from a fresh overlay, with its hot keys registered and an observer
    // recording every dispatched command.
    void SetUp() override {
        CreateOverlay();
        // Registers the global shortcuts from the overlay's hot key table, so that keys.Press has
        // a binding to reach. The stale-identifier test calls it again after changing that table.
        overlay->DoUpdateHotKeys();
        // Every command, whether its feature is built yet or not, shows in the dispatch.
        overlay->Commands().SetObserver([this](CommandId id) { dispatched.push_back(id); });
    }
    // Holds commands in the order they were dispatched. Each case clears it first, so a comparison
    // sees only the press under test.
    std::vector<CommandId> dispatched;
};

TEST_F(ShortcutTest, EachDefaultShortcutReachesItsCommand) {
    const struct {
        unsigned modifiers, key;
        CommandId command;
    } cases[] = {
        {kShiftAlt, 'S', ID_SAVE},    {kShiftAlt, 'H', ID_MARKER}, {kShiftAlt, 'T', ID_TEXT},
        {kShiftAlt, 'E', ID_ERASER},  {kShiftAlt, 'X', ID_CLEAR},  {kShiftAlt, 'R', ID_RECORD},
        {0, 0x78 /* F9 */, ID_PAUSE},
    };
    // The expected vector holds exactly one command, so a press that dispatches twice or
    // dispatches nothing fails. The key is streamed so the failing case is named.
    for (const auto& c : cases) {
        dispatched.clear();
        keys.Press(c.modifiers, c.key);
        EXPECT_EQ(dispatched, std::vector<CommandId>{c.command}) << c.key;
    }
}

TEST_F(ShortcutTest, PenTakesTheMouseAndCursorGivesItBack) {
    // Shown first so the overlay has a native window, whose flags and id are checked below.
    overlay->show();
    ASSERT_TRUE(overlay->IsPointerMode());
    // Starting from tool 2 makes the pen shortcut's reset to tool 0 visible.
    overlay->tool = 2;
    keys.Press(kShiftAlt, 'P');
    EXPECT_FALSE(overlay->IsPointerMode());
    EXPECT_FALSE(overlay->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_EQ(overlay->tool, 0);
    EXPECT_EQ(server.focusedWindow, overlay->winId()) << "the overlay takes the keyboard too";
    keys.Press(kShiftAlt, 'C');
    EXPECT_TRUE(overlay->IsPointerMode());
    EXPECT_EQ(overlay->tool, 0) << "pointer mode keeps the tool";
}

TEST_F(ShortcutTest, ToolbarShortcutTogglesTheToolbar) {
    QWidget toolbar;
    overlay->SetToolbarWindow(&toolbar);
    // Two presses of the same unmodified key show the toolbar and then hide it again.
    keys.Press(0, 0x75);
    EXPECT_TRUE(toolbar.isVisible());
    keys.Press(0, 0x75);
    EXPECT_FALSE(toolbar.isVisible());
}

TEST_F(ShortcutTest, NothingHappensWhileDisabledOrForAStaleIdentifier) {
    // With hot keys disabled, a registered chord must not dispatch anything.
    overlay->hotKeysEnabled = 0;
    keys.Press(kShiftAlt, 'S');
    EXPECT_TRUE(dispatched.empty());

    overlay->hotKeysEnabled = 1;
    // The old identifier is kept before re-registering, so it can be delivered after its binding
    // is gone.
    const quint16 old = overlay->hotKeys["save"].atom;
    overlay->hotKeys["save"].code = 0; // cleared on the Preferences page, then confirmed
    overlay->DoUpdateHotKeys();
    // Neither the old identifier nor the chord it was bound to may reach the save command once its
    // code is cleared.
    overlay->OnHotKey(old);
    keys.Press(kShiftAlt, 'S');
    // Zero, a negative value, a value above 16 bits, and the largest 16-bit value are all
    // identifiers with no binding.
    for (int id : {0, -1, 0x10000, 0xFFFF})
        overlay->OnHotKey(id);
    EXPECT_TRUE(dispatched.empty());
}

// OnKeyDown returns whether the key goes on to default processing. Space and the undo and redo
// chords are consumed, while keys such as Backspace dispatch a command and are still passed on. A
// digit with the keypad modifier selects nothing.
TEST_F(ShortcutTest, OverlayKeys) {
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::vector<CommandId> commands;
        bool defaultProcessing;
    } cases[] = {
        {Qt::Key_Backspace, {}, {ID_CLEAR}, true},
        {Qt::Key_Delete, {}, {ID_CLEAR}, true},
        {Qt::Key_Escape, {}, {}, true},
        {Qt::Key_Space, {}, {}, false},
        {Qt::Key_Left, {}, {ID_PREVIOUS_PAGE}, true},
        {Qt::Key_Right, {}, {ID_NEXT_PAGE}, true},
        {Qt::Key_N, {}, {ID_NEW_PAGE}, true},
        {Qt::Key_2, {}, {ID_MARKER}, true},
        {Qt::Key_3, {}, {ID_ERASER}, true},
        {Qt::Key_2, Qt::KeypadModifier, {}, true},
        {Qt::Key_C, {}, {}, true},
        {Qt::Key_Q, {}, {}, true},
        {Qt::Key_Z, Qt::ControlModifier, {ID_UNDO}, false},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, {ID_REDO}, false},
        {Qt::Key_Y, Qt::ControlModifier, {ID_REDO}, false},
        {Qt::Key_Z, {}, {}, true},
        {Qt::Key_Y, {}, {}, true},
    };
    for (const auto& c : cases) {
        dispatched.clear();
        const bool passedOn = overlay->OnKeyDown(c.key, c.modifiers);
        EXPECT_EQ(dispatched, c.commands) << c.key;
        EXPECT_EQ(passedOn, c.defaultProcessing) << c.key;
    }

    // 1 and 4 choose the pen and pointer mode.
    overlay->show();
    // Key 1 leaves pointer mode the way the pen shortcut does, and key 4 returns to it.
    overlay->OnKeyDown(Qt::Key_1, {});
    EXPECT_FALSE(overlay->IsPointerMode());
    overlay->OnKeyDown(Qt::Key_4, {});
    EXPECT_TRUE(overlay->IsPointerMode());
}

TEST_F(ShortcutTest, ShiftEscapeAsksToExitAndGoesNoFurther) {
    // The exit question is answered no, so the test checks that exactly one question was asked and
    // that nothing quit.
    dialogs.answers = {false};
    EXPECT_FALSE(overlay->OnKeyDown(Qt::Key_Escape, Qt::ShiftModifier));
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(quits, 0);
}

TEST_F(ShortcutTest, CtrlCCopiesTheWholePrimaryScreenAfterTheOverlayIsOnIt) {
    EXPECT_FALSE(overlay->OnKeyDown(Qt::Key_C, Qt::ControlModifier));
    EXPECT_EQ(server.syncCalls, 1) << "what just changed must reach the screen first";
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(server.lastGrab, primary);
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), primary.size());
    // Only the low 24 bits are compared, so the alpha of the clipboard pixel plays no part.
    EXPECT_EQ(copied.pixel(3, 3) & 0xFFFFFF, server.screenColour.rgb() & 0xFFFFFF);
}

TEST_F(ShortcutTest, RegionIsCopiedInScreenCoordinatesOfADisplayAwayFromTheOrigin) {
    // A region at (10, 20) on a display whose origin is (1920, 200) is grabbed at (1930, 220). Its
    // size of 300 × 100 is unchanged.
    overlay->SelectDisplay(1); // at (1920, 200)
    overlay->clipRegion = QRect(10, 20, 300, 100);
    overlay->CopyRegionToClipboard();
    EXPECT_EQ(server.lastGrab, QRect(1930, 220, 300, 100));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(300, 100));
}
} // namespace

namespace {
// Keys 1 to 4 and 9 are the main row's keys by their X key code, whatever the layout types with
// them; the keypad's digits and the next key of the row are nothing.
TEST_F(ShortcutTest, KeysOneToFourFollowTheKeyboardRowNotTheCharacter) {
    const struct {
        int key;
        quint32 keyCode;
        Qt::KeyboardModifiers modifiers;
        std::vector<CommandId> commands;
    } cases[] = {
        {Qt::Key_Ampersand, 10, {}, {ID_PEN}},        // AZERTY: "&" on the 1 key
        {Qt::Key_Eacute, 11, {}, {ID_MARKER}},        // "é"
        {Qt::Key_QuoteDbl, 12, {}, {ID_ERASER}},      // "\""
        {Qt::Key_Apostrophe, 13, {}, {ID_MOUSE}},     // "'"
        {Qt::Key_1, 10, Qt::ShiftModifier, {ID_PEN}}, // AZERTY's shifted digit
        {Qt::Key_2, 11, {}, {ID_MARKER}},             // QWERTY
        {Qt::Key_ParenLeft, 14, {}, {ID_LINE}},       // "(" on the 5 key
        {Qt::Key_Minus, 15, {}, {ID_ARROW}},          // "-" on the 6 key
        {Qt::Key_Egrave, 16, {}, {ID_RECTANGLE}},     // "è" on the 7 key
        {Qt::Key_Underscore, 17, {}, {ID_ELLIPSE}},   // "_" on the 8 key
        {Qt::Key_Ccedilla, 18, {}, {ID_LASER}},       // "ç" on the 9 key
        {Qt::Key_9, 0, {}, {ID_LASER}},               // no key code: the character
        {Qt::Key_Agrave, 19, {}, {}},                 // the 0 key
        {Qt::Key_1, 87, Qt::KeypadModifier, {}},      // keypad 1
        {Qt::Key_1, 38, {}, {}},                      // a layout with 1 elsewhere
    };
    for (const auto& c : cases) {
        dispatched.clear();
        // The third argument is the X key code. Codes 10 to 18 give the tools in row order
        // whatever character arrives, while code 0 falls back to the character.
        overlay->OnKeyDown(c.key, c.modifiers, c.keyCode);
        // The key code is streamed rather than the key, because the key depends on the layout.
        EXPECT_EQ(dispatched, c.commands) << "key code " << c.keyCode;
    }
}
} // namespace
