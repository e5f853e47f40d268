#pragma once
// The overlay's place on the displays: the display it covers, chosen from the menu or followed
// when monitors come and go, everything sized to it (pages, surfaces, the clip region, the
// text entry), and the toolbar's home on it.
#include "_DisplayContext.h"

#include <vector>

class CMainWindow;

class COverlayLayout {
public:
    explicit COverlayLayout(CMainWindow& overlay) : m_overlay(overlay) {}

    // The monitors changed: the overlay keeps its display, found by name, or goes to the
    // primary one when its display went; it is laid out again when what it covers changed; our
    // floating windows come back on screen.
    void FollowDisplays(std::vector<_DisplayEntry> displays);
    // The overlay over display `index` (the one it covers when there is none such): pages,
    // surfaces, the clip region and the text entry follow it; the toolbar goes to its home there
    // when asked.
    void LayOut(int index, bool placeToolbar);
    void CenterToolbar();
    // The tools' and previews' surfaces at the overlay's size and pixel ratio.
    void MakeSurfaces();

private:
    CMainWindow& m_overlay;
};
