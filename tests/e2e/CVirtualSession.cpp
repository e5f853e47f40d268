/*
 * Builds and tears down a throwaway display session for end-to-end tests. The session is one of
 * four kinds: Xvfb, a dummy Xorg split into two RandR monitors, a headless Weston with XWayland,
 * or a GNOME or KDE desktop started by a script. X modes can add openbox and a compositing
 * manager. The constructor picks a display number, starts the server for its mode and sets
 * m_ready, and m_notReady holds a reason when a desktop fails. Every child goes through Start or
 * Run with Environment(), so all of them share one DISPLAY and the HOME and XDG folders under
 * m_home. WaitFor polls each readiness condition with a timeout scaled by RAVLIN_E2E_TIME_SCALE.
 */
#include "CVirtualSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <unistd.h>
#include <xcb/xcb.h>

// The scale is read once per process and is at least 1; an unset, zero or negative variable gives
// 1. With a scale of 3, a 5000 ms wait becomes 15000 ms.
int ScaledMs(int timeoutMs) {
    static const int scale = std::max(1, qEnvironmentVariableIntValue("RAVLIN_E2E_TIME_SCALE"));
    return timeoutMs * scale;
}

// The condition is checked before the clock, so a condition that is already true returns at once.
// Each round handles Qt events for up to 20 ms and then sleeps 30 ms, so checks come about every
// 50 ms or more. The function returns false only once the scaled limit has passed with the
// condition still false.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    const int limitMs = ScaledMs(timeoutMs);
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(30);
    }
    return true;
}

CVirtualSession::CVirtualSession(EMode mode, QSize screenSize)
    : m_mode(mode), m_screenSize(screenSize) {
    // The runtime folder, used as XDG_RUNTIME_DIR, is made readable, writable and searchable by
    // its owner only.
    QDir().mkpath(RuntimeFolder());
    QFile::setPermissions(RuntimeFolder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A display number nobody uses: no lock file and no socket.
    for (int n = 70 + getpid() % 200; n < 1000; ++n) {
        // Starting at 70 + pid % 200 spreads parallel runs over different numbers: pid 12345
        // starts at :215. If every number up to 999 is taken, m_display keeps its earlier value.
        if (QFile::exists(QString("/tmp/.X%1-lock").arg(n)) ||
            QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)))
            continue;
        m_display = QString(":%1").arg(n);
        break;
    }
    // Only the Monitors mode falls through to the compositor after its own server. The Wayland and
    // desktop modes return here and start no compositor.
    if (mode == EMode::Monitors) {
        if (!StartDummyXorg())
            return;
    } else if (mode == EMode::Wayland) {
        m_ready = StartWayland();
        return;
    } else if (mode == EMode::Gnome || mode == EMode::Kde) {
        m_ready = StartDesktop(mode == EMode::Gnome ? "gnome" : "kde");
        return;
    } else {
        // Composite and RENDER are enabled so a compositing manager can run, and -noreset keeps
        // the server from resetting when its last client leaves. The screen argument reads, for
        // example, 1280x800x24.
        m_xvfb =
            Start("Xvfb", {m_display, "-nolisten", "tcp", "-noreset", "+extension", "Composite",
                           "+extension", "RENDER", "-screen", "0",
                           QString("%1x%2x24").arg(screenSize.width()).arg(screenSize.height())});
        if (!WaitForDisplay())
            return;
    }
    if (mode == EMode::WindowManager) {
        m_windowManager = Start("openbox", {"--sm-disable"});
        // The wait ends once openbox sets _NET_SUPPORTING_WM_CHECK on the root window. Its result
        // is ignored, so a slow window manager does not fail the session.
        WaitFor([&] {
            int code = -1;
            const QByteArray out = Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, &code);
            return code == 0 && out.contains("window id");
        });
    }
    // In the X modes, readiness rests only on the compositor owning its selection.
    m_ready = StartCompositor();
}

bool CVirtualSession::WaitForDisplay() {
    const QString socket = "/tmp/.X11-unix/X" + m_display.mid(1);
    return WaitFor([&] {
        int code = -1;
        // The comma operator runs xdpyinfo first, then tests its exit code. The display counts as
        // up only once the socket exists and xdpyinfo connects within 5 s.
        return QFile::exists(socket) && (Run("xdpyinfo", {}, &code, 5000), code == 0);
    });
}

