#pragma once
// The effects shown over the overlay (spotlight, magnifier): turned on and off by their
// commands, stepped at the display's rate only while one is on, given the keys and the wheel
// before the current tool, and composed over the surface and the previews. The pointer is read
// from the display server at each frame, never grabbed, so in pointer mode clicks still reach
// the programs beneath.
#include "CMagnifier.h"
#include "CSpotlight.h"

#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

class IDialogs;
class IDisplayServer;
class IScreenGrabber;
class QPainter;

class COverlayEffects {
public:
    // What the effects need of the overlay.
    struct CHost {
        // The overlay's rectangle on the virtual desktop (logical) and its device pixel ratio.
        std::function<QRect()> overlayRect;
        std::function<qreal()> ratio;
        // A rectangle of the virtual desktop (logical) in the screen's device pixels.
        std::function<QRect(const QRect&)> toDevice;
        // Presents a changed region (overlay coordinates), at most once per display frame.
        std::function<void(const QRegion&)> present;
        std::function<qreal()> framePeriodMs;
        std::function<std::uint32_t()> clock;
    };
    enum EEffect { kSpotlight, kMagnifier, kEffectCount };

    COverlayEffects(IDisplayServer& displayServer, IDialogs& dialogs, CHost host);
    ~COverlayEffects();

    // The effect's command: on when it is off, else off. An effect that cannot run here (no
    // compositing manager, no way to read the screen) says why and stays off.
    void Toggle(EEffect which);
    bool IsOn(EEffect which) const { return At(which).IsOn(); }
    bool AnyOn() const;
    // The spotlight-larger and spotlight-smaller commands (while the spotlight is on).
    void GrowSpotlight(int steps);
    // Where the magnifier reads the screen: a grabber of its own (the recorder's runs on
    // another thread). Without one it says `unavailable` (or that it cannot read the screen).
    void SetScreenGrabber(std::unique_ptr<IScreenGrabber> grabber, QString unavailable = {});
    // A compositing manager came or went: without one, the effects that need it go, once said.
    void CompositingChanged(bool compositing);

    // One display frame: the effects follow the pointer and what changed is presented. The
    // frame timer calls it; tests call it directly.
    void OnFrame();
    bool IsTicking() const { return m_timer.isActive(); }

    // Keys and the wheel while the overlay has the keyboard; true: an effect took them.
    bool Key(int key, Qt::KeyboardModifiers modifiers);
    bool Wheel(int angleDelta, Qt::KeyboardModifiers modifiers);

    // The effects over what the overlay has painted within `rect` (overlay coordinates).
    void Paint(QPainter& painter, const QRect& rect) const;

    CSpotlight& Spotlight() { return m_spotlight; }
    CMagnifier& Magnifier() { return m_magnifier; }

private:
    IOverlayEffect& At(EEffect which);
    const IOverlayEffect& At(EEffect which) const;
    IOverlayEffect::CFrame MakeFrame();
    void Present(const QRegion& region);
    void UpdateTimer();
    // Turns an effect off and tells the user why.
    void TurnOff(IOverlayEffect& effect, const QString& why);

    IDisplayServer& m_displayServer;
    IDialogs& m_dialogs;
    CHost m_host;
    CSpotlight m_spotlight;
    CMagnifier m_magnifier;
    std::unique_ptr<IScreenGrabber> m_grabber;
    QPoint m_lastPointer; // on the virtual desktop, for a frame the server cannot tell it
    bool m_pointerKnown = false;
    QTimer m_timer;
};
