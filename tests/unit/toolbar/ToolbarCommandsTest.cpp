// What each toolbar button does, and which of the record group show.
#include "CToolbarCommands.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
// Each row maps a control id to its expected action. Some commands have more than one id: 1005 and
// 1018 both record, and 1006, 1017 and 1019 all pause. Row 1013 is the only one that hides the
// toolbar, sends command 0 and skips finishing the text. Row 1016 (text) also does not finish the
// text first.
TEST(ToolbarCommands, ControlIdentifiersAndTheirCommands) {
    const struct {
        int id;
        bool finishesText;
        const char* dropDown;
        CommandId command;
        bool hides;
    } rows[] = {
        {1000, true, "pen", ID_PEN, false},
        {1001, true, "marker", ID_MARKER, false},
        {1002, true, "eraser", ID_ERASER, false},
        {1003, true, nullptr, ID_MOUSE, false},
        {1004, true, "clear", ID_CLEAR, false},
        {1005, true, nullptr, ID_RECORD, false},
        {1018, true, nullptr, ID_RECORD, false},
        {1006, true, nullptr, ID_PAUSE, false},
        {1017, true, nullptr, ID_PAUSE, false},
        {1019, true, nullptr, ID_PAUSE, false},
        {1007, true, nullptr, ID_EXIT, false},
        {1008, true, "scene", ID_WHITEBOARD, false},
        {1009, true, nullptr, ID_NEW_PAGE, false},
        {1010, true, nullptr, ID_NEXT_PAGE, false},
        {1011, true, nullptr, ID_PREVIOUS_PAGE, false},
        {1012, true, "save", ID_SAVE, false},
        {1013, false, nullptr, 0, true},
        {1015, true, "webcam", ID_WEBCAM, false},
        {1016, false, "text", ID_TEXT, false},
        {1021, true, "shapes", ID_LINE, false},
        {1030, true, nullptr, ID_LASER, false},
    };
    for (const auto& row : rows) {
        const auto action = CToolbarCommands::ForControl(row.id);
        ASSERT_TRUE(action.has_value()) << row.id;
        EXPECT_EQ(action->finishTextFirst, row.finishesText) << row.id;
        // Both sides are wrapped in QString, so a null `dropDown` on either side compares equal to
        // the other null. A row with nullptr therefore expects no drop-down at all.
        EXPECT_EQ(QString(action->dropDown), QString(row.dropDown)) << row.id;
        EXPECT_EQ(action->command, row.command) << row.id;
        EXPECT_EQ(action->hideToolbar, row.hides) << row.id;
    }
    // Ids below the range, gaps inside it (1014, 1020, 1022) and negative ids all yield no action.
    for (int id : {0, 999, 1014, 1020, 1022, -1})
        EXPECT_FALSE(CToolbarCommands::ForControl(id).has_value()) << id;
}

// The third argument of IsVisible stands for recording and the fourth for paused. Traced through
// the table: idle shows "record" and "clip", recording shows "stop" and "pause", and paused shows
// "stop" and "resume". "pen" and "pageInfo" show in every state. The case of paused without
// recording is not exercised.
TEST(ToolbarCommands, RecordGroupVisibility) {
    const QStringList names{"record", "stop", "clip", "pause", "resume", "pen", "pageInfo"};
    const struct {
        bool recording, paused;
        QStringList visible;
    } states[] = {
        {false, false, {"record", "clip", "pen", "pageInfo"}},
        {true, false, {"stop", "pause", "pen", "pageInfo"}},
        {true, true, {"stop", "resume", "pen", "pageInfo"}},
    };
    for (const auto& state : states) {
        QStringList visible;
        for (const QString& name : names)
            if (CToolbarCommands::IsVisible(name, true, state.recording, state.paused))
                visible << name;
        EXPECT_EQ(visible, state.visible) << state.recording << state.paused;
        // With the second argument false, every name is hidden whatever the recording state.
        for (const QString& name : names)
            EXPECT_FALSE(CToolbarCommands::IsVisible(name, false, state.recording, state.paused))
                << "a tab shows no button";
    }
}

TEST(ToolbarCommands, PageCounterText) {
    // The first argument is a zero-based page index and the second is the page count. So index 2
    // of 3 reads "3 / 3", and index 0 of 1 reads "1 / 1".
    EXPECT_EQ(CToolbarCommands::PageInfo(2, 3), "3 / 3");
    EXPECT_EQ(CToolbarCommands::PageInfo(0, 1), "1 / 1");
}
} // namespace
