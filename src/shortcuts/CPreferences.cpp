/*
 * Runs the Preferences sheet modally and applies its shortcut and drawing pages only on OK. It
 * then builds a balloon warning for shortcuts whose keys could not be registered. A module-level
 * pointer to the open sheet stops a second call from opening another one.
 */
#include "CPreferences.h"

#include "CDrawingPage.h"
#include "CRavlinHotKeys.h"
#include "CRavlinPropertySheet.h"
#include "HotKeyTable.h"
#include "IDialogs.h"

#include <QPointer>

namespace {
// The sheet while it is open: a second request (a click on a warning, the command line) brings
// it forward instead of opening another one inside its modal loop.
QPointer<CRavlinPropertySheet> g_openSheet;
} // namespace

void CPreferences::Run(HotKeyTable& table, int& hotKeysEnabled, IDialogs& dialogs, QWidget* owner,
                       const IGlobalKeys* layout, const Balloon& balloon, int& laserFadeMs) {
    if (g_openSheet) {
        g_openSheet->raise();
        g_openSheet->activateWindow();
        return;
    }
    // Switched off while the sheet runs and back on at the end; the early return above leaves the
    // flag as it was.
    hotKeysEnabled = 0;
    {
        CRavlinPropertySheet sheet(table, layout, owner, laserFadeMs);
        g_openSheet = &sheet;
        const bool confirmed = dialogs.RunModal(sheet);
        // Cleared right after the modal loop, before the sheet is destroyed at the end of the
        // block.
        g_openSheet = nullptr;
        if (confirmed) {
            sheet.Page().UpdateTable();
            table.DoUpdateHotKeys();
            laserFadeMs = sheet.Drawing().LaserFadeMs();
        }
    }
    const QString notice = UnavailableNotice(table);
    if (!notice.isEmpty() && balloon)
        balloon(QString::fromLatin1(kBalloonTitle), notice);
    hotKeysEnabled = 1;
}

QString CPreferences::UnavailableNotice(const HotKeyTable& table) {
    QString text;
    for (const auto& [name, entry] : table.Entries()) {
        if (entry.code == 0 || entry.valid)
            continue;
        if (text.isEmpty())
            text = "The Following keyboard shortcuts are not available:\n";
        text += QStringLiteral("\n%1:%2").arg(entry.label, entry.keyText);
    }
    if (!text.isEmpty())
        text += "\n\nClick to customize...";
    return text;
}
