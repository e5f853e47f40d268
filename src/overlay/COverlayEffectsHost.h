#pragma once
// What the effects over the overlay need of it, made from the overlay.
#include "COverlayEffects.h"

class CMainWindow;

class COverlayEffectsHost {
public:
    static COverlayEffects::CHost Make(CMainWindow& overlay);
};
