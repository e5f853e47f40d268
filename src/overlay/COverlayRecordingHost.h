#pragma once
// What a recording needs of the overlay: where it records (the display and the clip region,
// in the device pixels recordings are made of), the windows its dialogs belong to, and the
// toolbar's recording controls.
#include "CRecordingControl.h"

#include <memory>

class CMainWindow;
class IDialogs;
class IScreenGrabber;

class COverlayRecordingHost {
public:
    static CRecordingControl::Host Make(CMainWindow& overlay);
    // The recording control for the overlay, reading the screen through `grabber`, with its
    // graph built.
    static std::unique_ptr<CRecordingControl> MakeControl(CMainWindow& overlay, IDialogs& dialogs,
                                                          IScreenGrabber& grabber);
};
