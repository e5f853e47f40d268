/*
 * Runs the floating toolbar window. It builds its buttons from a toolbar definition and a menu
 * resource, and lays them out across or down around an optional recording indicator. It shapes and
 * paints the window from its skin, and slides it to an edge and back through CToolbarSlide on a
 * timer. Button clicks, key presses and presses on the skin all end in commands sent to
 * IToolbarOwner. Create must run first; afterwards layout, visibility and the record, pause and
 * page-counter updates reach the buttons through the name table.
 */
#include "CRavlinToolbar.h"

#include "CMainRowDigits.h"
#include "CMonotonicClock.h"
#include "CRavlinMenuButton.h"
#include "CRecordingIndicator.h"
#include "CScreenFit.h"
#include "CToolbarCommands.h"
#include "CToolbarDefinition.h"
#include "IDialogs.h"
#include "IToolbarOwner.h"
#include "RavlinTraceListener.h"
#include "ResolveAppRelativePath.h"
#include "Trace.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimerEvent>
#include <algorithm>

namespace {
// A plain text button, such as the page counter: flat, see-through, light text.
QPushButton* MakeTextButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAttribute(Qt::WA_TranslucentBackground);
    button->setStyleSheet("QPushButton { border: none; background: transparent; "
                          "color: rgb(224, 224, 224); font-size: 11px; }");
    return button;
}
} // namespace

// An empty clock falls back to the monotonic clock, so m_clock can always be called. Without a
// definition path, the definition is built from dialogs alone; with one, it also gets the
// application data folder.
CRavlinToolbar::CRavlinToolbar(IToolbarOwner& owner, IDialogs& dialogs,
                               const QString& definitionPath, Clock clock)
    : m_owner(owner), m_dialogs(dialogs),
      m_clock(clock ? std::move(clock) : Clock(&CMonotonicClock::NowMs)) {
    // The log opens before anything else, so that reading the definition is traced.
    m_log = std::make_unique<RavlinTraceListener>();
    if (definitionPath.isEmpty())
        m_definition = std::make_unique<CToolbarDefinition>(dialogs);
    else
        m_definition =
            std::make_unique<CToolbarDefinition>(dialogs, definitionPath, AppDataFolder());
}

CRavlinToolbar::~CRavlinToolbar() {
    // The buttons go first; the log closes last of all.
    for (auto& [name, button] : m_buttonsByName)
        delete button.data();
    m_buttonsByName.clear();
}

QSize CRavlinToolbar::ToolbarSize(bool vertical) const {
    int width = 0, height = 0;
    // The indicator's extra length is added along the toolbar: with 60 extra, a 400 × 40
    // horizontal bar becomes 460 × 40, and a 40 × 400 vertical one 40 × 460.
    m_definition->GetToolbarSize(vertical, &width, &height);
    (vertical ? height : width) += m_indicatorExtra;
    return QSize(width, height);
}

void CRavlinToolbar::Create() {
    int width = 0, height = 0;
    // Measured across; the window is first placed on the primary screen's work area, or at the
    // origin when there is no screen.
    m_definition->GetToolbarSize(false, &width, &height);
    Trace("Creating toolbar %d x %d\n", width, height);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QString());
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect workArea = primary ? primary->availableGeometry() : QRect(0, 0, width, height);
    setGeometry(QRect(FirstPlace(workArea, QSize(width, height)), QSize(width, height)));

    m_menu = CMenuResource::Load(134);
    // Colour swatches, line widths, marker bands and erasers, by item position.
    const QString pictures = ResolveAppRelativePath(".\\Arts\\menu");
    m_menu.AttachPictures("pen", 0, 199, 6, pictures);
    m_menu.AttachPictures("pen", 7, 195, 4, pictures);
    m_menu.AttachPictures("marker", 0, 182, 4, pictures);
    m_menu.AttachPictures("text", 0, 199, 6, pictures);
    m_menu.AttachPictures("text", 7, 195, 4, pictures);
    m_menu.AttachPictures("eraser", 0, 186, 3, pictures);
    m_menu.AttachPictures("save", 0, 220, 2, pictures);
    m_skin.Load(m_skinFolder.isEmpty() ? ResolveAppRelativePath(".\\Arts\\toolbar") : m_skinFolder,
                devicePixelRatioF());
    // A skin with missing pieces is reported in the trace and in one notice, and the toolbar is
    // still built.
    if (!m_skin.IsComplete()) {
        for (const QString& path : m_skin.MissingPieces())
            Trace("Toolbar skin piece missing or unreadable %s\n", path.toUtf8().constData());
        m_dialogs.ShowNotice(QString("The toolbar's skin could not be read (missing or unreadable: "
                                     "%1), so the toolbar is shown plain.")
                                 .arg(m_skin.MissingPieces().join(", ")));
    }
    // The buttons must exist before SetVertical, which lays them out and sizes the window by name.
    LoadToolbar();
    SetVertical(m_vertical);
    m_slide.shown = true;
}

