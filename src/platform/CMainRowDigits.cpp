/*
 * Turns a key event into a main-row digit, trusting the X key code when one is given and Qt's key
 * otherwise, and turns that digit into a tool command.
 */
#include "CMainRowDigits.h"

#include <iterator>

int CMainRowDigits::Digit(int key, quint32 nativeScanCode, Qt::KeyboardModifiers modifiers) {
    if (modifiers.testFlag(Qt::KeypadModifier))
        return 0;
    if (nativeScanCode != 0) {
        if (nativeScanCode < kFirstKeyCode || nativeScanCode > kLastKeyCode)
            return 0;
        // Key code 10 gives 1 and 18 gives 9.
        return static_cast<int>(nativeScanCode - kFirstKeyCode) + 1;
    }
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return key - Qt::Key_1 + 1;
    return 0;
}

CommandId CMainRowDigits::CommandOf(int digit) {
    static constexpr CommandId kCommands[] = {ID_PEN,  ID_MARKER, ID_ERASER,    ID_MOUSE, ID_LINE,
                                              ID_ARROW, ID_RECTANGLE, ID_ELLIPSE, ID_LASER};
    if (digit < 1 || digit > static_cast<int>(std::size(kCommands)))
        return 0;
    // For example, CommandOf(9) gives ID_LASER.
    return kCommands[digit - 1];
}
