// Presenting the overlay at 1080p and 4K, each next to its baselines in the same run: one
// drawing tick (a pen segment drawn and only its box presented), a laser tick with 1.5 s of
// fading pieces and the fading of a laser stroke let go, one long stroke whose ticks
// must cost as much at its end as at its start, a rebuild with a whole present, and a
// whole-window present of the unchanged surface. Every iteration ends with a
// round trip to the X server, so the server's share of the work is done inside the measured
// time; the counter server_ms reports the X server's CPU per iteration, read from /proc.
// Effects: a display frame of the spotlight and of the magnifier while the real pointer moves
// (20 pixels a frame), and of the magnifier with the pointer still; next to BM_DrawingTick and
// BM_WholeWindowPresent of the same run.
// The break timer: a second of its countdown (only the panel painted again) next to a whole
// repaint of its window.
// Zoom: a frame of a level change (the whole window magnified at a level between 2x and 4x), a
// present of the zoom at rest at 2x and a pen tick while zoomed, next to the unzoomed present
// and tick.
// The pages, undo and the window's shape: OverlayMemoryBench.cpp.
#include "CMainWindow.h"
#include "COverlayUnderBench.h"
#include "CTextTool.h"
#include "CZoomView.h"
#include "CommandIds.h"
#include "OverlayBenchSupport.h"
#include "x11/CX11ScreenGrabber.h"

#include <QApplication>
#include <QCursor>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

using namespace overlay_bench;

// One drawing tick as the event loop runs it: the move, the timer, the present and a round trip
// so that the server's share is done before the next tick.
void Tick(COverlayUnderBench& bench, QPoint at) {
    bench.nowMs += CMainWindow::kStrokePeriodMs;
    bench.overlay.OnMouseMove(at);
    bench.overlay.OnTimer(CMainWindow::kStrokeTimerId);
    // The present: Qt paints the changed box when it handles the update request.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    bench.server.RoundTrip();
}

void BM_DrawingTick(benchmark::State& state) {
    // A pen stroke going back and forth across the screen, one 20-pixel move per tick.
    COverlayUnderBench bench(SizeOf(state));
    bench.overlay.OnCommand(ID_PEN);
    const QSize size = SizeOf(state);
    QPoint at(100, 100);
    int dx = 20;
    int step = 0;
    bench.overlay.OnLButtonDown(at);
    CServerCpu server(state);
    for (auto _ : state) {
        if (at.x() + dx < 50 || at.x() + dx > size.width() - 50)
            dx = -dx;
        // A wobble of -3 to 3 that sums to zero every seven ticks: the pen stays at its height
        // however long the benchmark runs.
        at += QPoint(dx, step++ % 7 - 3);
        Tick(bench, at);
    }
}

void BM_LaserTick(benchmark::State& state) {
    // The laser drawn on and on, one 20-pixel move per tick on a clock that steps 25 ms a tick:
    // from the 60th tick on, 1.5 s of pieces are live and every tick fades all of them, then
    // presents their boxes. Next to BM_DrawingTick (a pen tick) and BM_WholeWindowPresent.
    COverlayUnderBench bench(SizeOf(state));
    std::uint32_t now = 0;
    bench.overlay.SetClock([&now] { return now; });
    bench.overlay.OnCmdTool(CToolRegistry::kLaser); // no command table here
    const QSize size = SizeOf(state);
    QPoint at(100, 100);
    int dx = 20;
    int step = 0;
    bench.overlay.OnLButtonDown(at);
    // Steady state before measuring: the first fade time fills the live pieces.
    for (int i = 0; i < 80; ++i) {
        now += CMainWindow::kStrokePeriodMs;
        at += QPoint(dx, step++ % 7 - 3);
        Tick(bench, at);
    }
    CServerCpu server(state);
    for (auto _ : state) {
        if (at.x() + dx < 50 || at.x() + dx > size.width() - 50)
            dx = -dx;
        at += QPoint(dx, step++ % 7 - 3);
        now += CMainWindow::kStrokePeriodMs;
        Tick(bench, at);
    }
    bench.overlay.OnLButtonUp(at);
}

