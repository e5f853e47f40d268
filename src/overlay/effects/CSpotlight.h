#pragma once
// The spotlight: the display dimmed to 60 % black except a soft-edged circle around the
// pointer, which follows it. Its size changes with Ctrl+wheel and + / - while the overlay has
// the keyboard, and with the spotlight-larger and spotlight-smaller commands from anywhere.
// A moving circle presents only the boxes of its old and its new place.
#include "IOverlayEffect.h"

#include <QImage>

class CSpotlight : public IOverlayEffect {
public:
    static constexpr int kStartRadius = 150;
    static constexpr int kLeastRadius = 50;
    static constexpr int kMostRadius = 600;
    static constexpr int kRadiusStep = 25;
    // 60 % black.
    static constexpr int kDimAlpha = 153;

    QString NoCompositorText() const override;
    QRegion Start(const CFrame& frame) override;
    QRegion Stop() override;
    QRegion Step(const CFrame& frame) override;
    void Paint(QPainter& painter, const QRect& rect) const override;
    bool Key(int key, Qt::KeyboardModifiers modifiers) override;
    bool Wheel(int angleDelta, Qt::KeyboardModifiers modifiers) override;

    // The circle one step larger or smaller, within its limits; false when it was at the limit.
    bool Grow(int steps);
    int Radius() const { return m_radius; }
    // The box the circle and its soft edge take around `centre` (overlay coordinates).
    static QRect CircleBox(const QPoint& centre, int radius);

private:
    void MakeHole(qreal ratio);

    int m_radius = kStartRadius;
    int m_wheelRest = 0; // wheel travel short of a whole notch
    QSize m_overlaySize;
    QRect m_box;   // where the circle is shown now
    QImage m_hole; // the dimming over m_box with the circle cut out, at device pixels
};