QPoint CRavlinToolbar::FirstPlace(const QRect& workArea, const QSize& size) {
    // Centred across and 10 pixels below the top: a 600-wide toolbar in a work area at 0 with
    // width 1920 goes to (660, 10).
    return {workArea.left() + (workArea.width() - size.width()) / 2, workArea.top() + 10};
}

void CRavlinToolbar::LoadToolbar() {
    const std::optional<CToolbarButtons> buttons = m_definition->LoadToolbar();
    // Without a definition no button is made, and every later lookup by name finds nothing.
    if (!buttons) {
        m_dialogs.ShowWarning(this, "Config toolbar failed", "Ravlin");
        return;
    }
    for (size_t i = 0; i < buttons->buttons.size(); ++i) {
        const CButtonDefinition& definition = buttons->buttons[i];
        QWidget* widget = nullptr;
        if (definition.kind == ButtonKind::Text) {
            auto* button = MakeTextButton(definition.text, this);
            const int id = definition.id;
            connect(button, &QPushButton::clicked, this, [this, id] { OnButtonClicked(id); });
            widget = button;
        } else {
            CRavlinButton* button = nullptr;
            if (definition.kind == ButtonKind::Menu) {
                auto* menuButton = new CRavlinMenuButton(m_dialogs, this);
                // The popup is looked up by the button's name; when the lookup gives no popup, the
                // button has no menu.
                menuButton->SetMenu(m_menu.FindPopupByCaption(QString::fromUtf8(definition.name)));
                button = menuButton;
            } else {
                button = new CRavlinButton(this);
            }
            button->LoadDefaultImage(definition.picturePath, devicePixelRatioF());
            button->LoadFrames(definition.frameFolder, devicePixelRatioF());
            button->SetControlId(definition.id);
            // Picture buttons report through onClick and text buttons through clicked; both land
            // in OnButtonClicked with their control id.
            button->onClick = [this](int id) { OnButtonClicked(id); };
            widget = button;
        }
        widget->setToolTip(definition.tooltip);
        widget->installEventFilter(this);
        widget->setFocusPolicy(Qt::NoFocus);
        widget->setGeometry(0, 0, 32, 32);
        widget->setVisible(definition.visible);
        // A later button of the same name takes the name; the earlier one stays where it is.
        const auto found = buttons->byName.find(definition.name);
        // Only the button whose index byName holds for its name is registered. Any other button
        // with that name gets no entry, so it is never laid out or shown by name.
        if (found != buttons->byName.end() && found->second == i)
            m_buttonsByName[QString::fromUtf8(definition.name)] = widget;
    }
}

QWidget* CRavlinToolbar::FindButton(const QString& name) const {
    auto it = m_buttonsByName.find(name);
    return it == m_buttonsByName.end() ? nullptr : it->second.data();
}

void CRavlinToolbar::SetVertical(bool vertical) {
    m_vertical = vertical;
    if (m_recordingIndicator)
        m_recordingIndicator->SetVertical(vertical);
    // The layout first: it measures the room the recording indicator takes this way round.
    LayoutButtons();
    const QSize size = ToolbarSize(vertical);
    const int width = size.width(), height = size.height();
    // A tab, or a toolbar on its way, comes back whole where it stood before it hid: keeping the
    // tab's corner would put a toolbar turned at the right edge almost off the screen.
    const bool wasPutAway = !m_slide.shown || m_slide.sliding;
    const QPoint corner =
        wasPutAway && m_slide.homeRect.isValid() ? m_slide.homeRect.topLeft() : pos();
    StopSlide();
    m_slide.shown = true;
    Trace("SertVertical %d\n", vertical ? 1 : 0);
    QRect turned(corner, QSize(width, height));
    // Turned, it must still lie wholly on its monitor.
    const QRect area = WorkAreaHere();
    // Clamped so the whole toolbar lies in the work area; one wider than the area goes to the
    // area's left. Example: area 0–1920, width 60 and left 1900 give 1860.
    if (isWindow() && area.isValid() && width > 0 && height > 0) {
        turned.moveLeft(std::clamp(turned.left(), area.left(),
                                   std::max(area.left(), area.left() + area.width() - width)));
        turned.moveTop(std::clamp(turned.top(), area.top(),
                                  std::max(area.top(), area.top() + area.height() - height)));
    }
    setGeometry(turned);
    LayoutButtons();
    UpdateButtonVisibility(m_slide.shown);
    UpdateShape();
    update();
}

