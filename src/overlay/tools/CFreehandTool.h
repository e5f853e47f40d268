#pragma once
// The base of the tools that draw along the pointer's path (pen, marker, eraser): the points
// gathered since the last drawing are drawn as one segment as soon as they are in (or at the
// tick), the last point kept to join the next; the whole drag is one undo step. A tool with a
// shape ink draws a shape instead when the keys that choose one are held at the press
// (CShapeTool::ChosenByKeys).
#include "CShapeTool.h"
#include "ITool.h"
#include "IToolHost.h"

#include <memory>
#include <optional>
#include <vector>

class CFreehandTool : public ITool {
public:
    explicit CFreehandTool(IToolHost& host) : m_host(host) {}

    bool WritesPage() const override { return true; }
    void Press(const QPoint& at) override;
    void Move(const QPoint& at) override;
    void MovesIn() override {
        if (m_shape)
            m_shape->MovesIn();
        else
            DrawGathered();
    }
    void Release(const QPoint& at) override;
    void Cancel() override;
    bool WantsTicks() const override { return m_shape ? m_shape->WantsTicks() : m_dragging; }
    void Tick(std::uint32_t nowMs) override;
    bool Key(int key, Qt::KeyboardModifiers modifiers) override;

protected:
    // A stroke begins.
    virtual void StrokeBegins() {}
    // Draws one segment through `points` (two or more, going somewhere; the first is the last
    // point of the segment before, or where the stroke began) through the canvas.
    virtual void DrawSegment(const std::vector<QPoint>& points) = 0;
    // The stroke is ending (released or cancelled) and its undo step not closed yet: whatever
    // the tool held back from the page goes to it now, and its preview goes.
    virtual void WriteHeldBack() {}
    // The stroke ended and is on the page.
    virtual void StrokeEnded() {}
    // The ink of the shapes drawn with held keys; none: held keys change nothing.
    virtual std::optional<CShapeTool::EInk> ShapeInk() const { return std::nullopt; }
    // A shape drawn with held keys wrote `box` (overlay coordinates; empty: nothing).
    virtual void ShapeEnded(const QRect& /*box*/) {}

    IToolHost& m_host;

private:
    void DrawGathered();
    // What was gathered since the last tick is drawn, not dropped: a quick stroke keeps its
    // end. A click without a move still draws nothing.
    void FinishSoFar();

    bool m_dragging = false;
    std::vector<QPoint> m_points;
    std::unique_ptr<CShapeTool> m_shape; // what this drag draws instead of a stroke, if anything
};
