#include "CMainWindow.h"

#include "CBitmap.h"
#include "CDisplayWatcher.h"
#include "CGraphics.h"
#include "CInkStrokes.h"
#include "CMonotonicClock.h"
#include "COverlayKeys.h"
#include "COverlayScreenGrabs.h"
#include "CPageCommands.h"
#include "CPageStore.h"
#include "CPages.h"
#include "CPagesPdfSaver.h"
#include "CPen.h"
#include "CPreferences.h"
#include "CTextTool.h"
#include "IDialogs.h"
#include "IDisplayServer.h"
#include "IGlobalKeys.h"
#include "IScreenGrabber.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWheelEvent>
#include <utility>

CMainWindow::CMainWindow(IDisplayServer& displayServer, IDialogs& dialogs, IGlobalKeys& globalKeys,
                         size_t undoCapBytes)
    : hotKeys(globalKeys), m_displayServer(displayServer), m_dialogs(dialogs),
      m_globalKeys(globalKeys), m_undo(undoCapBytes) {
    m_clock = &CMonotonicClock::NowMs;
    // The toolbar comes first: it opens the log and reads its definition file.
    toolbar = std::make_unique<CRavlinToolbar>(*this, dialogs);
    m_toolbarWindow = toolbar.get();
    m_toolbarState = toolbar.get();
    hotKeys.BuildDefaultHotKeys();
    m_globalKeys.SetHotKeyHandler([this](int id) { OnHotKey(id); });
    textWindow = std::make_unique<CTextWindow>();
    m_tools = std::make_unique<CToolRegistry>(static_cast<IToolHost&>(*this), clipRegion,
                                              *textWindow, displayServer);
    textWindow->onTextChanged = [this](const QString& typed) { m_tools->Text().text = typed; };
    textWindow->onCommit = [this] { CommitText(); };
    textWindow->onCancel = [this] { CancelText(); };
    m_grabs = std::make_unique<COverlayScreenGrabs>(*this, displayServer, dialogs);
    AddStackedWindow(toolbar.get(), EStackTier::Toolbar);
    AddStackedWindow(textWindow.get(), EStackTier::TextBubble);
    webcamWindow = std::make_unique<CWebcamWindow>(dialogs);
    AddStackedWindow(webcamWindow.get(), EStackTier::Webcam);
    webcamWindow->onShown = [this] { m_stacking.Keep(); };
    webcamWindow->onSizeChanged = [this](CommandId id) { toolbar->CheckMenuItem("webcam", id); };
    display = std::make_unique<_DisplayContext>();
    display->EnumerateDisplays();
    display->SetCurrentDisplay(0);
    m_displayWatcher = std::make_unique<CDisplayWatcher>(
        [this](std::vector<_DisplayEntry> displays) { FollowDisplays(std::move(displays)); });

    m_pageCommands = std::make_unique<CPageCommands>(
        pages, currentPage, m_canvas,
        CPageCommands::Scene{desktopScene, backgroundColour, boardColour},
        static_cast<CPageCommands::IHost&>(*this));

    m_displayServer.SetCompositingChangedHandler(
        [this](bool on) { m_input.OnCompositingChanged(on); });
    m_displayServer.SetStackingChangedHandler([this] { m_stacking.Keep(); });
    m_input.WatchFocus();
    // Our own dialogs (questions, Save As, messages) must stand above the overlay.
    qApp->installEventFilter(this);
}

CMainWindow::~CMainWindow() {
    qApp->removeEventFilter(this);
    m_displayServer.SetCompositingChangedHandler({});
    m_displayServer.SetStackingChangedHandler({});
    m_globalKeys.SetHotKeyHandler({});
}

qreal CMainWindow::DevicePixelRatio() const {
    const qreal ratio = display->CurrentEntry().devicePixelRatio;
    return ratio > 0 ? ratio : 1.0;
}

void CMainWindow::CreateOverlayWindow() {
    // The overlay bypasses the window manager: a managed frame would swallow the clicks, and it
    // must cover panels' neighbourhood exactly as placed.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                   Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QString());
    setGeometry(display->OverlayRect());
    create();
    OnCreate();
    PresentSurface();
}