void CRavlinToolbar::LayoutButtons() {
    // Without a root or a button list for this orientation nothing is laid out, and
    // m_indicatorExtra keeps its old value.
    if (!m_definition->HasRoot())
        return;
    const std::optional<CButtonListDefinition> list = m_definition->ReadButtonList(m_vertical);
    if (!list)
        Trace("Buttons elem not found!\n");
    Trace("buttons content size %d x %d\n", list ? list->contentWidth : 0,
          list ? list->contentHeight : 0);
    if (!list)
        return;
    QPoint at(list->x, list->y);
    // While recording, the indicator follows the stop button; the buttons after the stop
    // button's slot move along by what it needs. While the file is being saved it follows
    // the record button, which has taken the slot back.
    const bool withIndicator = m_indicatorShown && m_recordingIndicator;
    const char* const indicatorAnchor = m_owner.IsRecording() ? "stop" : "record";
    int shift = 0;
    std::optional<int> stopStart, indicatorEnd;
    const auto along = [this](QPoint& p) -> int& { return m_vertical ? p.ry() : p.rx(); };
    for (const CButtonDefinition& definition : list->buttons) {
        QWidget* widget = FindButton(QString::fromUtf8(definition.name));
        if (!widget)
            continue;
        int w = list->width, h = list->height;
        auto* picture = dynamic_cast<CRavlinButton*>(widget);
        // Picture buttons without their own width draw at the list's content size.
        if (picture && !definition.w)
            picture->SetDrawSize(list->contentWidth, list->contentHeight);
        // An explicit position from the definition is moved along by the shift gathered so far, so
        // buttons past the indicator keep their spacing.
        if (definition.left)
            at.setX(*definition.left + (m_vertical ? 0 : shift));
        if (definition.top)
            at.setY(*definition.top + (m_vertical ? shift : 0));
        // A button after the anchor whose start falls inside the indicator's span is pushed to its
        // end, and the push adds to the shift. Example, horizontal: an anchor at x 100, 32 wide,
        // with an indicator 60 long gives indicatorEnd 192; the next button at 132 moves to 192
        // and shift becomes 60.
        if (indicatorEnd && along(at) > *stopStart && along(at) < *indicatorEnd) {
            shift += *indicatorEnd - along(at);
            along(at) = *indicatorEnd;
        }
        if (definition.w)
            w = *definition.w;
        if (definition.h)
            h = *definition.h;
        // A menu button grows by the arrow strip along the toolbar; the strip goes at the bottom
        // when vertical and at the right when horizontal.
        if (auto* menu = dynamic_cast<CRavlinMenuButton*>(widget)) {
            (m_vertical ? h : w) += list->arrowPad;
            menu->SetArrowAtBottom(m_vertical);
        }
        widget->setGeometry(at.x(), at.y(), w, h);
        widget->update();
        if (withIndicator && definition.name == indicatorAnchor) {
            const int length = m_recordingIndicator->Length();
            stopStart = along(at);
            if (m_vertical)
                m_recordingIndicator->setGeometry(0, at.y() + h, list->x * 2 + w, length);
            else
                m_recordingIndicator->setGeometry(at.x() + w, at.y(), length, h);
            indicatorEnd = along(at) + (m_vertical ? h : w) + length;
        }
        // A hidden button gives its place to the next one.
        if (definition.visible)
            (m_vertical ? at.ry() : at.rx()) += m_vertical ? h : w;
    }
    // The total shift is the extra length ToolbarSize adds to the window.
    m_indicatorExtra = shift;
}

