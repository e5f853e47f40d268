#pragma once
// The overlay: a frameless, topmost, per-pixel-alpha window over one display, and the owner of
// the program's state. It dispatches every command; the work itself lives in the classes beside
// it.
#include "CBreakTimerWindow.h"
#include "CCanvas.h"
#include "CCommandMap.h"
#include "CCompositorFallback.h"
#include "CMenuResource.h"
#include "COverlayEffects.h"
#include "COverlayEffectsHost.h"
#include "COverlayExit.h"
#include "COverlayInput.h"
#include "COverlayLayout.h"
#include "COverlayRecordingHost.h"
#include "COverlayZoom.h"
#include "CPageCommands.h"
#include "CPresentPacer.h"
#include "CPreviewLayer.h"
#include "CRavlinToolbar.h"
#include "CTextWindow.h"
#include "CToolRegistry.h"
#include "CToolValues.h"
#include "CUndoHistory.h"
#include "CWebcamWindow.h"
#include "CWindowStacking.h"
#include "GraphicsTypes.h"
#include "HotKeyTable.h"
#include "IChime.h"
#include "IToolHost.h"
#include "IToolbarOwner.h"
#include "IToolbarState.h"
#include "StackTier.h"
#include "_DisplayContext.h"
#include "_PageContext.h"

#include <QBasicTimer>
#include <QCursor>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class CDisplayWatcher;
class COverlayScreenGrabs;
class IDialogs;
class IDisplayServer;
class IGlobalKeys;
class IScreenGrabber;
class CRecordingControl;

