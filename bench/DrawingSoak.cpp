// Drawing soak (a measurement, not a test): the overlay's own code driven through many strokes
// over many pages with undo, redo, page changes and scene changes, the undo histories held to a
// small cap so that it is reached early. Every stroke is drawn a move at a time, each move a
// drawing tick as the event loop runs it (move, timer, present, round trip to the X server).
// A line of figures every N strokes: the process's RSS and its growth since the start, the heap
// in use (what the program holds from malloc, without the free memory the allocator keeps; the
// whole-page bitmaps are mapped apart), the memory the histories and the pages hold, and the CPU of
// this program and of the X server per tick. The start is the program with its pages made and every
// tool, command and scene used once. The ink on the pages is the user's drawing, kept whatever the
// cap, so it is told apart. Checks:
//   - RSS, less the pages' ink drawn since the start, never above the start's plus the cap plus
//     the slack;
//   - once the histories have reached the cap, the heap in use grows by the pages' ink alone
//     (1 MB of leeway) and RSS by at most the slack more;
//   - the program's CPU per tick in the last fifth at most 1.5 times that of the first fifth;
// and it exits 1 when one of them fails.
//   drawing_soak [--strokes N] [--pages N] [--cap-mb MB] [--slack-mb MB] [--every N]
// Needs an X server with a compositing manager ($DISPLAY); scripts/soak/strokes.sh makes one.
#include "CMainWindow.h"
#include "COverlayUnderBench.h"
#include "CPageStore.h"
#include "CQtDialogs.h"
#include "CUndoHistory.h"
#include "CommandIds.h"
#include "ProcessFigures.h"
#include "x11/CX11DisplayServer.h"
#include "x11/CX11GlobalKeys.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
using namespace process_figures;

constexpr double kMb = 1024.0 * 1024.0;

struct CSettings {
    int strokes = 10000;
    int pages = 20;
    double capMb = 32;
    double slackMb = 10;
    int every = 500;
};

// What the allocator has handed out and not had back; RSS above it is free memory the heap
// keeps (fragments between blocks in use) and what is not on the heap at all.
double HeapInUseMb() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / kMb;
}

// Where the RSS is: the heap (the main arena), anonymous mappings (other arenas, large blocks),
// shared memory (the window's pixels shared with the X server) and mapped files.
void PrintResidentParts() {
    QFile smaps("/proc/self/smaps");
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    double heap = 0, anonymous = 0, shared = 0, files = 0;
    double* part = &anonymous;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-') && !line.endsWith(':')) {
            const QByteArray path = fields.size() >= 6 ? fields[5] : QByteArray();
            part = path == "[heap]"                         ? &heap
                   : path.isEmpty() || path.startsWith('[') ? &anonymous
                   : path.startsWith("/SYSV") || path.startsWith("/memfd:") ||
                           path.startsWith("/dev/shm")
                       ? &shared
                       : &files;
        } else if (fields.size() >= 2 && fields[0] == "Rss:") {
            *part += fields[1].toDouble() / 1024.0;
        }
    }
    std::printf("RSS by kind: heap %.1f MB, other anonymous %.1f MB, shared memory %.1f MB, "
                "files %.1f MB\n",
                heap, anonymous, shared, files);
}

double WallMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The same sequence of strokes and commands on every run.
class CRandom {
public:
    int Below(int n) {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((m_state >> 33) % static_cast<unsigned>(n));
    }

private:
    std::uint64_t m_state = 20261212;
};

struct COverlayUnderSoak : COverlayUnderBench {
    using COverlayUnderBench::COverlayUnderBench;
    void Tick(QPoint at) {
        nowMs += CMainWindow::kStrokePeriodMs;
        overlay.OnMouseMove(at);
        overlay.OnTimer(CMainWindow::kStrokeTimerId);
        Settle();
    }
    // What the event loop does between input events: posted events, the present, a round trip.
    void Settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        server.RoundTrip();
    }
};

struct CReport {
    int strokes;
    double rssMb;
    double heapMb;
    double historiesMb;
    double pagesMb;
    double cpuPerTickMs;
};

bool ParseArguments(int argc, char** argv, CSettings& settings) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        if (arg == "--strokes")
            settings.strokes = std::max(1, std::atoi(value));
        else if (arg == "--pages")
            settings.pages = std::max(1, std::atoi(value));
        else if (arg == "--cap-mb")
            settings.capMb = std::max(1.0, std::atof(value));
        else if (arg == "--slack-mb")
            settings.slackMb = std::max(0.0, std::atof(value));
        else if (arg == "--every")
            settings.every = std::max(1, std::atoi(value));
        else
            return false;
    }
    return true;
}

// The user's hand: strokes of the pen, the marker and the eraser, and the commands between them.
class CPresenter {
public:
    CPresenter(COverlayUnderSoak& soak, QSize size) : m_soak(soak), m_size(size) {}

