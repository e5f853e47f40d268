#pragma once
// The real overlay on the X display of $DISPLAY, its clock stepped by the caller: a tick every
// 25 ms, each in a display frame of its own and so presented, as when a pointer moves at a
// hand's pace. Shared by the benchmarks and the drawing soak.
#include "CMainWindow.h"
#include "CQtDialogs.h"
#include "CUndoHistory.h"
#include "x11/CX11DisplayServer.h"
#include "x11/CX11GlobalKeys.h"

#include <QCoreApplication>
#include <QWindow>
#include <cstdint>

struct COverlayUnderBench {
    explicit COverlayUnderBench(QSize size, size_t undoCapBytes = CUndoHistory::kDefaultCapBytes)
        : overlay(server, dialogs, keys, undoCapBytes) {
        overlay.Display().SetDisplays(
            {{QRect(QPoint(0, 0), size), QRect(QPoint(0, 0), size), true, 1.0, "bench"}});
        overlay.Display().SetCurrentDisplay(0);
        overlay.SetClock([this] { return nowMs; });
        overlay.CreateOverlay();
        overlay.show();
        // Until the server has mapped and exposed the window, a repaint reaches nothing.
        while (!overlay.windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        overlay.repaint();
        server.RoundTrip();
    }
    std::uint32_t nowMs = 0;
    CX11DisplayServer server;
    CQtDialogs dialogs;
    CX11GlobalKeys keys;
    CMainWindow overlay;
};
