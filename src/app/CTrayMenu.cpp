/*
 * Builds the tray menu from the first popup in the menu resource, fitted to a CTrayMenuState. It
 * marks the first item as the default and rewrites the texts of the toolbar, record and pause
 * items, each with its key text after a tab. It drops Pause when nothing is recording, sets the
 * check marks, and refills the Displays submenu. Items are looked up only at the top level, except
 * inside the two submenus that are found by caption.
 */
#include "CTrayMenu.h"

#include <algorithm>

namespace {
// Returns the first item at this level with the id, skipping separators and submenu items, or null
// when there is none.
CMenuItem* FindItem(std::vector<CMenuItem>& items, CommandId id) {
    for (CMenuItem& item : items)
        if (!item.separator && !item.IsPopup() && item.id == id)
            return &item;
    return nullptr;
}

// Checks every non-separator item with the id and clears all the others.
void CheckOnly(std::vector<CMenuItem>& items, CommandId id) {
    for (CMenuItem& item : items)
        item.checked = !item.separator && item.id == id;
}
} // namespace

CMenuPopup CTrayMenu::Build(const CMenuResource& resource, const CTrayMenuState& state) {
    if (resource.Popups().empty())
        return {};
    CMenuPopup menu = resource.Popups().front();
    std::vector<CMenuItem>& items = menu.items;

    for (CMenuItem& item : items)
        item.isDefault = false;
    if (!items.empty())
        items.front().isDefault = true;

    // For example, with the toolbar shown and the key text "F6", the item reads "Hide
    // Toolbar\tF6". An empty key leaves a bare tab.
    if (CMenuItem* toolbar = FindItem(items, ID_SHOW_TOOLBAR))
        toolbar->text = QStringLiteral("%1 Toolbar\t%2")
                            .arg(state.toolbarShown ? "Hide" : "Show", state.toolbarKey);
    if (CMenuItem* record = FindItem(items, ID_RECORD))
        record->text = QStringLiteral("%1\t%2").arg(
            state.recording ? "Stop Recording" : "Start Recording", state.recordKey);
    if (state.recording) {
        if (CMenuItem* pause = FindItem(items, ID_PAUSE)) {
            pause->text = QStringLiteral("%1\t%2").arg(
                state.paused ? "Resume Recording" : "Pause Recording", state.pauseKey);
            pause->checked = false;
        }
    } else {
        std::erase_if(items, [](const CMenuItem& item) {
            return !item.separator && !item.IsPopup() && item.id == ID_PAUSE;
        });
    }
    // The mouse and webcam items are only ever set to checked here; when the state is off, they
    // keep the check the resource gave them.
    if (CMenuItem* mouse = FindItem(items, ID_RECORD_MOUSE); mouse && state.recordPointer)
        mouse->checked = true;
    if (CMenuItem* webcam = FindItem(items, ID_WEBCAM); webcam && state.webcamShown)
        webcam->checked = true;
    if (CMenuItem* spotlight = FindItem(items, ID_SPOTLIGHT))
        spotlight->checked = state.spotlightOn;
    if (CMenuItem* magnifier = FindItem(items, ID_MAGNIFIER))
        magnifier->checked = state.magnifierOn;

    if (CMenuItem* displays = CMenuResource::FindPopupItemByCaption(items, "Displays")) {
        static const char* const kNames[kMostDisplays] = {
            "Primary Display", "Extended Display", "Extended Display #2", "Extended Display #3"};
        displays->popup.clear();
        // A count of 0 still gives one item and a count of 6 gives four. Item i gets the id
        // ID_DISPLAY_PRIMARY + i and is checked when i equals currentDisplay, so an index outside
        // the list checks no item.
        const int count = std::clamp(state.displayCount, 1, kMostDisplays);
        for (int i = 0; i < count; ++i)
            displays->popup.push_back({QString::fromLatin1(kNames[i]),
                                       static_cast<CommandId>(ID_DISPLAY_PRIMARY + i), false,
                                       i == state.currentDisplay, QString()});
    }
    if (CMenuItem* orientation =
            CMenuResource::FindPopupItemByCaption(items, "Toolbar Orientation"))
        CheckOnly(orientation->popup, state.toolbarVertical ? ID_VERTICAL : ID_HORIZONTAL);
    return menu;
}
