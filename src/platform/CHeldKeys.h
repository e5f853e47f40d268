#pragma once
// The keys that choose and shape a drawn figure, as the keyboard holds them now. Tab is no
// modifier, so it is read from the keyboard itself rather than from an event's modifiers: that
// way it counts whichever of our windows has the keyboard.
struct CHeldKeys {
    bool shift = false;
    bool control = false;
    bool tab = false;
};