bool CVirtualSession::StartDummyXorg() {
    // Xorg runs here as root only; its dummy driver gives one output (DUMMY0) that RandR
    // monitors then split into two screens for Qt, which reads RandR monitors.
    const QString config = m_home.path() + "/xorg.conf";
    // Each session writes its own config under m_home. AutoAddDevices off keeps the server from
    // opening the host's input devices, and the 3200 x 1080 virtual size is 1280 + 1920 wide by
    // the taller monitor's height.
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(R"(Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 3200 1080
    EndSubSection
EndSection
)");
    file.close();
    QDir().mkpath(m_home.path() + "/xorg.conf.d");
    m_xvfb =
        Start("Xorg", {m_display, "-config", config, "-configdir", m_home.path() + "/xorg.conf.d",
                       "-noreset", "-nolisten", "tcp", "-logfile", m_home.path() + "/xorg.log"});
    if (!WaitForDisplay())
        return false;
    // One output mode over the whole frame buffer: X keeps the pointer inside the outputs'
    // areas, so with the dummy output's own 1400 x 1050 mode no drag could reach the right half.
    const QList<QStringList> steps = {
        {"--fb", "3200x1080"},
        {"--newmode", "3200x1080", "292.50", "3200", "3424", "3768", "4336", "1080", "1083", "1093",
         "1125", "-hsync", "+vsync"},
        {"--addmode", "DUMMY0", "3200x1080"},
        {"--output", "DUMMY0", "--mode", "3200x1080", "--pos", "0x0"},
        {"--setmonitor", "LEFT", "1280/338x1024/270+0+0", "none"},
        {"--setmonitor", "*RIGHT", "1920/508x1080/286+1280+0", "DUMMY0"},
    };
    // The steps must run in this order, since a mode has to exist before it is added and set. The
    // first xrandr failure aborts the setup. The monitors are LEFT, 1280 x 1024 at 0,0, and RIGHT,
    // 1920 x 1080 at 1280,0, which the * makes primary.
    for (const QStringList& step : steps) {
        int code = -1;
        Run("xrandr", step, &code);
        if (code != 0)
            return false;
    }
    return true;
}

bool CVirtualSession::StartWayland() {
    // Weston's XWayland takes the first free display number and says which in its log.
    const QString log = m_home.path() + "/weston.log";
    m_xvfb =
        Start("weston",
              {"--backend=headless-backend.so", "--xwayland", "--socket=wayland-ravlin",
               QString("--width=%1").arg(m_screenSize.width()),
               QString("--height=%1").arg(m_screenSize.height()), "--idle-time=0", "--log=" + log});
    // Each poll rereads the whole log, and m_display takes the captured number, such as ":1", once
    // the line appears.
    const QRegularExpression listening(R"(xserver listening on display (:\d+))");
    if (!WaitFor([&] {
            QFile file(log);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            const QRegularExpressionMatch match =
                listening.match(QString::fromUtf8(file.readAll()));
            if (match.hasMatch())
                m_display = match.captured(1);
            return match.hasMatch();
        }))
        return false;
    // XWayland itself starts on the first connection.
    return WaitForDisplay();
}

bool CVirtualSession::StartDesktop(const QString& kind) {
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QString(RAVLIN_E2E_DESKTOP_DIR) + "/desktop-session.sh",
                 {"start", kind, m_home.path(),
                  QString("%1x%2").arg(m_screenSize.width()).arg(m_screenSize.height())});
    // If the script outlives two minutes, it is killed and the reason is recorded.
    if (!script.waitForFinished(120000)) {
        script.kill();
        script.waitForFinished(2000);
        m_notReady = kind + " did not start within 2 minutes";
        return false;
    }
    const QString said = QString::fromUtf8(script.readAll()).trimmed();
    // Success needs output ending in "ready" but not "not ready". Otherwise the last output line
    // becomes the reason.
    if (!said.endsWith("ready") || said.endsWith("not ready")) {
        m_notReady = said.section('\n', -1);
        return false;
    }
    QFile env(m_home.path() + "/env");
    if (!env.open(QIODevice::ReadOnly)) {
        m_notReady = "the desktop session wrote no environment";
        return false;
    }
    // Each KEY=VALUE line is split at its first '=', so values may contain '='. Lines without '=',
    // or starting with it, are skipped.
    for (const QByteArray& line : env.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            m_desktopEnvironment.insert(QString::fromUtf8(line.left(eq)),
                                        QString::fromUtf8(line.mid(eq + 1)));
    }
    m_display = m_desktopEnvironment.value("DISPLAY");
    return true;
}

CVirtualSession::~CVirtualSession() {
    // The desktop script is stopped first. Then the compositor, window manager and server each get
    // terminate, and a kill after 3 s, with the server last so its clients go first.
    if (m_mode == EMode::Gnome || m_mode == EMode::Kde) {
        QProcess::execute(QString(RAVLIN_E2E_DESKTOP_DIR) + "/desktop-session.sh",
                          {"stop", m_home.path()});
    }
    for (auto* process : {&m_compositor, &m_windowManager, &m_xvfb}) {
        if (*process) {
            (*process)->terminate();
            if (!(*process)->waitForFinished(3000))
                (*process)->kill();
            (*process)->waitForFinished(2000);
        }
    }
}