void BM_LaserFadeAfterRelease(benchmark::State& state) {
    // A long diagonal laser stroke let go, then only its fading: each iteration is the 1.5 s
    // after the release, 61 ticks, until nothing is left. Reported per fading tick: this
    // program's CPU (cpu_ms_per_tick) and the X server's (server_ms_per_tick).
    constexpr int kFadeTicks = 61;
    const QSize size = SizeOf(state);
    COverlayUnderBench bench(size);
    std::uint32_t now = 0;
    bench.overlay.SetClock([&now] { return now; });
    bench.overlay.OnCmdTool(CToolRegistry::kLaser); // no command table here
    double programMs = 0, serverMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QPoint at(100, 100);
        bench.overlay.OnLButtonDown(at);
        for (int i = 0; i < 60; ++i) {
            now += CMainWindow::kStrokePeriodMs;
            at += QPoint((size.width() - 200) / 60, (size.height() - 200) / 60);
            Tick(bench, at);
        }
        bench.overlay.OnLButtonUp(at);
        const double programStart = ProgramCpuMs(), serverStart = ServerCpuMs();
        state.ResumeTiming();
        for (int i = 0; i < kFadeTicks; ++i) {
            now += CMainWindow::kStrokePeriodMs;
            bench.overlay.OnTimer(CMainWindow::kStrokeTimerId);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            bench.server.RoundTrip();
        }
        state.PauseTiming();
        programMs += ProgramCpuMs() - programStart;
        serverMs += ServerCpuMs() - serverStart;
        if (bench.overlay.IsStrokeTimerRunning())
            state.SkipWithError("the laser was still fading after its time");
        state.ResumeTiming();
    }
    const double ticks = static_cast<double>(state.iterations()) * kFadeTicks;
    state.counters["cpu_ms_per_tick"] = programMs / ticks;
    state.counters["server_ms_per_tick"] = serverMs / ticks;
}

// The overlay zoomed 2x about the middle of the display, still.
void BeginZoom(COverlayUnderBench& bench) {
    QCursor::setPos(bench.overlay.Display().OverlayRect().center());
    bench.overlay.OnCmdZoom(); // no command table here
    CZoomView& view = bench.overlay.Zoom().View();
    bench.nowMs += CZoomView::kAnimationMs;
    view.Step(bench.nowMs);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    bench.server.RoundTrip();
}

void BM_ZoomFrame(benchmark::State& state) {
    // One frame of a level change (2x to 4x and back, about the middle): the level stepped and
    // the whole window presented with the picture magnified. Next to
    // BM_WholeWindowPresent (the unzoomed surface) and BM_ZoomStillPresent.
    COverlayUnderBench bench(SizeOf(state));
    BeginZoom(bench);
    CZoomView& view = bench.overlay.Zoom().View();
    const QPointF middle = QRectF(QPointF(0, 0), view.Mapping().Size()).center();
    CServerCpu server(state);
    for (auto _ : state) {
        if (!view.IsMoving())
            view.ZoomTo(view.TargetLevel() > 3 ? 2.0 : 4.0, middle);
        bench.nowMs += 16;
        view.Step(bench.nowMs);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        bench.server.RoundTrip();
    }
}

void BM_ZoomStillPresent(benchmark::State& state) {
    // A whole present of the zoom at rest at 2x (a pan, an undo, the end of a level change).
    COverlayUnderBench bench(SizeOf(state));
    BeginZoom(bench);
    CServerCpu server(state);
    for (auto _ : state) {
        bench.overlay.repaint();
        bench.server.RoundTrip();
    }
}

void BM_ZoomDrawingTick(benchmark::State& state) {
    // BM_DrawingTick with the overlay zoomed 2x: the pen draws on the zoom's page and only the
    // magnified box is presented.
    COverlayUnderBench bench(SizeOf(state));
    BeginZoom(bench);
    const QSize size = SizeOf(state);
    QPoint at(size.width() / 2 - 200, size.height() / 2);
    int dx = 20;
    int step = 0;
    bench.overlay.OnLButtonDown(at);
    CServerCpu server(state);
    for (auto _ : state) {
        if (at.x() + dx < size.width() / 2 - 300 || at.x() + dx > size.width() / 2 + 300)
            dx = -dx;
        at += QPoint(dx, step++ % 7 - 3);
        Tick(bench, at);
    }
    bench.overlay.OnLButtonUp(at);
}

