#pragma once
// The overlay's recordings: the screen source they read and the control that runs them, and
// what a recording needs of the overlay: where it records (the display and the clip region, in
// the device pixels recordings are made of), the windows its dialogs belong to, and the
// toolbar's recording controls.
#include <memory>

class CMainWindow;
class CRecordingControl;
class IDialogs;
class IScreenGrabber;

class COverlayRecordingHost {
public:
    COverlayRecordingHost(CMainWindow& overlay, IDialogs& dialogs);
    ~COverlayRecordingHost();

    // Where recordings read the screen; a new source makes a new control with its graph built.
    // Without one (unit tests) nothing is recorded.
    void SetScreenGrabber(std::unique_ptr<IScreenGrabber> grabber);
    CRecordingControl* Control() { return m_control.get(); }

    void Record();
    void RecordMouse();
    // Pause and resume while recording; false when no recording takes the command.
    bool PauseWhileRecording();
    // The next recording builds its graph for a new region.
    void ReleaseGraph();
    void Finish();

private:
    CMainWindow& m_overlay;
    IDialogs& m_dialogs;
    std::unique_ptr<IScreenGrabber> m_grabber;
    std::unique_ptr<CRecordingControl> m_control;
};
