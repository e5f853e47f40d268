/*
 * Gives a tool under test one page, an undo history, a preview layer and tool values without a
 * window, answering each IToolHost query from a plain public field that a test can set or read.
 * The constructor puts one page of the given size and ratio into `pages` and sizes the preview
 * layer to match. `Page` and `Steps` read that first page. `Shown` paints the preview layer alone
 * onto a transparent image.
 */
#pragma once
// A page, its undo history, a preview layer and held keys: all a tool needs, without a window.
#include "CCanvas.h"
#include "CPreviewLayer.h"
#include "CToolValues.h"
#include "CUndoHistory.h"
#include "IToolHost.h"

#include <QPainter>

inline constexpr QSize kSize(200, 120);

class CHost : public IToolHost {
public:
    explicit CHost(qreal ratio = 1.0, QSize size = kSize) : size(size) {
        pages.push_back(std::make_unique<_PageContext>(size, ratio));
        previews.Resize(size, ratio);
        undo.SetChecking(true);
    }
    CCanvas& Canvas() override { return canvas; }
    CPreviewLayer& Previews() override { return previews; }
    const CToolValues& Values() const override { return values; }
    QRect OverlayRect() const override { return QRect(QPoint(0, 0), size); }
    bool IsDesktopScene() const override { return true; }
    ARGB BackgroundColour() const override { return 0x01FFFFFF; }
    void RegionSelected(const QRect& r) override { selected = r; }
    CHeldKeys HeldKeys() const override { return held; }
    bool IsCompositing() const override { return compositing; }

    QImage& Page() { return pages.front()->bitmap; }
    size_t Steps() const { return pages.front()->history.undo.size(); }
    // What the preview layer shows, alone.
    QImage Shown() const {
        QImage out(size, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter painter(&out);
        previews.Compose(painter, QRect(QPoint(0, 0), size));
        return out;
    }

    QSize size;
    CToolValues values;
    CUndoHistory undo;
    CCanvas::Pages pages;
    size_t current = 0;
    // Declared after `undo`, `pages` and `current` because members are built in declaration order.
    // The canvas is built from those three, so moving this line above them would hand it members
    // not yet constructed.
    CCanvas canvas{undo, pages, current};
    CPreviewLayer previews;
    QRect selected;
    CHeldKeys held;
    bool compositing = true;
};