void CMainWindow::OnCreate() {
    m_layout.MakeSurfaces();
    auto page = std::make_unique<_PageContext>(display->OverlayRect().size(), DevicePixelRatio());
    {
        CGraphics graphics(&page->bitmap);
        graphics.Clear(backgroundColour);
    }
    pages.push_back(std::move(page));
    currentPage = 0;
    m_surface = CBitmap::CopyBitmap(pages[0]->bitmap);
    m_surface.setDevicePixelRatio(DevicePixelRatio());

    UpdateToolCursor();
    m_fallback.SetCompositing(m_displayServer.IsCompositing());
    EnterPointerMode();
    if (!m_fallback.IsCompositing())
        m_input.OnCompositingChanged(false);
}

void CMainWindow::CreateFloatingWindows() {
    toolbar->Create();
    m_menu = toolbar->Menu();
    webcamWindow->Create();
    toolbar->CheckMenuItem("webcam", webcamWindow->SizeCommand());
    toolbar->show();
}

void CMainWindow::PresentSurface() {
    PrepareSurfaceForPresent();
    m_previews.TakeDirty(); // all of it is shown
    m_pacer.TakeDue();
    m_input.UpdateFallbackShape();
    update();
}

void CMainWindow::PresentChanged(const QRect& box) {
    // Only the box a tool touched goes to the screen, and a box wholly off the overlay (a drag
    // that went on to another monitor) costs nothing at all.
    PrepareSurfaceForPresent();
    const QRegion visible = m_zoom.ToView(m_previews.TakeDirty().united(box))
                                .intersected(QRect(QPoint(0, 0), display->OverlayRect().size()));
    if (visible.isEmpty())
        return;
    // Without a compositor, pointer mode shows only the window's shape: ink that fades there on
    // its own (the laser's) leaves the shape as it goes, instead of staying behind as black.
    if (m_pointerMode && !m_fallback.IsCompositing())
        m_input.UpdateFallbackShape();
    m_pacer.Request(visible);
}

void CMainWindow::PrepareSurfaceForPresent() {
    m_previews.SetFrame(clipRegion);
    // Presenting also puts the window over the overlay rectangle.
    if (geometry() != display->OverlayRect())
        setGeometry(display->OverlayRect());
}

void CMainWindow::DoRedraw() {
    m_canvas.TakeChanged(); // all of it is composed again
    if (m_pagesChanged)
        m_pagesChanged();
    if (_PageContext* page = CurrentPage()) {
        CGraphics graphics(&m_surface);
        graphics.SetSmoothingMode(ESmoothingMode::AntiAlias);
        graphics.Clear(backgroundColour);
        graphics.SetCompositingMode(ECompositingMode::SourceOver);
        graphics.DrawImage(page->bitmap, QPoint(0, 0));
    }
    PresentSurface();
}

void CMainWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const qreal ratio = m_surface.devicePixelRatio();
    for (const QRect& rect : event->region()) {
        if (m_zoom.Paint(painter, rect, m_previews)) {
            m_effects.Paint(painter, rect);
            continue;
        }
        const QRectF source(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio,
                            rect.height() * ratio);
        // Over the frozen desktop when there is one.
        painter.setCompositionMode(m_fallback.PaintDesktop(painter, rect, source)
                                       ? QPainter::CompositionMode_SourceOver
                                       : QPainter::CompositionMode_Source);
        painter.drawImage(QRectF(rect), m_surface, source);
        m_previews.Compose(painter, rect);
        m_effects.Paint(painter, rect);
    }
    // Some desktops forget an emptied input shape when the window is repainted after it.
    if (m_pointerMode || m_stacking.IsDialogOpen())
        m_displayServer.PointerPassesThrough(winId(), true);
}

const QImage& CMainWindow::Surface() const {
    if (m_zoom.IsActive())
        return m_shown = m_zoom.View().Render(m_previews);
    if (m_previews.ShowsNothing() && !m_effects.AnyOn())
        return m_surface;
    // The surface with the previews and the effects over it, as the window shows it.
    m_shown = m_surface.copy();
    QPainter painter(&m_shown);
    const QRect all(QPoint(0, 0), m_surface.deviceIndependentSize().toSize());
    m_previews.Compose(painter, all);
    m_effects.Paint(painter, all);
    return m_shown;
}

void CMainWindow::EnterPointerMode() {
    m_zoom.End();
    m_pointerMode = true;
    m_fallback.Thaw();
    m_input.ApplyInputTransparency();
    m_input.UpdateFallbackShape();
    update();
}

void CMainWindow::LeavePointerMode() {
    if (!m_fallback.IsCompositing())
        m_input.TakeDesktopGrab();
    m_pointerMode = false;
    m_input.ApplyInputTransparency();
    m_input.UpdateFallbackShape();
    PresentSurface();
    m_input.TakeKeyboard();
}

