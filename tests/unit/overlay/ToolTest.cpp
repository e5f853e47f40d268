// The drawing tools through their interface, on a page of their own: what each press / move /
// tick / release leaves on the page, in the undo history and on the preview layer; and the
// canvas's changed boxes, which must hold every pixel a write changes at any device ratio.
#include "CCanvas.h"
#include "CEraserTool.h"
#include "CFont.h"
#include "CMarkerTool.h"
#include "CPenTool.h"
#include "CPreviewLayer.h"
#include "CRegionTool.h"
#include "CShapeTool.h"
#include "CStringFormat.h"
#include "CToolValues.h"
#include "CUndoHistory.h"
#include "ToolTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {
// Makes a shape tool that draws in pen ink.
std::unique_ptr<ITool> Shape(CHost& host, CShapeTool::EShape shape) {
    return CShapeTool::Make(shape, host, CShapeTool::EInk::Pen, true);
}

// Compares each row's first width * 4 bytes using a's size, so b must be at least as large. Any
// row padding past the pixels is ignored.
bool SameBytes(const QImage& a, const QImage& b) {
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), static_cast<size_t>(a.width()) * 4))
            return false;
    return true;
}

// The box of the pixels that differ, in device pixels.
QRect Differing(const QImage& a, const QImage& b) {
    // Starts empty; uniting the first differing pixel gives that pixel, so an empty result means
    // the images match.
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

TEST(Tools, EachToolsDragLeavesThePageTheUndoHistoryAndThePreviewsAsItShould) {
    // '+' a tick, 'e' Esc, 'c' a cancel before the release (a page command in the middle of the
    // drag).
    const struct {
        // Names the case for SCOPED_TRACE.
        const char* what;
        std::function<std::unique_ptr<ITool>(CHost&)> make;
        // Steps applied after the press: 'm' moves by (40, 15), plus the characters listed above.
        const char* script;
        bool pageChanged;
        // The number of undo steps the host must hold afterwards.
        size_t steps;
    } cases[] = {
        {"pen, ticked", [](CHost& h) { return std::make_unique<CPenTool>(h); }, "m+m+r", true, 1},
        {"pen, released before any tick", [](CHost& h) { return std::make_unique<CPenTool>(h); },
         "mmr", true, 1},
        {"pen, a click", [](CHost& h) { return std::make_unique<CPenTool>(h); }, "+r", false, 0},
        {"pen, cancelled", [](CHost& h) { return std::make_unique<CPenTool>(h); }, "m+mcmr", true,
         1},
        {"marker",
         [](CHost& h) {
             auto marker = std::make_unique<CMarkerTool>(h);
             // The marker is given kSize at ratio 1 before use; the pen and eraser get no such
             // call.
             marker->Resize(kSize, 1.0);
             return marker;
         },
         "m+m+r", true, 1},
        {"eraser", [](CHost& h) { return std::make_unique<CEraserTool>(h); }, "m+m+r", true, 1},
        {"region", [](CHost& h) { return std::make_unique<CRegionTool>(h, h.selected); }, "m+r",
         false, 0},
        {"line", [](CHost& h) { return Shape(h, CShapeTool::EShape::Line); }, "m+m+r", true, 1},
        {"arrow, released before any tick",
         [](CHost& h) { return Shape(h, CShapeTool::EShape::Arrow); }, "mmr", true, 1},
        {"rectangle", [](CHost& h) { return Shape(h, CShapeTool::EShape::Rectangle); }, "m+m+r",
         true, 1},
        {"ellipse", [](CHost& h) { return Shape(h, CShapeTool::EShape::Ellipse); }, "m+m+r", true,
         1},
        {"ellipse, a click", [](CHost& h) { return Shape(h, CShapeTool::EShape::Ellipse); }, "+r",
         false, 0},
        {"rectangle, Esc", [](CHost& h) { return Shape(h, CShapeTool::EShape::Rectangle); },
         "m+em+r", false, 0},
        {"line, cancelled", [](CHost& h) { return Shape(h, CShapeTool::EShape::Line); }, "m+cmr",
         false, 0},
        {"pen, Shift held at the press",
         [](CHost& h) {
             // Modifiers are set on the host before the tool is made, so they are already held at
             // the press.
             h.held.shift = true;
             return std::make_unique<CPenTool>(h);
         },
         "m+m+r", true, 1},
        {"pen, Ctrl held, Esc",
         [](CHost& h) {
             h.held.control = true;
             return std::make_unique<CPenTool>(h);
         },
         "m+em+r", false, 0},
        {"marker, Tab held",
         [](CHost& h) {
             h.held.tab = true;
             auto marker = std::make_unique<CMarkerTool>(h);
             marker->Resize(kSize, 1.0);
             return marker;
         },
         "m+m+r", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CHost host;
        auto tool = c.make(host);
        // Ink for the eraser to take away.
        host.Page().fill(QColor(0, 128, 0, 200));
        tool->Chosen();
        const QImage before = host.Page().copy();
        QPoint at(20, 30);
        tool->Press(at);
        // Every tool wants ticks once pressed.
        EXPECT_TRUE(tool->WantsTicks());
        for (const char* s = c.script; *s; ++s) {
            switch (*s) {
            case 'm':
                at += QPoint(40, 15);
                tool->Move(at);
                break;
            case '+':
                tool->Tick(0);
                // The preview is only checked for tools that do not write the page and only after
                // a move, since a drag that has not moved has nothing to preview.
                if (!tool->WritesPage() && at != QPoint(20, 30)) {
                    EXPECT_FALSE(host.previews.IsEmpty()) << "the drag is previewed";
                }
                break;
            case 'e':
                EXPECT_TRUE(tool->Key(Qt::Key_Escape, Qt::NoModifier)) << "Esc is taken";
                EXPECT_TRUE(host.previews.IsEmpty()) << "Esc takes the rubber band away";
                break;
            case 'c':
                tool->Cancel();
                EXPECT_FALSE(tool->WantsTicks());
                break;
            case 'r':
                tool->Release(at);
                break;
            }
        }
        // After the script, every case must have stopped ticking, closed its undo step, dropped
        // its previews and left no writes outside a step.
        EXPECT_FALSE(tool->WantsTicks());
        EXPECT_EQ(!SameBytes(host.Page(), before), c.pageChanged);
        EXPECT_EQ(host.Steps(), c.steps);
        EXPECT_FALSE(host.undo.IsStepOpen());
        EXPECT_TRUE(host.previews.IsEmpty()) << "no preview outlives its drag";
        EXPECT_EQ(host.undo.UntouchedWrites(), 0);
        if (c.steps) {
            // Undoing the one step must restore the page byte for byte.
            ASSERT_TRUE(CUndoHistory::Undo(*host.pages.front()));
            EXPECT_TRUE(SameBytes(host.Page(), before));
        }
    }
}

TEST(Tools, TheRegionToolHandsOverTheNormalisedRegion) {
    CHost host;
    CRegionTool tool(host, host.selected);
    tool.Press(QPoint(150, 100));
    tool.Move(QPoint(51, 21));
    tool.Release(QPoint(51, 21));
    // Pressed at (150, 100) and released at (51, 21), the region is normalised to the pixels
    // strictly between the two corners. It runs from 52..149 across and 22..99 down, so 98 x 78.
    EXPECT_EQ(host.selected, QRect(52, 22, 98, 78));
}

TEST(Canvas, EveryWriteChangesNothingOutsideTheBoxItReportsAtAnyRatio) {
    const struct {
        const char* what;
        std::function<QRect(CCanvas&)> write;
    } writes[] = {
        {"a thick spline swinging past its points",
         [](CCanvas& c) {
             // A spline through these points swings beyond them, so the box must come from the
             // curve and not just the points.
             return c.StrokeSpline(CPen(0xFFFF0000, 10.0f),
                                   {{10, 60}, {40, 5}, {45, 110}, {90, 60}, {60, 60}});
         }},
        {"a thin line at the edge",
         [](CCanvas& c) {
             CGraphicsPath path;
             path.AddLines({{0, 0}, {199, 0}, {199, 119}});
             // A one-pixel line along the top and right edges, so part of the stroke lies outside
             // the image.
             return c.StrokePath(CPen(0xFF0000FF, 1.0f), path, ECompositingMode::SourceOver);
         }},
        {"a dot",
         [](CCanvas& c) {
             CGraphicsPath path;
             path.AddLines({{100, 60}, {100, 60}});
             // Two equal points make a 20-wide dot, written with SourceCopy.
             return c.StrokePath(CPen(0xFF0000FF, 20.0f), path, ECompositingMode::SourceCopy);
         }},
        {"text leaning past its measure",
         [](CCanvas& c) {
             CStringFormat format;
             format.SetLineAlignment(EStringAlignment::Center);
             // Letters with combining marks above and below, placed on an empty rectangle at (30,
             // 60) with the line centred there.
             return c.DrawString(QString::fromUtf8("j\u0327W\u00C5\u0301f\u0303"),
                                 CFont("Arial", 40, false), QRectF(QPointF(30, 60), QSizeF(0, 0)),
                                 format, 0xFF000000);
         }},
    };
    // Every write is checked at ratios 1, 1.5 and 2, each on a fresh host.
    for (qreal ratio : {1.0, 1.5, 2.0}) {
        for (const auto& w : writes) {
            SCOPED_TRACE(std::string(w.what) + " at " + std::to_string(ratio));
            CHost host(ratio);
            const QImage before = host.Page().copy();
            const QRect box = w.write(host.canvas);
            const QRect changed = Differing(before, host.Page());
            ASSERT_FALSE(changed.isEmpty());
            // The reported box in overlay coordinates, over the device pixels.
            const QRect device(
                QPoint(qFloor(box.left() * ratio), qFloor(box.top() * ratio)),
                QPoint(qCeil((box.right() + 1) * ratio), qCeil((box.bottom() + 1) * ratio)));
            EXPECT_TRUE(device.contains(changed))
                << "changed " << changed.x() << "," << changed.y() << " " << changed.width() << "x"
                << changed.height();
            // The canvas reports the same box through TakeChanged as the write returned.
            EXPECT_EQ(host.canvas.TakeChanged(), box);
            // Each host sees one write, so the single step shows that a write outside a drag is
            // closed as its own step.
            EXPECT_EQ(host.Steps(), 1u) << "a write outside a drag is a step of its own";
            EXPECT_EQ(host.undo.UntouchedWrites(), 0);
        }
    }
}
} // namespace