class CMainWindow : public QWidget,
                    public IToolbarOwner,
                    private IToolHost,
                    private CPageCommands::IHost {
    Q_OBJECT
public:
    // `undoCapBytes`: what the pages' undo histories may hold together.
    CMainWindow(IDisplayServer& displayServer, IDialogs& dialogs, IGlobalKeys& globalKeys,
                size_t undoCapBytes = CUndoHistory::kDefaultCapBytes);
    ~CMainWindow() override;

    // Start-up: creates the window over the current display and shows the first surface, then
    // the webcam window and the toolbar (shown last).
    void CreateOverlay() {
        CreateOverlayWindow();
        CreateFloatingWindows();
    }
    // The two halves, for a start that maps the overlay before the rest is made.
    void CreateOverlayWindow();
    void CreateFloatingWindows();

    // Commands. The application fills the table; identifiers without a row do nothing.
    CCommandMap& Commands() { return m_commands; }
    bool OnCommand(CommandId id) { return m_commands.Dispatch(id); }

    // Exit: asks first; on Yes tears the windows down and ends the event loop.
    void OnCmdExit() { m_exit.AskAndExit(); }
    // The same end without the question, for a session that is ending (logout, SIGTERM).
    void ExitWithoutQuestion() { m_exit.ExitWithoutQuestion(); }
    // Called once the overlay window is gone and the event loop should end.
    void SetQuitHandler(std::function<void()> quit) { m_exit.SetQuitHandler(std::move(quit)); }
    // A second start of the program asked this one to come forward.
    void OnActivateInstance();

    // The Preferences sheet (menu, a click on a warning balloon).
    void OnPreferences();
    // Warnings for the user that need no answer, shown by the tray icon (or what stands in
    // for it); the application connects them.
    void SetTrayBalloon(std::function<void(const QString&, const QString&)> show) {
        m_trayBalloon = std::move(show);
    }
    void ShowTrayBalloon(const QString& title, const QString& text) {
        if (m_trayBalloon)
            m_trayBalloon(title, text);
    }

    // Shows the whole surface (and, without a compositor, recomputes the window's shape).
    void PresentSurface();
    // Shows only the box a tool changed, in overlay coordinates, at most once per display frame
    // (a present already due takes the box in); an empty box, or one wholly off the overlay,
    // shows nothing.
    void PresentChanged(const QRect& box);
    void DoRedraw();
    qreal DevicePixelRatio() const;
    void SelectDisplay(int index) { m_layout.LayOut(index, true); }
    void CenterToolbar() { m_layout.CenterToolbar(); }
    // The monitors changed while the program runs (Qt's screen signals, the tray menu's own
    // count): the overlay keeps its display, found by name, or goes to the primary one when
    // its display went; it is laid out again when what it covers changed; our floating windows
    // come back on screen.
    void FollowDisplays(std::vector<_DisplayEntry> displays) {
        m_layout.FollowDisplays(std::move(displays));
    }

    // Pointer mode: every click passes through the overlay to the windows below.
    void EnterPointerMode();
    void LeavePointerMode();
    bool IsPointerMode() const { return m_pointerMode; }

    // Tool commands; every choice of a tool or of one of its values ends pointer mode.
    void OnCmdPen() { OnCmdTool(CToolRegistry::kPen); }
    void OnCmdMarker() { OnCmdTool(CToolRegistry::kMarker); }
    void OnCmdEraser() { OnCmdTool(CToolRegistry::kEraser); }
    void OnCmdText() { OnCmdTool(CToolRegistry::kText); }
    void OnCmdTool(int number);
    // A shape tool (ID_LINE to ID_ELLIPSE); the Shapes button's check mark, which its body
    // repeats, follows however the shape was chosen.
    void OnCmdShape(CommandId id) {
        OnCmdTool(CToolRegistry::kLine + (id - ID_LINE));
        toolbar->CheckMenuItem("shapes", id);
    }
    void OnCmdMouse() {
        // A board is never shown while clicks pass through.
        OnCmdDesktopScene();
        EnterPointerMode();
    }
    // A colour, width or size: the value set and its tool chosen.
    void OnCmdToolValue(CommandId id);
    void OnCmdPenColour(CommandId id) { OnCmdToolValue(id); }
    void OnCmdPenWidth(CommandId id) { OnCmdToolValue(id); }
    void OnCmdMarkerColour(CommandId id) { OnCmdToolValue(id); }
    void OnCmdEraserSize(CommandId id) { OnCmdToolValue(id); }
    void OnCmdTextColour(CommandId id) { OnCmdToolValue(id); }
    void OnCmdTextSize(CommandId id) { OnCmdToolValue(id); }
    void OnCmdPause();
    void OnCmdQuality(CommandId id) { qualityPreset = id - ID_QUALITY_HIGH; }
    // Recording: the work is CRecordingControl's; these forward to it.
    void OnCmdRecord() { m_recording.Record(); }
    void OnCmdRecordMouse() { m_recording.RecordMouse(); }
    // Where recordings read the screen; without one (unit tests) nothing is recorded.
    void SetScreenGrabber(std::unique_ptr<IScreenGrabber> grabber);
    CRecordingControl* Recording() { return m_recording.Control(); }
    // Stops a recording in progress and finishes its file; touches no window, so it may run
    // when the display is gone.
    void FinishRecording() { m_recording.Finish(); }
    void ToggleToolbar() {
        if (m_toolbarWindow == toolbar.get())
            toolbar->Toggle();
        else if (m_toolbarWindow)
            m_toolbarWindow->setVisible(!m_toolbarWindow->isVisible());
    }
    // The webcam window: the Webcam command toggles it; a size choice also shows it.
    void OnCmdWebcam() { webcamWindow->ToggleWebcam(); }
    void OnCmdWebcamSize(CommandId id) {
        webcamWindow->OnCmdSize(id);
        if (!webcamWindow->IsShown())
            webcamWindow->ToggleWebcam();
    }
    CWebcamWindow* WebcamWindow() { return webcamWindow.get(); }

    // Pages and scenes; the work is CPageCommands'.
    void OnCmdNewPage() { m_pageCommands->NewPage(); }
    void OnCmdNextPage() { m_pageCommands->NextPage(); }
    void OnCmdPrevPage() { m_pageCommands->PreviousPage(); }
    void OnCmdDeletePage() { m_pageCommands->DeletePage(); }
    void OnCmdClear() {
        if (!m_zoom.Clear())
            m_pageCommands->Clear();
    }
    void OnCmdWhiteboard() { m_pageCommands->ToggleBoard(); }
    void OnCmdWhiteboardScene() { m_pageCommands->ChooseBoard(0xFFFFFFFF); }
    void OnCmdBlackboardScene() { m_pageCommands->ChooseBoard(0xFF000000); }
    void OnCmdDesktopScene() { m_pageCommands->DesktopScene(); }
    // Undo and redo on the current page: strokes, eraser strokes, committed texts and Clear.
    // Drawings kept from an earlier run come back in place of the pages; what to keep now.
    void RestoreDrawings(KeptDrawings drawings) { m_pageCommands->Restore(std::move(drawings)); }
    KeptDrawingsSnapshot KeptSnapshot() const { return m_pageCommands->Snapshot(); }
    // Told of every change to the pages or the scene (to keep them on disk).
    void SetPagesChangedHandler(std::function<void()> changed) {
        m_pagesChanged = std::move(changed);
    }
    // While zoomed, Undo, Redo and Clear act on the ink drawn on the zoomed picture.
    void OnCmdUndo() {
        if (!m_zoom.Undo())
            m_pageCommands->Undo();
    }
    void OnCmdRedo() {
        if (!m_zoom.Redo())
            m_pageCommands->Redo();
    }
    void SetToolbarState(IToolbarState* state) { m_toolbarState = state ? state : &m_noToolbar; }

    // Screenshots: the display or the clip region, as the screen shows it, to an image file.
    void OnCmdSave();
    // Every page into one PDF document (CPagesPdfSaver).
    void OnCmdSavePages();
    // The spotlight and the magnifier over everything the overlay shows.
    COverlayEffects& Effects() { return m_effects; }

    // The break timer: a fresh countdown over the display, or the end of the one shown.
    void OnCmdBreakTimer() {
        m_breakTimer.Toggle(display->OverlayRect(),
                            CBreakTimerWindow::BoardOf(desktopScene != 0, boardColour),
                            IsCompositing());
    }
    CBreakTimerWindow& BreakTimer() { return m_breakTimer; }
    // The sound at the end of a break; without one the end is silent.
    void SetChime(std::unique_ptr<IChime> chime) {
        m_chime = std::move(chime);
        m_breakTimer.SetChime(m_chime.get());
    }

    // The display's picture magnified, to draw on; again, or Esc, ends it (COverlayZoom).
    void OnCmdZoom() { m_zoom.Toggle(); }
    COverlayZoom& Zoom() { return m_zoom; }

    // The text tool.
    CTextWindow* TextWindow() { return textWindow.get(); }
    void CommitText();
    void CancelText();
    // The region-selection tool: the next drag draws the clip region.
    void BeginClipSelection();
    void UpdateToolCursor();
    // The drawing tools by number (`tool`), and the values they draw with.
    CToolRegistry& Tools() { return *m_tools; }
    CToolValues& Values() { return m_values; }
    // The clock the drawing tick gives the tools (tests step it).
    void SetClock(std::function<std::uint32_t()> clock) { m_clock = std::move(clock); }
    // The tool drop-downs; the toolbar will share them.
    void SetMenu(CMenuResource menu) { m_menu = std::move(menu); }

    // The stroke pipeline: press, moves, the drawing tick and release, in overlay coordinates.
    // The moves are drawn once the pointer's events of a turn of the event loop are in; the
    // tick draws any still gathered (tests call OnTimer to draw them) and steps what animates.
    static constexpr int kStrokeTimerId = 55;
    static constexpr int kStrokePeriodMs = 25;
    void OnLButtonDown(const QPoint& point);
    void OnMouseMove(const QPoint& point);
    void OnLButtonUp(const QPoint& point);
    void OnRButtonDown(const QPoint& point) { m_input.OpenToolMenu(point); }
    void OnTimer(int id);
    bool IsStrokeTimerRunning() const { return m_strokeTimer.isActive(); }
    QCursor ToolCursor(int index) { return m_tools->At(index).Cursor(); }

    // Global shortcuts.
    void BuildDefaultHotKeys() { hotKeys.BuildDefaultHotKeys(); }
    void RegisterHotKeys() { hotKeys.RegisterHotKeys(); }
    void UnregisterHotKeys() { hotKeys.UnregisterHotKeys(); }
    void DoUpdateHotKeys() { hotKeys.DoUpdateHotKeys(); }
    void OnHotKey(int id) { m_input.OnHotKey(id); }
    // The keys the overlay handles while it has the keyboard; false: the key goes no further.
    // `nativeScanCode`: the X key code (0 when the event came from no keyboard).
    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode = 0);
    // The clip region, or the whole primary screen without one, as it shows on the screen
    // (every window included) onto the clipboard.
    void CopyRegionToClipboard();

    // The toolbar's window for placement and stacking (tests put a plain window in its place).
    void SetToolbarWindow(QWidget* window) {
        m_toolbarWindow = window;
        SetStackTier(window, EStackTier::Toolbar);
    }
    // Puts one of our top-level windows into a stacking tier (StackTier.h gives the order); from
    // then on every restack keeps it there, above the overlay.
    void AddStackedWindow(QWidget* window, EStackTier tier) { m_stacking.Add(window, tier); }
    CRavlinToolbar* Toolbar() { return toolbar.get(); }
    void OnCmdHorizontal() { toolbar->OnCmdHorizontal(); }
    void OnCmdVertical() { toolbar->OnCmdVertical(); }

    // What the toolbar asks of its owner.
    void SendCommand(CommandId id) override { OnCommand(id); }
    void FinishTextEntry() override {
        if (textWindow->isVisible())
            CommitText();
    }
    bool IsRecording() const override { return recording != 0; }
    bool IsPaused() const override { return paused != 0; }
    bool IsOwnerWindow(const QWindow* window) const override {
        return window && (window == windowHandle() || window == textWindow->windowHandle());
    }
    void GiveKeyboardTo(QWidget* window) override {
        window->activateWindow();
        m_displayServer.GiveKeyboardFocus(window->winId());
    }
    QWidget* ToolbarWindow() const { return m_toolbarWindow; }

    // State the rest of the program and the tests read.
    _DisplayContext& Display() { return *display; }
    // What the window shows: the page over the background, the previews over them.
    const QImage& Surface() const;
    // Tests check that every write to the page was saved for undo first.
    CUndoHistory& UndoHistory() { return m_undo; }
    _PageContext* CurrentPage() { return pages.empty() ? nullptr : pages[currentPage].get(); }
    bool IsCompositing() const override { return m_fallback.IsCompositing(); }
    bool IsOwnWindow(const QWindow* window) const { return m_input.IsOwnWindow(window); }

    // The focus moved to `focusWindow` (null: to another program).
    void OnActivate(QWindow* focusWindow) { m_input.OnActivate(focusWindow); }

    // Tool state and the rest of the overlay's members.
    int recordPointer = 1;
    int qualityPreset = 0;
    int tool = 0; // the current tool's number in the tool registry
    ARGB backgroundColour = 0x01FFFFFF;
    ARGB boardColour = 0xFFFFFFFF;
    int desktopScene = 1;
    std::unique_ptr<_DisplayContext> display;
    int buttonDown = 0;
    std::unique_ptr<CRavlinToolbar> toolbar;
    std::unique_ptr<CTextWindow> textWindow;
    std::unique_ptr<CWebcamWindow> webcamWindow;
    std::vector<std::unique_ptr<_PageContext>> pages;
    size_t currentPage = 0;
    int recording = 0;
    int paused = 0;
    int hotKeysEnabled = 1;
    HotKeyTable hotKeys;
    QRect clipRegion;
    int savedTool = 0;
    int hasSoundDevice = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The pieces of the overlay's work that live beside it.
    friend class COverlayExit;
    friend class COverlayInput;
    friend class COverlayLayout;
    friend class COverlayEffectsHost;
    friend class COverlayZoom;

    void OnCreate();
    // The clip region's frame drawn, and the window put over the overlay rectangle.
    void PrepareSurfaceForPresent();
    ITool& CurrentTool() { return m_tools->At(tool); }
    void ChooseTool(int number);
    // After a tool did something: what it wrote composed onto the surface, that and what its
    // previews changed presented, and the tick kept running while a tool wants it.
    void AfterTool();
    // The drag's tool draws the moves gathered since it last did; false: none were waiting.
    bool TakeMoves();
    // The page under the current tool changed: it prepares again what it takes from it.
    void ToolPageChanged() { CurrentTool().PageChanged(); }
    // A command that changes the page or the scene arrived in the middle of a drag: the stroke
    // so far becomes one undo step before the command runs, and the drag draws nothing more
    // until the button is released.
    void InterruptStroke() override;
    // What the page commands need of the overlay.
    bool IsDragging() const override { return buttonDown != 0; }
    void PageShownChanged() override {
        DoRedraw();
        ToolPageChanged();
    }
    void SetPageInfo(int current, int count) override {
        m_toolbarState->SetPageInfo(current, count);
    }
    QSize PageSize() const override { return display->OverlayRect().size(); }
    qreal PageRatio() const override { return DevicePixelRatio(); }
    void BoardShown() override;
    // What the tools need of the overlay.
    CCanvas& Canvas() override { return m_zoom.IsActive() ? m_zoom.Canvas() : m_canvas; }
    CPreviewLayer& Previews() override { return m_previews; }
    const CToolValues& Values() const override { return m_values; }
    QRect OverlayRect() const override { return display->OverlayRect(); }
    // The zoom's ink lies over a picture, as over the desktop, on a page of clear pixels.
    bool IsDesktopScene() const override { return desktopScene != 0 || m_zoom.IsActive(); }
    CHeldKeys HeldKeys() const override { return m_displayServer.HeldKeys(); }
    ARGB BackgroundColour() const override {
        return m_zoom.IsActive() ? 0x00FFFFFFu : backgroundColour;
    }
    QPoint ShownAt(const QPoint& at) const override { return m_zoom.ToView(at); }
    void RegionSelected(const QRect& region) override;
    void OnSetCursor() { setCursor(CurrentTool().Cursor()); }

    IDisplayServer& m_displayServer;
    CWindowStacking m_stacking{*this, m_displayServer};
    IDialogs& m_dialogs;
    IGlobalKeys& m_globalKeys;
    CCommandMap m_commands;
    std::function<void(const QString&, const QString&)> m_trayBalloon;
    std::function<void()> m_pagesChanged;
    QImage m_surface;
    mutable QImage m_shown; // Surface(): the surface with the previews over it
    QBasicTimer m_strokeTimer;
    std::function<std::uint32_t()> m_clock;
    bool m_movesPending = false; // moves came that the drag's tool has not drawn yet
    CPresentPacer m_pacer{[this](const QRegion& box) { update(box); },
                          [this] { return m_clock(); }};
    CMenuResource m_menu;
    CNoToolbarState m_noToolbar;
    IToolbarState* m_toolbarState = &m_noToolbar;
    CToolValues m_values;
    CPreviewLayer m_previews;
    std::unique_ptr<CToolRegistry> m_tools;
    ITool* m_dragTool = nullptr; // the tool that took the press, while the button is down
    std::unique_ptr<COverlayScreenGrabs> m_grabs;
    std::unique_ptr<CDisplayWatcher> m_displayWatcher;
    CUndoHistory m_undo;
    CCanvas m_canvas{m_undo, pages, currentPage};
    std::unique_ptr<CPageCommands> m_pageCommands;
    CCompositorFallback m_fallback{m_displayServer, m_dialogs};
    COverlayLayout m_layout{*this};
    QPointer<QWidget> m_toolbarWindow;
    bool m_pointerMode = true;
    COverlayExit m_exit{*this};
    COverlayInput m_input{*this};
    COverlayZoom m_zoom{*this};
    COverlayRecordingHost m_recording{*this, m_dialogs};
    std::unique_ptr<IChime> m_chime;
    CBreakTimerWindow m_breakTimer{m_displayServer, m_dialogs, [this] { return m_clock(); },
                                   [this] { m_input.TakeKeyboard(); }};
    COverlayEffects m_effects{m_displayServer, m_dialogs, COverlayEffectsHost::Make(*this)};
};
