#include "COverlayExit.h"

#include "CMainWindow.h"
#include "CRecordingControl.h"
#include "IDialogs.h"

void COverlayExit::AskAndExit() {
    if (m_exiting)
        return;
    if (!m_overlay.m_dialogs.AskYesNo(&m_overlay,
                                      QStringLiteral("Are you sure you want to exit Ravlin?"),
                                      QStringLiteral("Ravlin")))
        return;
    ExitWithoutQuestion();
}

void COverlayExit::ExitWithoutQuestion() {
    if (m_exiting)
        return;
    m_exiting = true;
    m_overlay.m_stacking.Stop();
    // A recording in progress is finished first, so its file stays complete; the toolbar shows
    // it being saved meanwhile, and the user hears of it when that takes too long.
    if (CRecordingControl* recording = m_overlay.Recording()) {
        const QString problem = recording->FinishRecording(true);
        if (!problem.isEmpty())
            m_overlay.m_dialogs.ShowWarning(&m_overlay, problem, QStringLiteral("Warning"));
    }
    // The tray icon is released here once it exists.
    DestroyWindows();
}

void COverlayExit::DestroyWindows() {
    if (QWidget* toolbarWindow = m_overlay.ToolbarWindow())
        toolbarWindow->hide();
    m_overlay.textWindow->hide();
    m_overlay.webcamWindow->Destroy();
    m_overlay.hide();
    if (m_quit)
        m_quit();
}