void CRavlinToolbar::UpdateButtonVisibility(bool show) {
    // Each named button follows CToolbarCommands::IsVisible for the shown, recording and paused
    // state. The indicator shows only while the toolbar is shown and the indicator is turned on.
    for (auto& [name, button] : m_buttonsByName)
        if (button)
            button->setVisible(
                CToolbarCommands::IsVisible(name, show, m_owner.IsRecording(), m_owner.IsPaused()));
    if (m_recordingIndicator)
        m_recordingIndicator->setVisible(show && m_indicatorShown);
}

void CRavlinToolbar::ActivateToolbar(bool active) {
    Trace("ActivateToolbar %d\n", active ? 1 : 0);
    if (active == m_active)
        return;
    m_active = active;
    // Only a skin with an inactive look changes with activation, so only then is a repaint needed.
    if (m_skin.HasInactive())
        update();
}

void CRavlinToolbar::UpdateShape() {
    if (size().isEmpty())
        return;
    // The magenta key becomes see-through: the window takes the shape of its skin, judged at
    // the screen's own density.
    setMask(m_skin.Shape(size(), m_vertical, m_active, m_slide.shown, m_slide.dockEdge,
                         devicePixelRatioF()));
}

void CRavlinToolbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_skin.Paint(painter, size(), m_vertical, m_active, m_slide.shown, m_slide.dockEdge);
}

void CRavlinToolbar::resizeEvent(QResizeEvent* event) {
    UpdateShape();
    QWidget::resizeEvent(event);
}

QRect CRavlinToolbar::WorkAreaHere() const {
    const QScreen* here = screen() ? screen() : QGuiApplication::primaryScreen();
    // Falls back to the primary screen. With no screen at all the result is an invalid rectangle,
    // which callers check with isValid.
    return here ? here->availableGeometry() : QRect();
}

void CRavlinToolbar::StopSlide() {
    m_slideTimer.stop();
    m_slide.sliding = false;
}

void CRavlinToolbar::CenterIn(const QRect& area) {
    StopSlide();
    const QSize size = ToolbarSize(m_vertical);
    const int width = size.width(), height = size.height();
    // Centred across the area, 10 pixels down, and kept as the home that a later show returns to.
    const QRect home(QPoint(area.left() + (area.width() - width) / 2, area.top() + 10),
                     QSize(width, height));
    m_slide.shown = true;
    m_slide.homeRect = home;
    setGeometry(home);
    UpdateButtonVisibility(true);
    UpdateShape();
    update();
}

void CRavlinToolbar::KeepOnScreen(const std::vector<QRect>& workAreas, const QRect& home) {
    // Put away or sliding: left alone while the window, and a slide's target, lie wholly on the
    // screens; otherwise it is shown again, centred in home.
    if (!m_slide.shown || m_slide.sliding) {
        if (CScreenFit::IsWhole(geometry(), workAreas) &&
            (!m_slide.sliding || CScreenFit::IsWhole(m_slide.targetRect, workAreas)))
            return;
        CenterIn(home);
        return;
    }
    // Shown: fitted onto the screens, and the fitted place becomes the home for the next slide.
    const QRect fitted = CScreenFit::Fit(geometry(), workAreas, home);
    if (fitted == geometry())
        return;
    m_slide.homeRect = fitted;
    setGeometry(fitted);
}

void CRavlinToolbar::HideToolbar() {
    Trace("HideToolbar");
    // Hide returns whether a slide has to be animated; only then does the timer start.
    const bool start = m_slide.Hide(geometry(), WorkAreaHere(), m_vertical, m_clock());
    Trace("DockingEdge %d animating %d\n", m_slide.dockEdge, start ? 0 : 1);
    if (start) {
        Trace("StartAnim");
        m_slideTimer.start(CToolbarSlide::kTimerPeriodMs, this);
    }
}

void CRavlinToolbar::ShowToolbar() {
    if (m_slide.Show(geometry(), m_clock())) {
        Trace("StartAnim");
        m_slideTimer.start(CToolbarSlide::kTimerPeriodMs, this);
    }
}

void CRavlinToolbar::Toggle() {
    if (IsShown())
        HideToolbar();
    else
        ShowToolbar();
}