    // One stroke of 6 to 30 moves of up to 25 pixels, turning a little at each; its ticks.
    int Stroke(int tool) {
        CMainWindow& overlay = m_soak.overlay;
        if (tool == 0) {
            overlay.OnCmdPen();
            overlay.OnCmdPenColour(kPenColours[m_random.Below(4)]);
        } else if (tool == 1) {
            overlay.OnCmdMarker();
        } else {
            overlay.OnCmdEraser();
        }
        QPoint at(50 + m_random.Below(m_size.width() - 100),
                  50 + m_random.Below(m_size.height() - 100));
        int dx = m_random.Below(41) - 20, dy = m_random.Below(41) - 20;
        overlay.OnLButtonDown(at);
        m_soak.Settle();
        const int moves = 6 + m_random.Below(25);
        for (int move = 0; move < moves; ++move) {
            dx = std::clamp(dx + m_random.Below(11) - 5, -25, 25);
            dy = std::clamp(dy + m_random.Below(11) - 5, -25, 25);
            at = QPoint(std::clamp(at.x() + dx, 0, m_size.width() - 1),
                        std::clamp(at.y() + dy, 0, m_size.height() - 1));
            m_soak.Tick(at);
        }
        overlay.OnLButtonUp(at);
        m_soak.Settle();
        return moves;
    }
    // Mostly the pen; now and then the marker or the eraser.
    int AnyStroke() {
        const int tool = m_random.Below(10);
        return Stroke(tool < 7 ? 0 : tool < 9 ? 1 : 2);
    }
    // Between strokes: undo, redo, another page or another scene now and then.
    void Between() {
        CMainWindow& overlay = m_soak.overlay;
        const int what = m_random.Below(100);
        if (what < 15) {
            for (int n = 1 + m_random.Below(3); n > 0; --n, ++undos)
                overlay.OnCmdUndo();
        } else if (what < 23) {
            for (int n = 1 + m_random.Below(2); n > 0; --n, ++redos)
                overlay.OnCmdRedo();
        } else if (what < 30) {
            if (overlay.currentPage + 1 < overlay.pages.size() &&
                (overlay.currentPage == 0 || m_random.Below(2)))
                overlay.OnCmdNextPage();
            else
                overlay.OnCmdPrevPage();
            ++pageChanges;
        } else if (what < 32) {
            NextScene();
        }
        m_soak.Settle();
    }
    void NextScene() {
        CMainWindow& overlay = m_soak.overlay;
        m_scene = (m_scene + 1) % 3;
        if (m_scene == 0)
            overlay.OnCmdWhiteboardScene();
        else if (m_scene == 1)
            overlay.OnCmdBlackboardScene();
        else
            overlay.OnCmdDesktopScene();
        ++sceneChanges;
        m_soak.Settle();
    }

    int undos = 0, redos = 0, pageChanges = 0, sceneChanges = 0;

private:
    static constexpr CommandId kPenColours[] = {ID_PEN_RED, ID_PEN_BLUE, ID_PEN_BLACK,
                                                ID_PEN_GREEN};
    COverlayUnderSoak& m_soak;
    QSize m_size;
    CRandom m_random;
    int m_scene = 2; // the desktop
};