void BM_LongStroke(benchmark::State& state) {
    // One stroke of 20,000 ticks (about eight minutes of drawing) zigzagging over the whole
    // display. Ticks 9,000 to 9,999 leave it over its top edge, as a drag onto a monitor above
    // would. Reported: the CPU of this program and of the X server per tick in the first and
    // the last thousand on-screen ticks, and in the thousand off the display.
    constexpr int kTicks = 20000;
    constexpr int kWindow = 1000;
    constexpr int kOffFrom = 9000;
    const QSize size = SizeOf(state);
    COverlayUnderBench bench(size);
    bench.overlay.OnCommand(ID_PEN);
    for (auto _ : state) {
        QPoint at(100, 100);
        int dx = 23;
        int dy = 17;
        bench.overlay.OnLButtonDown(at);
        double programStart = 0, serverStart = 0;
        auto report = [&](const char* name, double programStartMs, double serverStartMs) {
            state.counters[std::string(name) + "_ms"] = (ProgramCpuMs() - programStartMs) / kWindow;
            state.counters[std::string(name) + "_server_ms"] =
                (ServerCpuMs() - serverStartMs) / kWindow;
        };
        for (int tick = 0; tick < kTicks; ++tick) {
            if (tick == 0 || tick == kOffFrom || tick == kTicks - kWindow) {
                programStart = ProgramCpuMs();
                serverStart = ServerCpuMs();
            }
            if (tick >= kOffFrom && tick < kOffFrom + kWindow) {
                // Above the display, well clear of the pen's width.
                at = QPoint(100 + (tick - kOffFrom) % 50 * 20, -200 - (tick % 2) * 30);
            } else {
                if (at.y() < 50)
                    at.setY(100);
                if (at.x() + dx < 50 || at.x() + dx > size.width() - 50)
                    dx = -dx;
                if (at.y() + dy < 50 || at.y() + dy > size.height() - 50)
                    dy = -dy;
                at += QPoint(dx, dy);
            }
            Tick(bench, at);
            if (tick == kWindow - 1)
                report("first", programStart, serverStart);
            else if (tick == kOffFrom + kWindow - 1)
                report("off_display", programStart, serverStart);
            else if (tick == kTicks - 1)
                report("last", programStart, serverStart);
        }
        bench.overlay.OnLButtonUp(at);
    }
}

void BM_TextPreviewTick(benchmark::State& state) {
    // Typing into the bubble: every tick redraws the preview of the text so far.
    COverlayUnderBench bench(SizeOf(state));
    bench.overlay.OnCmdText();
    bench.overlay.OnLButtonDown(QPoint(400, 300));
    bench.overlay.OnLButtonUp(QPoint(400, 300));
    const QString sentence = "The quarterly figures, annotated live";
    int typed = 0;
    CServerCpu server(state);
    for (auto _ : state) {
        typed = typed % sentence.size() + 1;
        bench.overlay.Tools().Text().text = sentence.left(typed);
        bench.nowMs += CMainWindow::kStrokePeriodMs;
        bench.overlay.OnTimer(CMainWindow::kStrokeTimerId);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        bench.server.RoundTrip();
    }
    bench.overlay.CancelText();
}

void BM_DoRedrawAndPresent(benchmark::State& state) {
    COverlayUnderBench bench(SizeOf(state));
    CServerCpu server(state);
    for (auto _ : state) {
        bench.overlay.DoRedraw();
        bench.overlay.repaint();
        bench.server.RoundTrip();
    }
}

void BM_WholeWindowPresent(benchmark::State& state) {
    COverlayUnderBench bench(SizeOf(state));
    CServerCpu server(state);
    for (auto _ : state) {
        bench.overlay.repaint();
        bench.server.RoundTrip();
    }
}