void CRavlinToolbar::AnimateStep(quint32 nowMs) {
    // Each tick moves the window to the slide's place for now. The last step also sets the buttons
    // for the final shown state and stops the timer.
    const CToolbarSlide::CStep step = m_slide.Step(nowMs);
    MoveTo(step.rect);
    if (step.finished) {
        UpdateButtonVisibility(m_slide.shown);
        m_slideTimer.stop();
        UpdateShape();
        update();
    }
}

void CRavlinToolbar::MoveTo(const QRect& rect) {
    setGeometry(rect);
    UpdateShape();
    // Painted at once instead of queued, so each step of the slide is on screen before the next
    // tick.
    repaint();
}

void CRavlinToolbar::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_slideTimer.timerId())
        AnimateStep(m_clock());
    else
        QWidget::timerEvent(event);
}

bool CRavlinToolbar::eventFilter(QObject* watched, QEvent* event) {
    // A press on a button gives the toolbar the keyboard, as a press on its skin does, so its
    // keys work.
    if (event->type() == QEvent::MouseButtonPress)
        m_owner.GiveKeyboardTo(this);
    return QWidget::eventFilter(watched, event);
}

void CRavlinToolbar::mousePressEvent(QMouseEvent* event) {
    m_owner.GiveKeyboardTo(this);
    // Every press takes the keyboard; only the left button shows a put-away toolbar or starts a
    // drag.
    if (event->button() != Qt::LeftButton)
        return;
    if (!m_slide.shown) {
        // A click on the tab brings the toolbar back.
        if (!m_slide.sliding)
            ShowToolbar();
        return;
    }
    // Anywhere on the skin: drag the toolbar.
    m_dragging = true;
    // Later moves set the position to cursor minus this offset, so the window keeps its place
    // under the cursor without jumping.
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void CRavlinToolbar::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging)
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void CRavlinToolbar::mouseReleaseEvent(QMouseEvent*) {
    m_dragging = false;
}

void CRavlinToolbar::keyPressEvent(QKeyEvent* event) {
    // The overlay's keys (COverlayKeys), but for Ctrl+C and Backspace, so that a click on the
    // toolbar does not take them away; undo and redo included. Keys 1 to 9 go by their place
    // on the keyboard, whatever the layout prints on them.
    const int digit =
        CMainRowDigits::Digit(event->key(), event->nativeScanCode(), event->modifiers());
    CommandId command = CMainRowDigits::CommandOf(digit);
    // A recognised digit makes the switch see 0, so no case below replaces the digit's command.
    switch (digit ? 0 : event->key()) {
    case Qt::Key_Left:
        command = ID_PREVIOUS_PAGE;
        break;
    case Qt::Key_Right:
        command = ID_NEXT_PAGE;
        break;
    case Qt::Key_Delete:
        command = ID_CLEAR;
        break;
    case Qt::Key_N:
        command = ID_NEW_PAGE;
        break;
    case Qt::Key_Z:
    case Qt::Key_Y:
        command = CToolbarCommands::ForUndoKey(event->key(), event->modifiers());
        break;
    case Qt::Key_Space:
        // Space never clicks a toolbar button.
        event->accept();
        return;
    case Qt::Key_Escape:
        if (event->modifiers().testFlag(Qt::ShiftModifier)) {
            // Ends the program at once, without the exit question.
            QCoreApplication::exit(0);
            return;
        }
        break;
    default:
        break;
    }
    // Commands are sent before the base class sees the key, and the key goes on to it either way.
    if (command)
        m_owner.SendCommand(command);
    QWidget::keyPressEvent(event);
}

