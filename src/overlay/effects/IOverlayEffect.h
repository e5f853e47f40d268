#pragma once
// An effect shown over everything the overlay shows (the spotlight's dimming, the magnifier's
// lens). It follows the pointer at the display's rate while it is on, in pointer mode too,
// never writes to the page and never takes the mouse. The overlay's effects holder
// (COverlayEffects) steps it at each display frame, presents what it says changed and composes
// it over the surface and the previews.
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <Qt>
#include <cstdint>

class QPainter;

class IOverlayEffect {
public:
    // What an effect sees at a display frame: the pointer and the overlay, in overlay
    // coordinates (logical pixels), and the overlay's device pixel ratio.
    struct CFrame {
        QPoint pointer;
        QSize overlaySize;
        qreal ratio = 1.0;
        std::uint32_t nowMs = 0;
    };

    virtual ~IOverlayEffect() = default;

    // Whether the effect shows only where per-pixel alpha means something.
    virtual bool NeedsCompositor() const { return true; }
    // What the user is told when it is asked for without a compositing manager.
    virtual QString NoCompositorText() const = 0;
    // Why it cannot start here (no way to read the screen, say); empty: it can.
    virtual QString Unavailable() const { return {}; }

    bool IsOn() const { return m_on; }
    // Turned on at `frame`; returns where it shows.
    virtual QRegion Start(const CFrame& frame) = 0;
    // Turned off; returns where it showed.
    virtual QRegion Stop() = 0;
    // One display frame: follows the pointer. Returns where what it shows changed (empty: the
    // frame needs no present).
    virtual QRegion Step(const CFrame& frame) = 0;
    // Set when a frame failed for good (the screen could not be read): the holder turns the
    // effect off and tells the user this.
    virtual QString Problem() const { return {}; }

    // Paints the effect over what the overlay shows within `rect` (overlay coordinates).
    virtual void Paint(QPainter& painter, const QRect& rect) const = 0;

    // Keys and the wheel while the overlay has the keyboard; true: the effect took them (the
    // next Step shows what they changed).
    virtual bool Key(int /*key*/, Qt::KeyboardModifiers /*modifiers*/) { return false; }
    virtual bool Wheel(int /*angleDelta*/, Qt::KeyboardModifiers /*modifiers*/) { return false; }

protected:
    bool m_on = false;
};
