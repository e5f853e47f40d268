#pragma once
// The live magnifier: a round lens that follows the pointer at an offset and shows the area
// under the pointer twice as large, read from the screen again at each display frame. The lens
// never overlaps the area it magnifies (it would magnify itself): it goes beside the area, to
// the right, and to the other side, or below or above, where the display's edge leaves no room.
#include "IOverlayEffect.h"

#include <QImage>
#include <functional>

class CMagnifier : public IOverlayEffect {
public:
    static constexpr int kLensDiameter = 300; // logical pixels
    static constexpr int kZoom = 2;
    static constexpr int kAreaSize = kLensDiameter / kZoom;
    static constexpr int kRing = 3; // the lens's rim, around the picture
    static constexpr int kGap = 16; // between the area magnified and the lens

    // Where the magnifier reads the screen. `grab`: the screen's picture (after compositing,
    // at device pixels) of an area in overlay coordinates; a null image when it cannot be
    // read. `mayHaveChanged`: false when the screen surely shows what the last grab saw.
    struct CSource {
        std::function<QImage(const QRect& area)> grab;
        std::function<bool()> mayHaveChanged;
    };
    void SetSource(CSource source) { m_source = std::move(source); }
    // Why the screen cannot be read in this session, for the user (empty: it can).
    void SetUnavailable(QString why) { m_unavailable = std::move(why); }

    // The area magnified for a pointer at `pointer` and the box of the lens that shows it, on
    // an overlay of `overlaySize` (overlay coordinates).
    struct CPlace {
        QRect area;
        QRect lens;
    };
    static CPlace Place(const QPoint& pointer, const QSize& overlaySize);

    QString NoCompositorText() const override;
    QString Unavailable() const override;
    QRegion Start(const CFrame& frame) override;
    QRegion Stop() override;
    QRegion Step(const CFrame& frame) override;
    QString Problem() const override { return m_problem; }
    void Paint(QPainter& painter, const QRect& rect) const override;

    // Where the lens is shown now (empty: nowhere, the pointer is off the display).
    QRect LensBox() const { return m_lensBox; }
    // The screen's picture with every pixel opaque, in memory of its own.
    static QImage Opaque(const QImage& grabbed);

private:
    void MakeLens(const QImage& picture, qreal ratio);

    CSource m_source;
    QString m_unavailable;
    QString m_problem;
    QRect m_area;
    QRect m_lensBox;
    QImage m_lastPicture;
    QImage m_lens; // the lens as shown, at device pixels
};
