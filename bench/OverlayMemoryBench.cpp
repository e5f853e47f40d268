// The overlay's pages, undo and window shape at 1080p and 4K, each next to its baselines in the
// same run (the overlay_bench program, with OverlayBench.cpp).
// Pages: the memory of 50 pages with a few strokes each next to 50 whole bitmaps with the same
// strokes, and Next and Previous between two such pages next to a rebuild of the surface (what
// a page change cost while every page kept its whole bitmap).
// Undo: a stroke with its undo step made from the tiles saved under it, next to one made from a
// whole copy of the page (the way before) and one without a step; and the memory a stroke's
// undo step takes at 4K, both ways.
// The window's shape without a compositor: worked out from the surface and sent to the X server
// (a round trip included), for a page of a presenter's ink and a dense page of 1-pixel stripes,
// next to the way before (one rectangle per run of every row, however many).
#include "CInkShape.h"
#include "CInkStrokes.h"
#include "CMainWindow.h"
#include "COverlayUnderBench.h"
#include "CPageStore.h"
#include "CUndoHistory.h"
#include "OverlayBenchSupport.h"

#include <QFile>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>
#include <unistd.h>

namespace {

using namespace overlay_bench;

// The baselines' strokes, drawn straight on a bitmap: as long as DrawAFewStrokes' and in the
// same places, different on each page.
void DrawBaselineStrokes(QImage& page, int seed) {
    const QSize size = page.size();
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::red, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (int stroke = 0; stroke < 4; ++stroke) {
        const QPoint at(100 + (seed * 37 + stroke * 400) % (size.width() - 600),
                        100 + (seed * 53 + stroke * 250) % (size.height() - 400));
        painter.drawLine(at, at + QPoint(400, 50));
    }
}

// A few pen strokes across the page, different on each page.
void DrawAFewStrokes(CMainWindow& overlay, int seed) {
    // The pen is the tool from the start (the benchmark has no command table).
    const QSize size = overlay.Display().OverlayRect().size();
    for (int stroke = 0; stroke < 4; ++stroke) {
        QPoint at(100 + (seed * 37 + stroke * 400) % (size.width() - 600),
                  100 + (seed * 53 + stroke * 250) % (size.height() - 400));
        overlay.OnLButtonDown(at);
        for (int tick = 0; tick < 20; ++tick) {
            at += QPoint(20, tick % 2 ? 9 : -4);
            overlay.OnMouseMove(at);
            overlay.OnTimer(CMainWindow::kStrokeTimerId);
        }
        overlay.OnLButtonUp(at);
    }
}

constexpr int kBenchPages = 50;

void BM_FiftyPages(benchmark::State& state) {
    // The overlay's pages: every page but the one shown is packed.
    for (auto _ : state) {
        COverlayUnderBench bench(SizeOf(state));
        const double start = ResidentMb();
        DrawAFewStrokes(bench.overlay, 0);
        for (int page = 1; page < kBenchPages; ++page) {
            bench.overlay.OnCmdNewPage();
            DrawAFewStrokes(bench.overlay, page);
        }
        state.counters["rss_mb"] = ResidentMb() - start;
        state.counters["pages_mb"] =
            static_cast<double>(CPageStore::Bytes(bench.overlay.pages)) / (1024.0 * 1024.0);
        size_t packedBytes = 0;
        for (const auto& page : bench.overlay.pages)
            if (page->IsPacked())
                packedBytes += page->Bytes();
        state.counters["packed_kb_per_page"] =
            static_cast<double>(packedBytes) / 1024.0 / (kBenchPages - 1);
        state.counters["undo_mb"] =
            static_cast<double>(CUndoHistory::Bytes(bench.overlay.pages)) / (1024.0 * 1024.0);
    }
}

void BM_FiftyWholeBitmaps(benchmark::State& state) {
    // The baseline: 50 whole bitmaps, as every page was kept before, with strokes of the same
    // length drawn on them.
    const QSize size = SizeOf(state);
    for (auto _ : state) {
        const double start = ResidentMb();
        std::vector<QImage> pages;
        for (int page = 0; page < kBenchPages; ++page) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            DrawBaselineStrokes(image, page);
            pages.push_back(std::move(image));
        }
        state.counters["rss_mb"] = ResidentMb() - start;
    }
}

