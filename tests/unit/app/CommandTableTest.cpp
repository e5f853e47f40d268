// The command set: every identifier known with its menu text, and dispatch by one table with
// ranges, where an identifier without a row does nothing.
#include "CCommandMap.h"
#include "CMenuResource.h"
#include "CommandIds.h"

#include "QtPrinters.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {
// Samples a few identifiers against their exact menu text, including trailing spaces and a tab
// with a format mark, so a changed string shows up.
TEST(CommandIds, MenuTextsAreThoseOfTheMenus) {
    const struct {
        CommandId id;
        const char* text;
    } cases[] = {
        {ID_SHOW_TOOLBAR, "Show Toolbar\t%s"},
        {ID_RECORD_MOUSE, "Record Mouse "},
        {ID_WEBCAM_LARGE, "Large Window (360 x 270)"},
        {ID_DISPLAY_EXTENDED_3, "Extended Display #3"},
        {ID_WHITEBOARD, "Whiteboard"},
        {ID_SCENE_WHITEBOARD, "Whiteboard"},
        {ID_TEXT_YELLOW, "Yellow"},
        {ID_PREFERENCES, "Preferences..."},
        {ID_UNDO, "Undo"},
        {ID_REDO, "Redo"},
        {ID_LINE, "Line"},
        {ID_ELLIPSE, "Ellipse"},
        {ID_LASER, "Laser Pointer"},
        {ID_SAVE_PAGES, "Save Pages..."},
        {ID_SPOTLIGHT, "Spotlight"},
        {ID_MAGNIFIER, "Magnifier"},
        {ID_BREAK_TIMER, "Break Timer"},
        {ID_ZOOM, "Zoom"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandMenuText(c.id), QString::fromLatin1(c.text)) << c.id;
    // An identifier with no row in the command table gives an empty text, not a placeholder.
    EXPECT_EQ(CommandMenuText(32772), QString());
    EXPECT_EQ(AllCommands().size(), 77u);
    // Each id must be strictly greater than the one before it, which also rules out a duplicate
    // identifier in the table.
    for (size_t i = 1; i < AllCommands().size(); ++i)
        EXPECT_LT(AllCommands()[i - 1].id, AllCommands()[i].id);
}

TEST(CommandIds, EveryMenuItemCarriesTheCommandItsTextNames) {
    // An item whose identifier was renumbered would run another command than it says.
    // Three items say more than the command's own text (the tray rewrites two as it opens).
    const std::map<CommandId, QString> longer = {{ID_RECORD, "Start Recording"},
                                                 {ID_PAUSE, "Pause Recording"},
                                                 {ID_SAVE, "Save Screenshot..."}};
    // Both menu resources are walked; an empty load fails here rather than passing with nothing
    // checked.
    for (const int number : {133, 134}) {
        const CMenuResource menus = CMenuResource::Load(number);
        ASSERT_FALSE(menus.Popups().empty()) << number;
        // Held in a std::function so the lambda can call itself for popups nested at any depth.
        std::function<void(const std::vector<CMenuItem>&)> check =
            [&](const std::vector<CMenuItem>& items) {
                for (const CMenuItem& item : items) {
                    if (item.IsPopup()) {
                        check(item.popup);
                    } else if (!item.separator) {
                        // Only the text before the first tab is compared, so "Show Toolbar\t%s"
                        // and an item reading "Show Toolbar" agree; the three longer captions are
                        // matched in full.
                        EXPECT_EQ(longer.count(item.id)
                                      ? longer.at(item.id)
                                      : CommandMenuText(item.id).section('\t', 0, 0),
                                  item.text.section('\t', 0, 0))
                            << number << " " << item.id;
                    }
                }
            };
        for (const CMenuPopup& popup : menus.Popups())
            check(popup.items);
    }
}

TEST(CommandMap, DispatchesSinglesAndRangesAndIgnoresTheRest) {
    CCommandMap map;
    std::vector<int> calls;
    map.On(ID_EXIT, [&] { calls.push_back(ID_EXIT); });
    // The range includes both ends, and the handler gets the id itself; pushing its offset makes
    // ID_DISPLAY_PRIMARY record 0 and ID_DISPLAY_EXTENDED_3 record 3.
    map.OnRange(ID_DISPLAY_PRIMARY, ID_DISPLAY_EXTENDED_3,
                [&](CommandId id) { calls.push_back(id - ID_DISPLAY_PRIMARY); });

    const struct {
        CommandId id;
        bool handled;
    } cases[] = {
        {ID_EXIT, true},
        {ID_DISPLAY_PRIMARY, true},
        {ID_DISPLAY_EXTENDED_3, true},
        {ID_DISPLAY_PRIMARY - 1, false},
        {ID_DISPLAY_EXTENDED_3 + 1, false},
        {0, false},
        {0xFFFF, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(map.Dispatch(c.id), c.handled) << c.id;
    // Unhandled ids add nothing, so the calls are exactly the three handled cases, in the order
    // dispatched.
    EXPECT_EQ(calls, (std::vector<int>{ID_EXIT, 0, 3}));
}
} // namespace