void CMainWindow::mousePressEvent(QMouseEvent* event) {
    // The pointer passes through the overlay in pointer mode; a press that still arrives (a
    // desktop that took the input shape over late) draws nothing.
    if (m_pointerMode)
        return;
    m_input.TakeKeyboard();
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(point);
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(point);
}

void CMainWindow::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(event->position().toPoint());
}

void CMainWindow::BoardShown() {
    if (m_pointerMode) {
        LeavePointerMode();
        // From pointer mode at start no tool cursor was ever built.
        UpdateToolCursor();
    }
}

void CMainWindow::CommitText() {
    m_tools->Text().Commit();
    CancelText();
}

void CMainWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->position().toPoint());
}

void CMainWindow::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_strokeTimer.timerId())
        OnTimer(kStrokeTimerId);
    else
        QWidget::timerEvent(event);
}

void CMainWindow::OnLButtonDown(const QPoint& point) {
    buttonDown = 1;
    m_dragTool = &CurrentTool();
    m_dragTool->Press(m_zoom.ToPicture(point));
    AfterTool();
}

void CMainWindow::OnMouseMove(const QPoint& point) {
    m_zoom.PointerAt(point);
    if (!buttonDown || !m_dragTool)
        return;
    m_dragTool->Move(m_zoom.ToPicture(point));
    // Drawn once the pointer's events of this turn of the event loop are in: the moves that
    // came together make one segment, and the ink follows the pointer without waiting for a
    // tick.
    if (!std::exchange(m_movesPending, true))
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (TakeMoves())
                    AfterTool();
            },
            Qt::QueuedConnection);
}

bool CMainWindow::TakeMoves() {
    if (!std::exchange(m_movesPending, false) || !buttonDown || !m_dragTool)
        return false;
    m_dragTool->MovesIn();
    return true;
}

void CMainWindow::OnLButtonUp(const QPoint& point) {
    if (!buttonDown || !m_dragTool)
        return;
    buttonDown = 0;
    std::exchange(m_dragTool, nullptr)->Release(m_zoom.ToPicture(point));
    AfterTool();
}

void CMainWindow::InterruptStroke() {
    // Only a drag that writes to the page ends here; the region's and the text's drags go on.
    if (buttonDown && m_dragTool && m_dragTool->WritesPage()) {
        buttonDown = 0; // the moves and the release that follow are the rest of a finished drag
        std::exchange(m_dragTool, nullptr)->Cancel();
        AfterTool();
    }
    // The zoom's picture no longer shows what is there.
    m_zoom.End();
}

void CMainWindow::OnTimer(int id) {
    if (id != kStrokeTimerId)
        return;
    TakeMoves();
    const std::uint32_t now = m_clock();
    for (int i = 0; i < m_tools->Count(); ++i)
        if (m_tools->At(i).WantsTicks())
            m_tools->At(i).Tick(now);
    AfterTool();
}

void CMainWindow::AfterTool() {
    // What the tool wrote goes from the page to the surface, so the surface always shows
    // exactly what a rebuild would; the previews are composed over it when presenting.
    const QRect changed = Canvas().TakeChanged().intersected(
        QRect(QPoint(0, 0), m_surface.deviceIndependentSize().toSize()));
    if (!changed.isEmpty() && CurrentPage() && !m_zoom.IsActive()) {
        CInkStrokes::Compose(m_surface, CurrentPage()->bitmap, backgroundColour, changed);
        if (m_pagesChanged)
            m_pagesChanged();
    }
    PresentChanged(changed);
    // The tick runs only while a tool has something to do at it.
    bool ticks = false;
    for (int i = 0; i < m_tools->Count() && !ticks; ++i)
        ticks = m_tools->At(i).WantsTicks();
    if (ticks && !m_strokeTimer.isActive())
        m_strokeTimer.start(kStrokePeriodMs, this);
    else if (!ticks)
        m_strokeTimer.stop();
}

void CMainWindow::CancelText() {
    m_tools->Text().Discard();
    m_canvas.TakeChanged(); // the redraw shows all of it
    DoRedraw();
    textWindow->ClearText();
    // The keyboard goes back to the overlay, not to nowhere.
    m_input.TakeKeyboard();
    textWindow->hide();
    AfterTool();
}

