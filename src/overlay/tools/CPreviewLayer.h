#pragma once
// What the tools show without writing it to the page: the text being typed, the region being
// dragged, the laser's fading ink, the clip region's frame. The overlay composes this layer over
// its surface when it presents, so the surface only ever holds the page over the background, and
// taking a preview away costs no rebuild.
//
// Two previews live side by side: the current tool's (a drag, a bubble) and ink that fades on its
// own (the laser), which goes on fading while another tool previews its drag.
#include <QImage>
#include <QRect>
#include <QRegion>

class QPainter;

enum class EPreview { Tool, Fading };

class CPreviewLayer {
public:
    // The overlay's size changed: what the layer shows is dropped.
    void Resize(const QSize& logicalSize, qreal devicePixelRatio);

    // A preview drawn anew: the picture to draw on, in overlay coordinates, with the last
    // picture of that preview wiped from it. Say where the new one went with Drawn. The picture
    // exists only while the preview is shown.
    QImage& Redraw(EPreview which = EPreview::Tool);
    void Drawn(const QRegion& area, EPreview which = EPreview::Tool);
    // The preview is gone.
    void Clear(EPreview which = EPreview::Tool);
    bool IsEmpty(EPreview which = EPreview::Tool) const { return Of(which).area.isEmpty(); }
    // No preview and no frame.
    bool ShowsNothing() const;

    // The clip region's dash-dot-dot frame, one pixel outside `region`; an empty region has none.
    void SetFrame(const QRect& region);

    // Where what the layer shows changed since the last call (overlay coordinates): only those
    // boxes need presenting, not the rectangle around them.
    QRegion TakeDirty();

    // The layer over what `painter` has painted within `rect` (overlay coordinates).
    void Compose(QPainter& painter, const QRect& rect) const;

private:
    struct Preview {
        QImage picture; // at the surface's resolution
        QRegion area;   // where it is drawn
    };
    static QRect FrameBox(const QRect& region);
    Preview& Of(EPreview which) { return m_previews[static_cast<int>(which)]; }
    const Preview& Of(EPreview which) const { return m_previews[static_cast<int>(which)]; }

    QSize m_size;
    qreal m_ratio = 1.0;
    Preview m_previews[2];
    QRect m_frame; // the clip region framed, or empty
    QRegion m_dirty;
};