void BM_NextAndPrevious(benchmark::State& state) {
    // Next and Previous in turn between two pages with a few strokes each, with the present.
    COverlayUnderBench bench(SizeOf(state));
    DrawAFewStrokes(bench.overlay, 0);
    bench.overlay.OnCmdNewPage();
    DrawAFewStrokes(bench.overlay, 1);
    bool next = false;
    double commandMs = 0;
    CServerCpu server(state);
    for (auto _ : state) {
        // command_ms: the page change itself (the old page packed, the new one unpacked, the
        // surface rebuilt), without the present.
        const auto start = std::chrono::steady_clock::now();
        if (next)
            bench.overlay.OnCmdNextPage();
        else
            bench.overlay.OnCmdPrevPage();
        commandMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        next = !next;
        bench.overlay.repaint();
        bench.server.RoundTrip();
    }
    state.counters["command_ms"] = commandMs / static_cast<double>(state.iterations());
}

void BM_PackAndUnpackPage(benchmark::State& state) {
    // Only what packing adds to a page change: the page shown put away, the other unpacked
    // into its buffer. The unpack alone is BM_UnpackPage.
    const QSize size = SizeOf(state);
    CUndoHistory::Pages pages;
    for (int seed = 0; seed < 2; ++seed) {
        auto page = std::make_unique<_PageContext>(size, 1.0);
        DrawBaselineStrokes(page->bitmap, seed);
        pages.push_back(std::move(page));
    }
    size_t current = 0;
    CPageStore::ShowOnly(pages, current);
    for (auto _ : state) {
        current = 1 - current;
        // Drawn on since it was shown, as a presenter does: the page is packed again.
        pages[1 - current]->bitmap.scanLine(0)[0] ^= 1;
        CPageStore::ShowOnly(pages, current);
        benchmark::DoNotOptimize(pages[current]->bitmap.constBits());
    }
}

void BM_UnpackPage(benchmark::State& state) {
    // Bringing a page with a few strokes back into a buffer of its size.
    const QSize size = SizeOf(state);
    QImage page(size, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::transparent);
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::red, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (int stroke = 0; stroke < 4; ++stroke)
            painter.drawLine(QPoint(100 + stroke * 400, 100 + stroke * 250),
                             QPoint(500 + stroke * 400, 150 + stroke * 250));
    }
    const CPackedImage packed = CPackedImage::Pack(page);
    QImage buffer(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        buffer = packed.Unpack(std::move(buffer));
        benchmark::DoNotOptimize(buffer.constBits());
    }
}

// How a stroke's undo step is made: not at all; from the tiles saved under each segment before
// it is drawn (the program's way); or from a whole copy of the page compared whole at the
// release (the way before the tiles, still what the history's checking mode does).
enum EStepKind { kNoStep, kTileStep, kWholeCopyStep };

// A short pen stroke of three segments drawn onto a page, with the undo step of `kind` around
// it; release_ms is the step's end alone (the changed box found and packed before and after).
void StrokeOnPage(benchmark::State& state, EStepKind kind) {
    CUndoHistory::Pages pages;
    pages.push_back(std::make_unique<_PageContext>(SizeOf(state), 1.0));
    _PageContext& page = *pages.front();
    CUndoHistory history;
    history.SetChecking(kind == kWholeCopyStep);
    int row = 0;
    double releaseMs = 0;
    for (auto _ : state) {
        QPoint at(200, 100 + (row++ % 50) * 20);
        if (kind != kNoStep)
            history.BeginStep(page);
        for (int tick = 0; tick < 3; ++tick) {
            const std::vector<QPoint> points{at, at + QPoint(40, 5)};
            history.TouchOverlayBox(page, CInkStrokes::StrokeBounds(0, points, 5.0f));
            CInkStrokes::DrawPen(page.bitmap, points, 0xFFFF0000, 5.0f);
            at += QPoint(40, 5);
        }
        if (kind != kNoStep) {
            const auto start = std::chrono::steady_clock::now();
            history.EndStep(page, pages);
            releaseMs +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
        }
    }
    state.counters["release_ms"] = releaseMs / static_cast<double>(state.iterations());
}

void BM_StrokeWithUndoStep(benchmark::State& state) {
    StrokeOnPage(state, kTileStep);
}

