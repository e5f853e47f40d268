// The laser's fade time in the settings file and on the Preferences sheet: read back within its
// range whatever the file holds, and taken from the sheet on OK only.
#include "CDrawingPage.h"
#include "CDrawingSettings.h"
#include "CFakeDialogs.h"
#include "CFakeGlobalKeys.h"
#include "CPreferences.h"
#include "CRavlinPropertySheet.h"
#include "HotKeyTable.h"

#include <QDoubleSpinBox>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(DrawingSettings, TheFadeTimeReadsBackWithinItsRange) {
    QTemporaryDir dir;
    const struct {
        const char* stored; // null: none
        int fadeMs;
    } cases[] = {
        {nullptr, 1500}, {"2500", 2500}, {" 700 ", 700}, {"100", 500},  {"99999999999", 5000},
        {"-3", 500},     {"abc", 1500},  {"", 1500},     {"1.5", 1500},
    };
    for (const auto& c : cases) {
        // Each case opens the same file again, and clear() removes whatever the previous case
        // stored, so no case sees another's value.
        QSettings settings(dir.path() + "/Ravlin.conf", QSettings::IniFormat);
        settings.clear();
        if (c.stored)
            settings.setValue("Drawing/LaserFadeMs", c.stored);
        int fadeMs = 1500;
        CDrawingSettings::Load(fadeMs, settings);
        EXPECT_EQ(fadeMs, c.fadeMs) << (c.stored ? c.stored : "none");
    }
    // Round trip through the same file: sync() writes the saved value out before it is loaded
    // back, and starting from 0 shows that Load set the 3000.
    QSettings settings(dir.path() + "/Ravlin.conf", QSettings::IniFormat);
    CDrawingSettings::Save(3000, settings);
    settings.sync();
    int fadeMs = 0;
    CDrawingSettings::Load(fadeMs, settings);
    EXPECT_EQ(fadeMs, 3000);
}

TEST(DrawingSettings, ThePreferencesSheetSetsTheFadeTimeOnOkOnly) {
    CFakeGlobalKeys keys;
    HotKeyTable table{keys};
    // The sheet is built from this table, so it needs the default entries before it is opened.
    table.BuildDefaultHotKeys();
    for (const bool ok : {true, false}) {
        CFakeDialogs dialogs;
        dialogs.onModal = [ok](QDialog& dialog) {
            auto& sheet = dynamic_cast<CRavlinPropertySheet&>(dialog);
            EXPECT_EQ(sheet.Pages().item(1)->text(), "Drawing");
            EXPECT_DOUBLE_EQ(sheet.Drawing().LaserFade().value(), 2.0);
            EXPECT_DOUBLE_EQ(sheet.Drawing().LaserFade().minimum(), 0.5);
            EXPECT_DOUBLE_EQ(sheet.Drawing().LaserFade().maximum(), 5.0);
            sheet.Drawing().LaserFade().setValue(3.5);
            return ok;
        };
        int enabled = 1;
        int fadeMs = 2000;
        CPreferences::Run(table, enabled, dialogs, nullptr, &keys, {}, fadeMs);
        EXPECT_EQ(fadeMs, ok ? 3500 : 2000);
    }
}