// The break timer's second: its text changes and only the countdown's panel is painted again,
// over the dimmed desktop. Next to a whole repaint of the timer's window, what painting it all
// each second would cost. A minute is added before the countdown could end, so every second
// changes the text.
CBreakTimerWindow& ShownBreakTimer(COverlayUnderBench& bench) {
    bench.overlay.OnCmdBreakTimer();
    CBreakTimerWindow& timer = bench.overlay.BreakTimer();
    while (!timer.windowHandle() || !timer.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    timer.repaint();
    bench.server.RoundTrip();
    return timer;
}

void BM_BreakTimerSecond(benchmark::State& state) {
    COverlayUnderBench bench(SizeOf(state));
    CBreakTimerWindow& timer = ShownBreakTimer(bench);
    CServerCpu server(state);
    for (auto _ : state) {
        if (timer.Timer().RemainingMs() < 2 * CBreakTimer::kMinuteMs)
            timer.OnKeyDown(Qt::Key_Up);
        bench.nowMs += 1000;
        timer.OnTick();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        bench.server.RoundTrip();
    }
}

void BM_BreakTimerWholeRepaint(benchmark::State& state) {
    COverlayUnderBench bench(SizeOf(state));
    CBreakTimerWindow& timer = ShownBreakTimer(bench);
    CServerCpu server(state);
    for (auto _ : state) {
        timer.repaint();
        bench.server.RoundTrip();
    }
}

// One display frame of the effects as their timer runs it, with the real pointer put `at` first;
// the present and a round trip, as a tick.
void EffectsFrame(COverlayUnderBench& bench, QPoint at) {
    QCursor::setPos(at);
    bench.nowMs += 17; // a frame of its own, so presented at once
    bench.overlay.Effects().OnFrame();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    bench.server.RoundTrip();
}

// The pointer going back and forth across the display, 20 pixels a frame.
QPoint NextPointer(QPoint at, int& dx, const QSize& size) {
    if (at.x() + dx < 50 || at.x() + dx > size.width() - 50)
        dx = -dx;
    return at + QPoint(dx, 0);
}

void BM_SpotlightFrame(benchmark::State& state) {
    const QSize size = SizeOf(state);
    COverlayUnderBench bench(size);
    QPoint at(size.width() / 2, size.height() / 2);
    QCursor::setPos(at);
    bench.overlay.Effects().Toggle(COverlayEffects::kSpotlight);
    if (!bench.overlay.Effects().IsOn(COverlayEffects::kSpotlight))
        state.SkipWithError("the spotlight did not start (no compositing manager?)");
    int dx = 20;
    CServerCpu server(state);
    for (auto _ : state) {
        at = NextPointer(at, dx, size);
        EffectsFrame(bench, at);
    }
    bench.overlay.Effects().Toggle(COverlayEffects::kSpotlight);
}

void MagnifierFrames(benchmark::State& state, bool moving) {
    const QSize size = SizeOf(state);
    COverlayUnderBench bench(size);
    bench.overlay.Effects().SetScreenGrabber(std::make_unique<CX11ScreenGrabber>());
    QPoint at(size.width() / 2, size.height() / 2);
    QCursor::setPos(at);
    bench.overlay.Effects().Toggle(COverlayEffects::kMagnifier);
    if (!bench.overlay.Effects().IsOn(COverlayEffects::kMagnifier))
        state.SkipWithError("the magnifier did not start");
    int dx = 20;
    CServerCpu server(state);
    for (auto _ : state) {
        if (moving)
            at = NextPointer(at, dx, size);
        EffectsFrame(bench, at);
    }
    bench.overlay.Effects().Toggle(COverlayEffects::kMagnifier);
}

void BM_MagnifierFrame(benchmark::State& state) {
    MagnifierFrames(state, true);
}
void BM_MagnifierFrameStill(benchmark::State& state) {
    MagnifierFrames(state, false);
}

BENCHMARK(BM_DrawingTick)->RAVLIN_SIZES;
BENCHMARK(BM_LongStroke)->RAVLIN_SIZES->Iterations(1);
BENCHMARK(BM_LaserTick)->RAVLIN_SIZES;
BENCHMARK(BM_LaserFadeAfterRelease)->RAVLIN_SIZES;
BENCHMARK(BM_TextPreviewTick)->RAVLIN_SIZES;
BENCHMARK(BM_DoRedrawAndPresent)->RAVLIN_SIZES;
BENCHMARK(BM_WholeWindowPresent)->RAVLIN_SIZES;
BENCHMARK(BM_BreakTimerSecond)->RAVLIN_SIZES;
BENCHMARK(BM_BreakTimerWholeRepaint)->RAVLIN_SIZES;
BENCHMARK(BM_SpotlightFrame)->RAVLIN_SIZES;
BENCHMARK(BM_MagnifierFrame)->RAVLIN_SIZES;
BENCHMARK(BM_MagnifierFrameStill)->RAVLIN_SIZES;
BENCHMARK(BM_ZoomFrame)->RAVLIN_SIZES;
BENCHMARK(BM_ZoomStillPresent)->RAVLIN_SIZES;
BENCHMARK(BM_ZoomDrawingTick)->RAVLIN_SIZES;
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