void BM_StrokeWithWholeCopyUndoStep(benchmark::State& state) {
    StrokeOnPage(state, kWholeCopyStep);
}

void BM_StrokeWithoutUndoStep(benchmark::State& state) {
    StrokeOnPage(state, kNoStep);
}

void ClearWithUndoStep(benchmark::State& state, EStepKind kind) {
    // Clear of a page with a few strokes and its undo step: the whole page saved, compared,
    // packed before and after; the strokes are drawn again outside the measure.
    CUndoHistory::Pages pages;
    pages.push_back(std::make_unique<_PageContext>(SizeOf(state), 1.0));
    _PageContext& page = *pages.front();
    CUndoHistory history;
    history.SetChecking(kind == kWholeCopyStep);
    for (auto _ : state) {
        state.PauseTiming();
        for (int stroke = 0; stroke < 4; ++stroke) {
            const QPoint at(100 + stroke * 400, 100 + stroke * 250);
            CInkStrokes::DrawPen(page.bitmap, {at, at + QPoint(400, 50)}, 0xFFFF0000, 5.0f);
        }
        state.ResumeTiming();
        history.BeginStep(page);
        history.TouchAll(page);
        page.bitmap.fill(Qt::transparent);
        history.EndStep(page, pages);
    }
}

void BM_ClearWithUndoStep(benchmark::State& state) {
    ClearWithUndoStep(state, kTileStep);
}

void BM_ClearWithWholeCopyUndoStep(benchmark::State& state) {
    ClearWithUndoStep(state, kWholeCopyStep);
}

void UndoMemoryOfAStroke(benchmark::State& state, EStepKind kind) {
    // The memory the undo machinery takes for one long stroke across a page at the size given,
    // while the stroke is drawn (held_mb, rss_mb) and after its release (held_after_mb,
    // rss_after_mb); the page itself is there before and left out.
    for (auto _ : state) {
        CUndoHistory::Pages pages;
        pages.push_back(std::make_unique<_PageContext>(SizeOf(state), 1.0));
        _PageContext& page = *pages.front();
        CUndoHistory history;
        history.SetChecking(kind == kWholeCopyStep);
        const double start = ResidentMb();
        history.BeginStep(page);
        QPoint at(300, 200);
        for (int tick = 0; tick < 40; ++tick) {
            const std::vector<QPoint> points{at, at + QPoint(60, 30)};
            history.TouchOverlayBox(page, CInkStrokes::StrokeBounds(0, points, 10.0f));
            CInkStrokes::DrawPen(page.bitmap, points, 0xFFFF0000, 10.0f);
            at += QPoint(60, 30);
        }
        state.counters["held_mb"] = static_cast<double>(history.ScratchBytes()) / (1024.0 * 1024.0);
        state.counters["rss_mb"] = ResidentMb() - start;
        history.EndStep(page, pages);
        state.counters["held_after_mb"] =
            static_cast<double>(history.ScratchBytes()) / (1024.0 * 1024.0);
        state.counters["rss_after_mb"] = ResidentMb() - start;
        state.counters["step_kb"] = static_cast<double>(CUndoHistory::Bytes(pages)) / 1024.0;
    }
}

void BM_UndoMemoryOfAStroke(benchmark::State& state) {
    UndoMemoryOfAStroke(state, kTileStep);
}

void BM_UndoMemoryOfAStrokeWholeCopy(benchmark::State& state) {
    UndoMemoryOfAStroke(state, kWholeCopyStep);
}

// The shape as it was worked out before: one rectangle per run of ink in every row.
QRegion RowRunShape(const QImage& surface) {
    std::vector<QRect> runs;
    for (int y = 0; y < surface.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(surface.constScanLine(y));
        int start = -1;
        for (int x = 0; x <= surface.width(); ++x) {
            const bool ink =
                x < surface.width() && qAlpha(line[x]) > CInkShape::kMostTransparentBackgroundAlpha;
            if (ink && start < 0) {
                start = x;
            } else if (!ink && start >= 0) {
                runs.emplace_back(start, y, x - start, 1);
                start = -1;
            }
        }
    }
    QRegion shape;
    shape.setRects(runs.data(), static_cast<int>(runs.size()));
    return shape;
}