double PagesMb(const CMainWindow& overlay) {
    return static_cast<double>(CPageStore::Bytes(overlay.pages)) / kMb;
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CSettings settings;
    if (!ParseArguments(argc, argv, settings)) {
        std::fprintf(stderr, "usage: drawing_soak [--strokes N] [--pages N] [--cap-mb MB] "
                             "[--slack-mb MB] [--every N]\n");
        return 2;
    }
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    COverlayUnderSoak soak(size, static_cast<size_t>(settings.capMb * kMb));
    CMainWindow& overlay = soak.overlay;
    CPresenter presenter(soak, size);
    // The start is the program with its pages made and every tool, command and scene used once:
    // what each makes on first use (the marker's paint, a page's buffer, the boards) is there.
    for (int page = 1; page < settings.pages; ++page)
        overlay.OnCmdNewPage();
    for (int tool = 0; tool < 3; ++tool)
        presenter.Stroke(tool);
    overlay.OnCmdUndo();
    overlay.OnCmdRedo();
    overlay.OnCmdPrevPage();
    overlay.OnCmdNextPage();
    for (int scene = 0; scene < 3; ++scene)
        presenter.NextScene();
    soak.Settle();

    PrintResidentParts();
    const double startMb = ResidentMb();
    const double startHeapMb = HeapInUseMb();
    const double startPagesMb = PagesMb(overlay);
    const double capBytes = settings.capMb * kMb;
    std::printf("%d strokes over %d pages at %dx%d, histories' cap %.0f MB, at the start: RSS "
                "%.1f MB, heap in use %.1f MB, pages %.1f MB\n",
                settings.strokes, settings.pages, size.width(), size.height(), settings.capMb,
                startMb, startHeapMb, startPagesMb);
    std::printf("%8s %9s %9s %9s %12s %9s %11s %12s %12s\n", "strokes", "rss_mb", "growth",
                "heap_mb", "histories_mb", "pages_mb", "cpu_ms/tick", "xsrv_ms/tick",
                "wall_ms/tick");
    std::fflush(stdout);

    int ticks = 0;
    double cpuStart = ProgramCpuMs(), serverStart = ServerCpuMs(), wallStart = WallMs();
    double highestMb = startMb;
    // RSS less what the pages' own ink grew by, at its highest.
    double highestBesideInkMb = startMb;
    std::vector<CReport> reports;
    int capReachedAt = -1;
    for (int stroke = 1; stroke <= settings.strokes; ++stroke) {
        ticks += presenter.AnyStroke();
        presenter.Between();

        const double historiesBytes = static_cast<double>(CUndoHistory::Bytes(overlay.pages));
        if (capReachedAt < 0 && historiesBytes >= 0.9 * capBytes)
            capReachedAt = stroke;
        const double rssMb = ResidentMb();
        const double pagesMb = PagesMb(overlay);
        highestMb = std::max(highestMb, rssMb);
        highestBesideInkMb = std::max(highestBesideInkMb, rssMb - (pagesMb - startPagesMb));
        if (stroke % settings.every == 0 || stroke == settings.strokes) {
            const double cpu = ProgramCpuMs(), server = ServerCpuMs(), wall = WallMs();
            const CReport report{stroke,        rssMb,
                                 HeapInUseMb(), historiesBytes / kMb,
                                 pagesMb,       (cpu - cpuStart) / ticks};
            reports.push_back(report);
            std::printf("%8d %9.1f %+9.1f %9.1f %12.1f %9.1f %11.3f %12.3f %12.3f\n", stroke,
                        report.rssMb, report.rssMb - startMb, report.heapMb, report.historiesMb,
                        report.pagesMb, report.cpuPerTickMs,
                        serverStart >= 0 && server >= 0 ? (server - serverStart) / ticks : -1.0,
                        (wall - wallStart) / ticks);
            std::fflush(stdout);
            cpuStart = cpu;
            serverStart = server;
            wallStart = wall;
            ticks = 0;
        }
    }

    PrintResidentParts();
    std::printf("undo %d, redo %d, page changes %d, scene changes %d; the histories reached 90 %% "
                "of the cap at stroke %d\n",
                presenter.undos, presenter.redos, presenter.pageChanges, presenter.sceneChanges,
                capReachedAt);
    bool failed = false;
    // The ink on the pages is the user's drawing, kept whatever the histories' cap: it is told
    // apart, and the ceiling holds for everything else.
    const double ceilingMb = startMb + settings.capMb + settings.slackMb;
    std::printf("highest RSS %.1f MB against start + cap + slack = %.1f MB; less the pages' ink "
                "drawn since the start, %.1f MB: %s\n",
                highestMb, ceilingMb, highestBesideInkMb,
                highestBesideInkMb <= ceilingMb ? "within" : "ABOVE");
    failed |= highestBesideInkMb > ceilingMb;

    // Once the cap is reached the histories stay at it: what the program holds on the heap
    // grows by the pages' ink alone (1 MB of leeway), and RSS, free memory the heap keeps
    // included, by at most the slack more.
    const auto afterCap = std::find_if(reports.begin(), reports.end(), [&](const CReport& r) {
        return capReachedAt > 0 && r.strokes >= capReachedAt;
    });
    if (afterCap == reports.end() || afterCap + 1 >= reports.end()) {
        std::printf("the histories did not reach the cap early enough to tell whether memory "
                    "stays flat after it\n");
        failed = true;
    } else {
        double heapRise = 0, rssRise = 0;
        for (auto r = afterCap + 1; r != reports.end(); ++r) {
            const double ink = r->pagesMb - afterCap->pagesMb;
            heapRise = std::max(heapRise, r->heapMb - afterCap->heapMb - ink);
            rssRise = std::max(rssRise, r->rssMb - afterCap->rssMb - ink);
        }
        std::printf("after the cap (from stroke %d), beyond the pages' ink: heap in use rose by "
                    "%.1f MB (%s), RSS by %.1f MB (%s)\n",
                    afterCap->strokes, heapRise, heapRise <= 1.0 ? "flat" : "GROWING", rssRise,
                    rssRise <= settings.slackMb ? "within the slack" : "GROWING");
        failed |= heapRise > 1.0 || rssRise > settings.slackMb;
    }

    const size_t fifth = std::max<size_t>(1, reports.size() / 5);
    if (reports.size() >= 2 * fifth) {
        double first = 0, last = 0;
        for (size_t i = 0; i < fifth; ++i) {
            first += reports[i].cpuPerTickMs / static_cast<double>(fifth);
            last += reports[reports.size() - 1 - i].cpuPerTickMs / static_cast<double>(fifth);
        }
        std::printf("CPU per tick: first fifth %.3f ms, last fifth %.3f ms (ratio %.2f): %s\n",
                    first, last, last / first, last <= 1.5 * first ? "flat" : "GROWING");
        failed |= last > 1.5 * first;
    }
    return failed ? 1 : 0;
}