void CRavlinToolbar::OnButtonClicked(int controlId) {
    const std::optional<CToolbarAction> action = CToolbarCommands::ForControl(controlId);
    if (!action)
        return;
    // Text being typed is finished before any other effect of the button, including hiding.
    if (action->finishTextFirst)
        m_owner.FinishTextEntry();
    if (action->hideToolbar) {
        HideToolbar();
        return;
    }
    // The record button's drop-down chooses the quality of the next recording: a choice there
    // sets it and moves the check mark; only the button's body starts a recording. The Stop
    // button sends the same command but has no drop-down: it must always stop.
    if (controlId == 1005) {
        // Only a quality choice from this button's popup is handled here; any other result, or a
        // press on the body, goes on to the general path below.
        auto* record = dynamic_cast<CRavlinMenuButton*>(FindButton("record"));
        const CommandId choice = record ? record->MenuResult() : 0;
        if (choice >= ID_QUALITY_HIGH && choice <= ID_QUALITY_LOW) {
            record->CheckItem(choice);
            m_owner.SendCommand(choice);
            return;
        }
    }
    if (action->dropDown) {
        auto* menu = dynamic_cast<CRavlinMenuButton*>(FindButton(action->dropDown));
        // A choice from the popup just closed is sent; with bodyRepeatsChoice it also takes the
        // check mark.
        if (menu && menu->MenuResult() != 0) {
            if (action->bodyRepeatsChoice)
                menu->CheckItem(menu->MenuResult());
            m_owner.SendCommand(menu->MenuResult());
            return;
        }
        // With bodyRepeatsChoice and no new choice, the checked item is sent again; otherwise the
        // action's own command goes out below.
        if (menu && action->bodyRepeatsChoice && menu->CheckedItem()) {
            m_owner.SendCommand(menu->CheckedItem());
            return;
        }
    }
    m_owner.SendCommand(action->command);
}

void CRavlinToolbar::CheckMenuItem(const QString& name, CommandId id) {
    // Ignored when the name is unknown or the button is not a menu button.
    if (auto* menu = dynamic_cast<CRavlinMenuButton*>(FindButton(name)))
        menu->CheckItem(id);
}

void CRavlinToolbar::ShowNamed(const QString& name, bool show) {
    if (QWidget* button = FindButton(name))
        button->setVisible(show);
}

void CRavlinToolbar::SetRecordState(bool recording) {
    ShowNamed("record", !recording);
    ShowNamed("stop", recording);
    // The indicator's anchor changes with recording (stop or record), so the buttons are laid out
    // again while the indicator is shown.
    if (m_indicatorShown)
        LayoutButtons();
}

void CRavlinToolbar::SetPauseState(bool recording, bool paused) {
    ShowNamed("clip", !recording);
    ShowNamed("pause", recording && !paused);
    ShowNamed("resume", recording && paused);
}

void CRavlinToolbar::SetRecordingTime(const QString& time, bool dotLit, bool shown) {
    // The indicator is made on the first call that shows it; a call that hides it before then does
    // nothing.
    if (!m_recordingIndicator) {
        if (!shown)
            return;
        m_recordingIndicator = new CRecordingIndicator(this);
        m_recordingIndicator->SetVertical(m_vertical);
        m_recordingIndicator->installEventFilter(this);
    }
    m_recordingIndicator->SetTime(time, dotLit);
    // The time is updated on every call; layout and size change only when `shown` changes.
    if (shown == m_indicatorShown)
        return;
    m_indicatorShown = shown;
    // Visible only while the toolbar itself is shown; a put-away toolbar keeps it hidden until
    // UpdateButtonVisibility runs.
    m_recordingIndicator->setVisible(shown && m_slide.shown);
    LayoutButtons();
    // Grow or shrink from the corner where the toolbar stands; one put away comes back at the
    // new size.
    const QSize size = ToolbarSize(m_vertical);
    if (m_slide.homeRect.isValid())
        m_slide.homeRect.setSize(size);
    if (m_slide.shown && !m_slide.sliding) {
        // Grown near the edge of the screen, it moves in rather than hang off it.
        QRect grown(pos(), size);
        const QRect area = WorkAreaHere();
        // Clamped onto the work area as in SetVertical: in an area 0–1920, a toolbar now 460 wide
        // at 1500 moves its left to 1460.
        if (isWindow() && area.isValid()) {
            grown.moveLeft(
                std::max(area.left(), std::min(grown.left(), area.right() + 1 - grown.width())));
            grown.moveTop(
                std::max(area.top(), std::min(grown.top(), area.bottom() + 1 - grown.height())));
        }
        setGeometry(grown);
        UpdateShape();
        update();
    }
}

void CRavlinToolbar::SetPageInfo(int index, int count) {
    // Only a page counter that is a QAbstractButton takes the text; otherwise nothing changes.
    if (auto* button = qobject_cast<QAbstractButton*>(FindButton("pageInfo")))
        button->setText(CToolbarCommands::PageInfo(index, count));
}

void CRavlinToolbar::OnCmdHorizontal() {
    Trace("OnCmdHorizontal");
    SetVertical(false);
}

void CRavlinToolbar::OnCmdVertical() {
    Trace("OnCmdVertical");
    SetVertical(true);
}