void CMainWindow::RegionSelected(const QRect& /*region*/) {
    tool = savedTool;
    DoRedraw();
    ToolPageChanged();
    UpdateToolCursor();
    // The surface without the tint and the readout is on the screen before the grab.
    CopyRegionToClipboard();
}

void CMainWindow::ChooseTool(int number) {
    tool = number;
    CurrentTool().Chosen();
    UpdateToolCursor();
}

void CMainWindow::UpdateToolCursor() {
    // The region selection's cross and the text tool's arrow replace whatever the last tool
    // showed too.
    if (!m_pointerMode)
        OnSetCursor();
}

void CMainWindow::keyPressEvent(QKeyEvent* event) {
    if (OnKeyDown(event->key(), event->modifiers(), event->nativeScanCode()))
        QWidget::keyPressEvent(event);
    else
        event->accept();
}

void CMainWindow::wheelEvent(QWheelEvent* event) {
    if (m_effects.Wheel(event->angleDelta().y(), event->modifiers())) {
        event->accept();
    } else if (m_zoom.Wheel(event->angleDelta().y(), event->modifiers()) ||
               CurrentTool().Wheel(event->angleDelta().y(), event->modifiers())) {
        event->accept();
        AfterTool();
    } else {
        QWidget::wheelEvent(event);
    }
}

bool CMainWindow::OnKeyDown(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode) {
    if (m_effects.Key(key, modifiers))
        return false;
    if (CurrentTool().Key(key, modifiers) || m_zoom.Key(key, modifiers)) {
        AfterTool();
        return false;
    }
    const COverlayKeyAction action = COverlayKeys::Lookup(key, modifiers, nativeScanCode);
    if (action.copyToClipboard)
        CopyRegionToClipboard();
    if (action.command)
        OnCommand(action.command);
    return action.defaultProcessing;
}

void CMainWindow::OnCmdTool(int number) {
    LeavePointerMode();
    ChooseTool(number);
}

void CMainWindow::OnCmdToolValue(CommandId id) {
    LeavePointerMode();
    const int number = m_values.Apply(id);
    if (number >= 0)
        ChooseTool(number);
}

void CMainWindow::OnCmdSave() {
    m_grabs->Save(clipRegion, display->OverlayRect(), DevicePixelRatio(),
                  m_toolbarWindow ? m_toolbarWindow.data() : this);
}

void CMainWindow::OnCmdSavePages() {
    CPagesPdfSaver(m_dialogs).Save(pages, CPagesPdfSaver::PageBackground(desktopScene, boardColour),
                                   m_toolbarWindow ? m_toolbarWindow.data() : this, this);
}

void CMainWindow::OnCmdPause() {
    // While recording this pauses and resumes; until then it selects the clip region.
    if (m_recording.PauseWhileRecording())
        return;
    if (!recording)
        BeginClipSelection();
}

void CMainWindow::BeginClipSelection() {
    // Pressed again before the drag: the tool to return to is still the one from before the
    // first press, never the region selection itself.
    if (tool != CToolRegistry::kRegion)
        savedTool = tool;
    m_zoom.End(); // the region is one of the screen, not of a zoomed picture
    clipRegion = QRect(0, 0, 0, 0);
    tool = CToolRegistry::kRegion;
    LeavePointerMode();
    OnSetCursor();
    // The next recording builds its graph for the new region.
    m_recording.ReleaseGraph();
    DoRedraw();
}

void CMainWindow::CopyRegionToClipboard() {
    m_grabs->CopyToClipboard(clipRegion, display->OverlayRect(), DevicePixelRatio());
}

void CMainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once mapped, the display server hears how the overlay takes the pointer.
    m_input.ApplyInputTransparency();
}

bool CMainWindow::eventFilter(QObject* watched, QEvent* event) {
    m_input.OnShowOrHide(watched, event);
    return QWidget::eventFilter(watched, event);
}

void CMainWindow::OnPreferences() {
    CPreferences::Run(
        hotKeys, hotKeysEnabled, m_dialogs, this, &m_globalKeys,
        [this](const QString& title, const QString& text) { ShowTrayBalloon(title, text); },
        m_values.laserFadeMs);
}

void CMainWindow::OnActivateInstance() {
    // A second start while the overlay is hidden brings the toolbar back or hides it.
    if (!isVisible())
        ToggleToolbar();
}

void CMainWindow::SetScreenGrabber(std::unique_ptr<IScreenGrabber> grabber) {
    m_recording.SetScreenGrabber(std::move(grabber));
}
