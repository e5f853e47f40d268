/*
 * Shows the program's tray icon and its context menu, and puts up short notices for the user. The
 * menu is rebuilt from the overlay's current state each time it opens, through CurrentState and
 * CTrayMenu::Build, and a chosen command is handed to the overlay's OnCommand. The icon, menu and
 * popup are created on first need and then kept, so RemoveTrayIcon followed by AddTrayIcon reuses
 * them. The tray-host check, the notifier, the display list and the webcam state are read through
 * callables that the constructor sets.
 */
#include "CTrayIcon.h"

#include "CBalloonPopup.h"
#include "CDesktopNotifier.h"
#include "CDisplayWatcher.h"
#include "CMainWindow.h"
#include "CQtDialogs.h"
#include "HotKeyTable.h"
#include "IDialogs.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>

namespace {
const char* const kNoTrayNotice =
    "This desktop has no system tray, so Ravlin shows no tray icon. Its commands are on the "
    "toolbar (F6 shows and hides it) and on the keyboard shortcuts, and any of them can be run "
    "from a terminal or a desktop shortcut with \"ravlin --command NAME\", for example "
    "\"ravlin --command preferences\".";

// Looks up a shortcut by name and returns its key text, or an empty string when the name is
// missing or the entry is not valid; the menu then shows nothing after the tab.
QString KeyTextOf(const HotKeyTable& table, const char* name) {
    const auto it = table.Entries().find(QString::fromLatin1(name));
    if (it == table.Entries().end() || !it->second.valid)
        return {};
    return it->second.keyText;
}

// True only when the session bus is connected, offers its bus interface, and reports the
// StatusNotifierWatcher service as registered.
bool StatusNotifierHostRuns() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered("org.kde.StatusNotifierWatcher").value();
}
} // namespace

// Loads the tray menu resource once. Until they are set otherwise, the webcam is taken as hidden
// and the tray host is judged by Qt's isSystemTrayAvailable.
CTrayIcon::CTrayIcon(CMainWindow& overlay, IDialogs& dialogs)
    : m_overlay(overlay), m_dialogs(dialogs), m_resource(CMenuResource::Load(CTrayMenu::kResource)),
      m_webcamShown([] { return false; }), m_trayHost(&QSystemTrayIcon::isSystemTrayAvailable),
      m_statusNotifier(&StatusNotifierHostRuns) {
    m_notifier = std::make_unique<CDesktopNotifier>();
    connect(m_notifier.get(), &CDesktopNotifier::Clicked, this, &CTrayIcon::OnBalloonClicked);
    // Returns whether the desktop notifier took the notice; ShowTrayBalloon builds its own popup
    // only when this is false.
    m_notify = [this](const QString& title, const QString& text, int timeoutMs) {
        return m_notifier->Notify(title, text, timeoutMs);
    };
    m_enumerateDisplays = &CDisplayWatcher::Enumerate;
}

CTrayIcon::~CTrayIcon() = default;

// Any size whose drawing fails to load is skipped, so the icon may end up with fewer sizes, or
// none.
QIcon CTrayIcon::ProgramIcon() {
    // The small sizes have drawings of their own, fitted to the pixel grid.
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128}) {
        const QString file = size == 16   ? QStringLiteral(":/icon/ravlin-16.svg")
                             : size == 24 ? QStringLiteral(":/icon/ravlin-24.svg")
                                          : QStringLiteral(":/icon/ravlin.svg");
        QSvgRenderer renderer(file);
        if (!renderer.isValid())
            continue;
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void CTrayIcon::SetToolTip(const QString& tip) {
    m_toolTip = tip;
    if (m_icon)
        m_icon->setToolTip(tip);
}

// The first call builds the icon and its menu and wires their signals; later calls only show the
// icon again.
void CTrayIcon::AddTrayIcon() {
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>(ProgramIcon());
        m_icon->setToolTip(m_toolTip);
        m_contextMenu = std::make_unique<QMenu>();
        // The menu follows the program's state: it is filled anew each time it opens.
        connect(m_contextMenu.get(), &QMenu::aboutToShow, this, &CTrayIcon::FillContextMenu);
        // Each action carries its command id in its data as an unsigned number.
        connect(m_contextMenu.get(), &QMenu::triggered, this, [this](QAction* action) {
            const auto id = static_cast<CommandId>(action->data().toUInt());
            // After the menu has closed: a command may open a modal dialog.
            QTimer::singleShot(0, &m_overlay, [this, id] { m_overlay.OnCommand(id); });
        });
        // Filled once here as well, so the menu already has items before its first aboutToShow.
        FillContextMenu();
        m_icon->setContextMenu(m_contextMenu.get());
        connect(m_icon.get(), &QSystemTrayIcon::activated, this, &CTrayIcon::OnActivated);
        connect(m_icon.get(), &QSystemTrayIcon::messageClicked, this, &CTrayIcon::OnBalloonClicked);
    }
    m_icon->show();
    // Checked on every call, but the notice is shown at most once for each CTrayIcon.
    if (!m_trayHost() && !m_noTrayNoticeShown) {
        m_noTrayNoticeShown = true;
        m_dialogs.ShowNotice(QString::fromLatin1(kNoTrayNotice));
    }
}