enum { kPresenterInk = 0, kStripes = 1 };
enum { kBandedShape = 0, kRowRunShape = 1 };

// A surface as the overlay shows it in pointer mode: the alpha-1 background and its ink.
QImage ShapeSurface(QSize size, int ink) {
    QImage surface(size, QImage::Format_ARGB32_Premultiplied);
    surface.fill(QColor(255, 255, 255, 1));
    if (ink == kStripes) {
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(surface.scanLine(y));
            for (int x = 0; x < size.width(); x += 2)
                line[x] = 0xFFFF0000u;
        }
        return surface;
    }
    // Underlines, arrows and circles of a talk: forty strokes over the slide.
    for (int i = 0; i < 40; ++i) {
        const int x = 100 + (i * 397) % (size.width() - 500),
                  y = 80 + (i * 211) % (size.height() - 300);
        CInkStrokes::DrawPen(surface,
                             {{x, y}, {x + 180, y + 40}, {x + 360, y - 10}, {x + 200, y + 160}},
                             0xFFFF0000, 5.0f);
    }
    QPainter painter(&surface);
    painter.setFont(QFont("Liberation Sans", 36));
    painter.setPen(Qt::blue);
    painter.drawText(QPoint(200, size.height() - 100), "Quarterly figures: up 12 % since May");
    return surface;
}

void InkShapeToServer(benchmark::State& state, int ink, int way) {
    const QSize size = SizeOf(state);
    COverlayUnderBench bench(size);
    const QImage surface = ShapeSurface(size, ink);
    const WId window = bench.overlay.winId();
    CServerCpu server(state);
    for (auto _ : state) {
        const QRegion shape = way == kBandedShape ? CInkShape::Of(surface) : RowRunShape(surface);
        bench.server.SetBoundingShape(window, shape);
        bench.server.RoundTrip();
        state.counters["rects"] = shape.rectCount();
        state.counters["request_mb"] =
            static_cast<double>(shape.rectCount()) * 8.0 / (1024.0 * 1024.0);
    }
    bench.server.SetBoundingShape(window, std::nullopt);
}

void BM_InkShapeOfPresenterInk(benchmark::State& state) {
    InkShapeToServer(state, kPresenterInk, kBandedShape);
}
void BM_InkShapeOfPresenterInkRowRuns(benchmark::State& state) {
    InkShapeToServer(state, kPresenterInk, kRowRunShape);
}
void BM_InkShapeOfStripes(benchmark::State& state) {
    InkShapeToServer(state, kStripes, kBandedShape);
}
void BM_InkShapeOfStripesRowRuns(benchmark::State& state) {
    InkShapeToServer(state, kStripes, kRowRunShape);
}

BENCHMARK(BM_FiftyPages)->Args({3840, 2160})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FiftyWholeBitmaps)->Args({3840, 2160})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NextAndPrevious)->RAVLIN_SIZES;
BENCHMARK(BM_PackAndUnpackPage)->RAVLIN_SIZES;
BENCHMARK(BM_UnpackPage)->RAVLIN_SIZES;
BENCHMARK(BM_StrokeWithUndoStep)->RAVLIN_SIZES;
BENCHMARK(BM_StrokeWithWholeCopyUndoStep)->RAVLIN_SIZES;
BENCHMARK(BM_StrokeWithoutUndoStep)->RAVLIN_SIZES;
BENCHMARK(BM_ClearWithUndoStep)->RAVLIN_SIZES;
BENCHMARK(BM_ClearWithWholeCopyUndoStep)->RAVLIN_SIZES;
BENCHMARK(BM_UndoMemoryOfAStroke)->Args({3840, 2160})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UndoMemoryOfAStrokeWholeCopy)
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_InkShapeOfPresenterInk)->RAVLIN_SIZES;
BENCHMARK(BM_InkShapeOfPresenterInkRowRuns)->RAVLIN_SIZES;
BENCHMARK(BM_InkShapeOfStripes)->RAVLIN_SIZES;
// At 4K the way before makes 4 million rectangles, a 33 MB request: at 1080p only (8 MB).
BENCHMARK(BM_InkShapeOfStripesRowRuns)->Args({1920, 1080})->Unit(benchmark::kMillisecond);
} // namespace
