/*
 * Maps a key press to the overlay's action for it, a command and two flags; any key not matched
 * gives a default-constructed action.
 */
#include "COverlayKeys.h"

#include "CMainRowDigits.h"

COverlayKeyAction COverlayKeys::Lookup(int key, Qt::KeyboardModifiers modifiers,
                                       quint32 nativeScanCode) {
    // Keys 1 to 9 by their place on the keyboard, whatever the layout prints on them.
    if (const int digit = CMainRowDigits::Digit(key, nativeScanCode, modifiers))
        return {CMainRowDigits::CommandOf(digit), false, true};
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return {ID_CLEAR, false, true};
    case Qt::Key_Escape:
        // Plain Escape gives the empty action; only Shift+Escape asks to exit.
        if (modifiers.testFlag(Qt::ShiftModifier))
            return {ID_EXIT, false, false};
        return {};
    case Qt::Key_Space:
        return {0, false, false};
    case Qt::Key_Left:
        return {ID_PREVIOUS_PAGE, false, true};
    case Qt::Key_Right:
        return {ID_NEXT_PAGE, false, true};
    case Qt::Key_C:
        if (modifiers.testFlag(Qt::ControlModifier))
            return {0, true, false};
        return {};
    case Qt::Key_N:
        return {ID_NEW_PAGE, false, true};
    // Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo.
    case Qt::Key_Z:
        if (!modifiers.testFlag(Qt::ControlModifier))
            return {};
        // With Ctrl held, Shift turns undo into redo; Z without Ctrl was already rejected above.
        return {modifiers.testFlag(Qt::ShiftModifier) ? ID_REDO : ID_UNDO, false, false};
    case Qt::Key_Y:
        if (!modifiers.testFlag(Qt::ControlModifier))
            return {};
        return {ID_REDO, false, false};
    default:
        return {};
    }
}
