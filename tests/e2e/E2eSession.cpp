/*
 * Helpers that let the end-to-end tests drive the program and read the virtual X session. The
 * program is started with its output merged and kept, and sent commands by starting it again with
 * `--command`. A witness process shows a coloured window and logs the presses it gets. Windows,
 * clipboard and pointer are queried through xdotool, xwininfo, xclip and XFixes, all in the
 * session's environment. Every helper goes through `g_session`, so the session must exist first.
 * Screen checks poll screenshots with `WaitFor`, because the compositor paints only some time
 * after input is sent.
 */
#include "E2eSession.h"

#include "CommandNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <csignal>
#include <xcb/xfixes.h>

namespace {
// `RAVLIN_E2E_PROGRAM` replaces only the program itself; helpers such as `e2e_witness` always come
// from the test binary's folder.
QString ProgramPath(const QString& name) {
    // Another copy of the program under test, such as one unpacked from the package.
    const QString other = qEnvironmentVariable("RAVLIN_E2E_PROGRAM");
    if (name == QLatin1String("ravlin") && !other.isEmpty())
        return other;
    return QCoreApplication::applicationDirPath() + "/" + name;
}
} // namespace

CRavlinUnderTest::CRavlinUnderTest() = default;

// Killed rather than terminated, so nothing the program does on a normal exit runs; the wait of 5
// s is not scaled.
CRavlinUnderTest::~CRavlinUnderTest() {
    if (IsRunning()) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

// `ProgramScale` reads the same variable, so the tests' pixel measurements follow the factor the
// program runs with.
QProcessEnvironment ProgramEnvironment() {
    QProcessEnvironment env = g_session->Environment();
    const QString scale = qEnvironmentVariable("RAVLIN_E2E_SCALE");
    if (!scale.isEmpty())
        env.insert("QT_SCALE_FACTOR", scale);
    return env;
}

QString CRavlinUnderTest::KeptDrawingsPath() {
    return g_session->Home() + "/data/Norvane/Ravlin/drawings.pages";
}

// `Forgotten` deletes the kept drawings first, so no pages from an earlier run come back. The
// result only says the process started, not that it is ready; `WaitForOverlay` waits for that.
bool CRavlinUnderTest::Start(const QStringList& arguments, ELastRun lastRun) {
    if (lastRun == ELastRun::Forgotten)
        QFile::remove(KeptDrawingsPath());
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(ProgramEnvironment());
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(ProgramPath("ravlin"), arguments);
    return m_process->waitForStarted(ScaledMs(5000));
}

// Returns the overlay's id only once some other, smaller window of the program (the toolbar) is
// also on the screen, and returns 0 if the program ends first or the wait runs out. For example,
// with a 1920 x 1080 screen size, a window counts as the overlay when it is at least 1728 wide and
// 540 tall.
unsigned long CRavlinUnderTest::WaitForOverlay() {
    QString found;
    // The overlay is mapped first and the toolbar last of the start, so the start is done (its
    // log written, its shortcuts taken) once both are on the screen.
    bool toolbar = false;
    WaitFor([&] {
        const QStringList ids = FindWindows("^ravlin$", true);
        for (const QString& id : ids) {
            // The overlay is the window that covers the work area; the toolbar, the notice and
            // the dialogs are smaller.
            const QRect r = WindowGeometry(id);
            if (r.width() >= g_session->ScreenSize().width() * 9 / 10 &&
                r.height() >= g_session->ScreenSize().height() / 2)
                found = id;
            else
                toolbar = true;
        }
        // `toolbar` stays set across polls once any smaller window has been seen.
        return (!found.isEmpty() && toolbar) || !IsRunning();
    });
    return toolbar ? found.toULong() : 0;
}

// True when the program was never started.
bool CRavlinUnderTest::WaitForExit(int timeoutMs) {
    if (!m_process)
        return true;
    return m_process->state() == QProcess::NotRunning ||
           m_process->waitForFinished(ScaledMs(timeoutMs));
}

// Sends the raw signal to the process id, and only while the process runs.
void CRavlinUnderTest::Signal(int signal) {
    if (IsRunning())
        ::kill(static_cast<pid_t>(m_process->processId()), signal);
}

// A separate start of the program, which hands the command over or becomes the program itself.
// Success needs a normal exit with code 0 within the scaled 20 s. After a timeout the process is
// killed, and whatever it wrote to its errors is still returned.
bool CRavlinUnderTest::RunCommand(const QString& name, QByteArray* errors) const {
    QProcess process;
    process.setProcessEnvironment(ProgramEnvironment());
    process.start(ProgramPath("ravlin"), {"--command", name});
    const bool finished = process.waitForFinished(ScaledMs(20000));
    if (!finished)
        process.kill();
    if (errors)
        *errors = process.readAllStandardError();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// False, and nothing started, when the identifier has no command name.
bool CRavlinUnderTest::SendCommand(quint16 id) const {
    const QString name = CommandNames::NameOf(id);
    return !name.isEmpty() && RunCommand(name);
}

QByteArray CRavlinUnderTest::Log() const {
    QFile log(LogPath());
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// `readAll` empties the process's buffer, so the output is gathered in `m_output` to keep all of
// it across calls.
QByteArray CRavlinUnderTest::Output() {
    if (m_process)
        m_output += m_process->readAll();
    return m_output;
}

CWitnessWindow::CWitnessWindow(const QRect& geometry, QRgb colour, QRgb pressedColour) {
    // The object's address makes the log name unique among live witnesses. Removing the file first
    // means `Presses` counts only this window's presses.
    m_logPath =
        g_session->Home() + QString("/witness-%1.log").arg(reinterpret_cast<quintptr>(this));
    QFile::remove(m_logPath);
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(g_session->Environment());
    QStringList arguments = {m_logPath, QString::number(geometry.x()),
                             QString::number(geometry.y()), QString::number(geometry.width()),
                             QString::number(geometry.height())};
    // Another colour makes a square of that colour, named so, beside the witness.
    const bool square = colour != kColour;
    // A pressed colour of 0 is passed as an empty argument.
    if (square)
        arguments << QColor(colour).name() << (pressedColour ? QColor(pressedColour).name() : "");
    m_process->start(ProgramPath("e2e_witness"), arguments);
    const QString title = square ? "^RavlinSquare$" : "^RavlinWitness$";
    // Being shown means started and found by title. The paint wait after it is a best effort: its
    // result is ignored, and it gives up after 5 s.
    m_shown = m_process->waitForStarted(ScaledMs(5000)) &&
              WaitFor([&] { return !FindWindows(title).isEmpty(); });
    // Let the window manager place it and the compositor paint it.
    WaitFor(
        [&] {
            const QImage shot = g_session->Screenshot();
            const QPoint centre = geometry.center();
            return !shot.isNull() && ColourNear(shot.pixel(centre), colour, 2);
        },
        5000);
}

CWitnessWindow::~CWitnessWindow() {
    m_process->kill();
    m_process->waitForFinished(3000);
}

int CWitnessWindow::Presses() const {
    QFile log(m_logPath);
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    // Each logged press contains "press ", so the count of matches is the number of presses; a
    // missing log counts 0.
    return static_cast<int>(log.readAll().count("press "));
}

QStringList FindWindows(const QString& pattern, bool byClass) {
    // Only mapped windows are found, matched by class name or by title. xdotool prints decimal
    // ids, which is the form `WaitForOverlay` parses.
    const QByteArray out = g_session->Run(
        "xdotool", {"search", "--onlyvisible", byClass ? "--classname" : "--name", pattern});
    return QString::fromLatin1(out).split('\n', Qt::SkipEmptyParts);
}

QRect WindowGeometry(const QString& windowId) {
    // xwininfo reports the geometry the X server holds, in device pixels.
    const QString out = QString::fromLatin1(g_session->Run("xwininfo", {"-id", windowId}));
    auto value = [&](const char* key) {
        const QRegularExpression re(QString(key) + R"(:\s+(-?\d+))");
        // A key missing from the output gives 0, since an empty capture converts to 0.
        return re.match(out).captured(1).toInt();
    };
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                 value("Height"));
}

// Each of the three channels must lie within `tolerance`, and alpha is ignored. For example, (250,
// 0, 3) is near (255, 0, 0) with a tolerance of 5.
bool ColourNear(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString ColourText(QRgb c) {
    return QString("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

QRect WaitForExitQuestion(int timeoutMs) {
    QRect found;
    WaitFor(
        [&] {
            for (const QString& id : FindWindows("^Ravlin$")) {
                const QRect r = WindowGeometry(id);
                // Not the overlay, not the small notices in the top-right corner: the question
                // box, centred on the screen.
                const int offCentre =
                    std::abs(r.center().x() - g_session->ScreenSize().width() / 2);
                if (r.width() < g_session->ScreenSize().width() / 2 && r.height() > 40 &&
                    r.width() > 200 * ProgramScale() && offCentre < 100 * ProgramScale()) {
                    found = r;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

void ClickExitQuestion(const QRect& question, bool yes) {
    // The buttons, measured from the box's bottom-right corner: Yes, then No.
    const int s = ProgramScale();
    // `bottomRight()` is the last pixel inside the box, hence the added (1, 1). For a box ending
    // at (1059, 639) at scale 1, Yes is clicked at (923, 616) and No at (1009, 616).
    const QPoint at = question.bottomRight() + QPoint(1, 1) - QPoint((yes ? 137 : 51) * s, 24 * s);
    Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

QString SettingsPath() {
    return g_session->Home() + "/config/Norvane/Ravlin.conf";
}

void ForgetSettings() {
    QFile::remove(SettingsPath());
}

void Xdotool(const QStringList& arguments) {
    g_session->Run("xdotool", arguments);
}

namespace {
// The serial number of the pointer's current shape; the X server counts every change.
quint32 PointerShapeSerial() {
    // A fresh connection on each call; a failed connection or a missing reply gives serial 0.
    xcb_connection_t* c = xcb_connect(g_session->Display().toLatin1().constData(), nullptr);
    quint32 serial = 0;
    if (!xcb_connection_has_error(c)) {
        // XFixes requests need the version query first; its reply is not needed.
        xcb_discard_reply(c, xcb_xfixes_query_version(c, 4, 0).sequence);
        if (xcb_xfixes_get_cursor_image_reply_t* image =
                xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr)) {
            serial = image->cursor_serial;
            free(image);
        }
    }
    // Called on the failure path too, because even a connection that failed must be freed.
    xcb_disconnect(c);
    return serial;
}
} // namespace

bool ChangesPointerShape(QPoint at, const std::function<void()>& action, int timeoutMs) {
    Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    // The shape the pointer has settled on over `at`.
    quint32 before = PointerShapeSerial();
    // Polls until two reads in a row agree, so a change still under way before `action` does not
    // count as the change it causes.
    WaitFor(
        [&] {
            const quint32 now = PointerShapeSerial();
            const bool settled = now == before;
            before = now;
            return settled;
        },
        2000);
    action();
    return WaitFor([&] { return PointerShapeSerial() != before; }, timeoutMs);
}

void Drag(QPoint from, QPoint to, int steps) {
    QStringList args{"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown",
                     "1"};
    for (int i = 1; i <= steps; ++i) {
        // Whole-pixel steps along the straight line; from (200, 300) to (800, 300) in 4 steps the
        // pointer stops at x 350, 500, 650 and 800. The sleeps let the program see each move
        // before the release.
        const QPoint p = from + (to - from) * i / steps;
        args << "sleep"
             << "0.03"
             << "mousemove" << QString::number(p.x()) << QString::number(p.y());
    }
    args << "sleep"
         << "0.05"
         << "mouseup"
         << "1";
    Xdotool(args);
}

// `seen` keeps the last pixel looked at, for the failure message when the check never held.
bool ScreenShows(QPoint at, const std::function<bool(QRgb)>& check, QRgb* seen) {
    return WaitFor(
        [&] {
            const QImage shot = g_session->Screenshot();
            if (shot.isNull())
                return false;
            const QRgb pixel = shot.pixel(at);
            if (seen)
                *seen = pixel;
            return check(pixel);
        },
        8000);
}

bool WaitForWindow(const QString& title, QString* id) {
    return WaitFor([&] {
        *id = FindWindows("^" + title + "$").value(0);
        return !id->isEmpty();
    });
}

bool SaveAs(const QString& path, const QString& title) {
    QString dialog;
    if (!WaitForWindow(title, &dialog)) {
        ADD_FAILURE() << "no dialog titled " << title.toStdString();
        return false;
    }
    Xdotool({"windowfocus", "--sync", dialog});
    // Selects whatever name the dialog proposes, so the typed path replaces it instead of being
    // added to it.
    Xdotool({"key", "ctrl+a"});
    Xdotool({"type", "--delay", "5", path});
    Xdotool({"key", "Return"});
    const auto closed = [&] { return FindWindows("^" + title + "$").isEmpty(); };
    if (WaitFor(closed, 5000))
        return true;
    // Under the sanitizers with a window manager the dialog was once seen still open long
    // after Return (the key taken by the name's completion list, perhaps): a second Return,
    // as a person would press, and the screen kept if even that is not enough.
    Xdotool({"key", "Return"});
    if (WaitFor(closed))
        return true;
    // Saved outside the build's binary folder, so that it outlasts the test run.
    const QString shot = QCoreApplication::applicationDirPath() + "/../e2e-save-as-open.png";
    g_session->Screenshot().save(shot);
    ADD_FAILURE() << "the dialog stayed open after Return; the screen: " << shot.toStdString();
    return false;
}

QImage ClipboardImage() {
    // A null image when the clipboard holds no PNG; xclip gets 3 s.
    return QImage::fromData(g_session->Run("xclip",
                                           {"-selection", "clipboard", "-t", "image/png", "-o"},
                                           nullptr, 3000),
                            "PNG");
}

QStringList ViewableTopLevelsTopFirst() {
    // xwininfo lists the root's children topmost first.
    const QString out = QString::fromLatin1(g_session->Run("xwininfo", {"-root", "-children"}));
    QStringList result;
    // Matches only the indented lines that start with a hexadecimal window id, which skips the
    // headers.
    static const QRegularExpression idPattern(R"(^\s+(0x[0-9a-f]+)\s)");
    for (const QString& line : out.split('\n')) {
        const QString id = idPattern.match(line).captured(1);
        if (id.isEmpty())
            continue;
        const QString info = QString::fromLatin1(g_session->Run("xwininfo", {"-id", id}));
        if (info.contains("Map State: IsViewable"))
            result << QString::number(id.toULong(nullptr, 16));
    }
    return result;
}

int ProgramScale() {
    // A value that is not a positive whole number gives 1.
    const int scale = qEnvironmentVariableIntValue("RAVLIN_E2E_SCALE");
    return scale > 0 ? scale : 1;
}
