#pragma once
// What the tools need of the overlay: the page to write to, the values to draw with, the layer
// to preview on, and the scene the page is shown over.
#include "CHeldKeys.h"
#include "GraphicsTypes.h"

#include <QRect>

class CCanvas;
class CPreviewLayer;
struct CToolValues;

class IToolHost {
public:
    virtual CCanvas& Canvas() = 0;
    virtual CPreviewLayer& Previews() = 0;
    virtual const CToolValues& Values() const = 0;
    // The overlay's rectangle on the virtual desktop.
    virtual QRect OverlayRect() const = 0;
    // The desktop shows through (true), or a board of BackgroundColour covers it.
    virtual bool IsDesktopScene() const = 0;
    virtual ARGB BackgroundColour() const = 0;
    // Shift, Ctrl and Tab as the keyboard holds them now, whichever window has it.
    virtual CHeldKeys HeldKeys() const { return {}; }
    // The region selection ended with `region` (normalised, overlay coordinates).
    virtual void RegionSelected(const QRect& region) = 0;
    // Where a point the tool was given shows on the overlay (the zoom magnifies what the tools
    // draw on).
    virtual QPoint ShownAt(const QPoint& at) const { return at; }
    // Whether a compositing manager blends the overlay's translucent pixels with the desktop;
    // without one, ink that would fade stays opaque until it goes.
    virtual bool IsCompositing() const { return true; }

protected:
    ~IToolHost() = default;
};
