#pragma once
// The program's end: the question first (from the menu), or none (the session ends); then a
// recording in progress is finished so its file stays complete, the windows go and the event
// loop is told to end. It runs once, whichever way it starts.
#include <functional>

class CMainWindow;

class COverlayExit {
public:
    explicit COverlayExit(CMainWindow& overlay) : m_overlay(overlay) {}

    void AskAndExit();
    void ExitWithoutQuestion();
    bool IsExiting() const { return m_exiting; }
    // Called once the windows are gone and the event loop should end.
    void SetQuitHandler(std::function<void()> quit) { m_quit = std::move(quit); }

private:
    void DestroyWindows();

    CMainWindow& m_overlay;
    std::function<void()> m_quit;
    bool m_exiting = false;
};