// Hides the icon and the popup but keeps both objects, so AddTrayIcon can show them again.
void CTrayIcon::RemoveTrayIcon() {
    if (m_icon)
        m_icon->hide();
    if (m_popup)
        m_popup->hide();
}

// The displays are refreshed before being read, so the display count and the current index match
// the monitors as they are now.
CTrayMenuState CTrayIcon::CurrentState() {
    // The list is read anew, as the overlay's own watching of the monitors would.
    m_overlay.FollowDisplays(m_enumerateDisplays());
    const _DisplayContext& display = m_overlay.Display();
    const int displayCount = static_cast<int>(display.Displays().size());

    CTrayMenuState state;
    CRavlinToolbar* toolbar = m_overlay.Toolbar();
    // When the toolbar window is the toolbar itself, its own IsShown decides. Otherwise the other
    // window's visibility decides, and no window means not shown.
    if (m_overlay.ToolbarWindow() == toolbar)
        state.toolbarShown = toolbar && toolbar->IsShown();
    else
        state.toolbarShown = m_overlay.ToolbarWindow() && m_overlay.ToolbarWindow()->isVisible();
    state.toolbarVertical = toolbar && toolbar->IsVertical();
    state.recording = m_overlay.recording != 0;
    state.paused = m_overlay.paused != 0;
    state.recordPointer = m_overlay.recordPointer != 0;
    state.webcamShown = m_webcamShown && m_webcamShown();
    state.spotlightOn = m_overlay.Effects().IsOn(COverlayEffects::kSpotlight);
    state.magnifierOn = m_overlay.Effects().IsOn(COverlayEffects::kMagnifier);
    state.displayCount = displayCount;
    state.currentDisplay = display.CurrentIndex();
    state.toolbarKey = KeyTextOf(m_overlay.hotKeys, "toolbar");
    state.recordKey = KeyTextOf(m_overlay.hotKeys, "record");
    state.pauseKey = KeyTextOf(m_overlay.hotKeys, "pause");
    return state;
}

CMenuPopup CTrayIcon::BuildMenu() {
    return CTrayMenu::Build(m_resource, CurrentState());
}

void CTrayIcon::FillContextMenu() {
    m_contextMenu->clear();
    CQtDialogs::FillMenu(*m_contextMenu, BuildMenu().items);
}

// A double click always toggles the toolbar. A single click toggles it only when a StatusNotifier
// host runs; otherwise a single click does nothing here.
void CTrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    // A StatusNotifier host reports a click as a bare activation and no double click.
    const bool toggle = reason == QSystemTrayIcon::DoubleClick ||
                        (reason == QSystemTrayIcon::Trigger && m_statusNotifier());
    if (toggle)
        m_overlay.ToggleToolbar();
}

// Title and text are cut to kMostTitleChars and kMostTextChars. The notice then tries three routes
// in order: the tray's own message, when the icon is visible and a tray host exists; the desktop
// notifier; and finally a popup of the program's own.
void CTrayIcon::ShowTrayBalloon(const QString& title, const QString& text) {
    const QString shortTitle = title.left(kMostTitleChars);
    const QString shortText = text.left(kMostTextChars);
    if (m_icon && m_icon->isVisible() && m_trayHost()) {
        m_icon->showMessage(shortTitle, shortText, QSystemTrayIcon::Warning, kBalloonDurationMs);
        return;
    }
    if (m_notify && m_notify(shortTitle, shortText, kBalloonDurationMs))
        return;
    if (!m_popup) {
        m_popup = std::make_unique<CBalloonPopup>();
        connect(m_popup.get(), &CBalloonPopup::Clicked, this, &CTrayIcon::OnBalloonClicked);
    }
    // An empty work area falls back to the primary screen's available geometry; with no primary
    // screen, the area stays empty.
    QRect area = m_overlay.Display().CurrentEntry().workArea;
    if (area.isEmpty())
        if (QScreen* primary = QGuiApplication::primaryScreen())
            area = primary->availableGeometry();
    m_popup->ShowBalloon(shortTitle, shortText, area, kBalloonDurationMs);
    // Called after each time the popup is shown, and handed the popup.
    if (m_noticeHook)
        m_noticeHook(m_popup.get());
}

void CTrayIcon::OnBalloonClicked() {
    // Not from inside the click's own handling: the Preferences run a modal loop.
    QTimer::singleShot(0, &m_overlay, [this] { m_overlay.OnPreferences(); });
}