QProcessEnvironment CVirtualSession::Environment() const {
    // HOME and the XDG folders point into m_home, so the program's settings never touch the real
    // user's files.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_display);
    env.insert("HOME", m_home.path());
    env.insert("XDG_RUNTIME_DIR", RuntimeFolder());
    env.insert("XDG_CONFIG_HOME", m_home.path() + "/config");
    env.insert("XDG_DATA_HOME", m_home.path() + "/data");
    env.insert("QT_QPA_PLATFORM", "xcb");
    // The X11 suites test the X11 paths even when started from a Wayland desktop.
    env.remove("WAYLAND_DISPLAY");
    env.remove("XDG_SESSION_TYPE");
    env.remove("XDG_CURRENT_DESKTOP");
    if (m_mode == EMode::Gnome || m_mode == EMode::Kde) {
        // The desktop's own variables are inserted after the removals, so they can bring back
        // WAYLAND_DISPLAY or XDG_CURRENT_DESKTOP.
        for (const QString& key : m_desktopEnvironment.keys())
            env.insert(key, m_desktopEnvironment.value(key));
    }
    if (m_mode == EMode::Wayland) {
        env.insert("WAYLAND_DISPLAY", "wayland-ravlin");
        // This replaces the xcb platform set above.
        env.insert("QT_QPA_PLATFORM", "wayland");
        // A bare compositor: no session bus, so no desktop portal either. Without this, D-Bus
        // would launch a bus of its own for the X display, where an installed portal starts
        // with no back end for this desktop and never answers.
        env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
    // These are removed last, so neither the host nor the desktop script can pass them on.
    env.remove("QT_SCALE_FACTOR");
    env.remove("SESSION_MANAGER");
    return env;
}

std::unique_ptr<QProcess> CVirtualSession::Start(const QString& program,
                                                 const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(Environment());
    // Standard output is discarded and errors go to the test's own output. The result of
    // waitForStarted is ignored, so callers get the process object even when the program failed to
    // start.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(program, arguments);
    process->waitForStarted(5000);
    return process;
}

void CVirtualSession::KillServer() {
    if (m_xvfb) {
        // This is a hard kill rather than terminate. m_xvfb keeps its object, so the destructor
        // still visits it.
        m_xvfb->kill();
        m_xvfb->waitForFinished(3000);
    }
}

bool CVirtualSession::StartCompositor() {
    // The WindowManager mode runs picom with the xrender backend and an empty config. Every other
    // X mode runs xcompmgr.
    if (m_mode == EMode::WindowManager)
        m_compositor = Start(
            "picom", {"--backend", "xrender", "--no-fading-openclose", "--config", "/dev/null"});
    else
        m_compositor = Start("xcompmgr", {});
    // Compositing has begun once the manager owns the _NET_WM_CM_S0 selection.
    return WaitFor([&] { return IsCompositorRunning(); });
}

void CVirtualSession::StopCompositor() {
    if (!m_compositor)
        return;
    m_compositor->terminate();
    if (!m_compositor->waitForFinished(3000))
        m_compositor->kill();
    // The pointer is reset before waiting, so the destructor will not stop this process again. The
    // wait's result is ignored.
    m_compositor.reset();
    WaitFor([&] { return !IsCompositorRunning(); });
}

bool CVirtualSession::IsCompositorRunning() const {
    // A compositing manager announces itself by owning the _NET_WM_CM_S0 selection.
    xcb_connection_t* c = xcb_connect(m_display.toLatin1().constData(), nullptr);
    bool owned = false;
    if (!xcb_connection_has_error(c)) {
        const char name[] = "_NET_WM_CM_S0";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof(name) - 1, name), nullptr);
        if (atom) {
            xcb_get_selection_owner_reply_t* owner =
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
            // Both replies are allocated by xcb and released with free. A missing owner reply
            // counts as not owned.
            owned = owner && owner->owner != XCB_WINDOW_NONE;
            free(owner);
            free(atom);
        }
    }
    xcb_disconnect(c);
    return owned;
}

QByteArray CVirtualSession::Run(const QString& program, const QStringList& arguments, int* exitCode,
                                int timeoutMs) const {
    QProcess process;
    process.setProcessEnvironment(Environment());
    process.start(program, arguments);
    // On a timeout the process is killed and the caller gets -1 and empty output. A crash also
    // reports -1. Only standard output is returned.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        if (exitCode)
            *exitCode = -1;
        return {};
    }
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

QImage CVirtualSession::Screenshot() const {
    // ImageMagick's import writes the root window as PNG to standard output. If the output is
    // empty, the image stays null, which the tests check. Converting to RGB32 gives every
    // screenshot the same pixel format.
    const QByteArray png = Run("import", {"-window", "root", "png:-"});
    QImage image = QImage::fromData(png, "PNG");
    return image.convertToFormat(QImage::Format_RGB32);
}
