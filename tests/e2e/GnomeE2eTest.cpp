// Ravlin in a Wayland session of headless GNOME Shell 43: the overlay on XWayland over a native
// Wayland window, clicks through it in pointer mode with ink on the screen, and the screen read
// through the desktop portals: a screenshot, the copy, and recordings (with a microphone
// playing a tone) that keep their time line on a still screen and end cleanly when the desktop
// ends the sharing.
#include "CShellDriver.h"
#include "CSoundServer.h"
#include "E2eSession.h"
#include "RecordingSteps.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

constexpr QRgb kNative = 0xFF00C800; // the native window's green
// How long after pointer mode begins the shell may still send clicks to the overlay, and after
// it ends, to the window beneath.
constexpr int kPassThroughMs = 1500;
constexpr int kTakesPointerMs = 600;

class GnomeE2e : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The desktop's permissions, as a user grants them once: screenshots without a
        // dialog, and a screen share the desktop restores from its token.
        PermissionStore({"SetPermission", "screenshot", "true", "screenshot", "", "['yes']"});
        s_token = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000;
        PermissionStore({"SetPermission", "screencast", "true", s_token, "", "['yes']"});
        PermissionStore({"SetValue", "screencast", "true", s_token,
                         QString("<('GNOME', uint32 1, <(int64 %1, int64 %1, [(uint32 0, "
                                 "uint32 1, <'MetaVendor:MetaVirtualMonitor:0x00'>)])>)>")
                             .arg(now)});
        s_native = new QProcess;
        s_native->setProcessEnvironment(g_session->Environment());
        s_native->start(QString(RAVLIN_E2E_DESKTOP_DIR) + "/native-window.py",
                        {"RavlinNative", "00c800", NativeLog()});
    }
    static void TearDownTestSuite() {
        s_native->kill();
        s_native->waitForFinished(3000);
        delete s_native;
    }
    static void PermissionStore(const QStringList& call) {
        QStringList args{
            "call",          "--session",
            "--dest",        "org.freedesktop.impl.portal.PermissionStore",
            "--object-path", "/org/freedesktop/impl/portal/PermissionStore",
            "--method",      "org.freedesktop.impl.portal.PermissionStore." + call.first()};
        args << call.mid(1);
        g_session->Run("gdbus", args);
    }
    static QString NativeLog() { return g_session->Home() + "/native.log"; }
    static int NativePresses() {
        QFile log(NativeLog());
        return log.open(QIODevice::ReadOnly) ? int(log.readAll().count("press ")) : 0;
    }

    void SetUp() override {
        ASSERT_TRUE(sound.IsReady()) << "the test sound server did not start";
        ASSERT_TRUE(WaitFor([] { return CShellDriver::HasWindow("RavlinNative"); }))
            << "the native window did not appear";
        // Before the program's overlay is up: the click lands on the native window.
        ASSERT_TRUE(CShellDriver::SpendFirstClick({100, 700}));
        QThread::msleep(200);
        ForgetSettings();
        // The restore token the desktop knows, where the program keeps it.
        QSettings settings(SettingsPath(), QSettings::IniFormat);
        settings.setValue("Portal/ScreenCastRestoreToken", s_token);
        settings.sync();
        ASSERT_TRUE(ravlin.Start());
        overlay = ravlin.WaitForOverlay();
        ASSERT_NE(overlay, 0ul) << ravlin.Output().toStdString();
        // The overlay is drawn once the shell shows the desktop through it.
        ASSERT_TRUE(WaitFor([] {
            const QImage shot = CShellDriver::Screenshot();
            return !shot.isNull() && ColourNear(shot.pixel(640, 600), kNative, 4);
        }));
        folder = g_session->Home() + "/out";
        QDir().mkpath(folder);
    }

    // A red stroke across the middle, then back to pointer mode.
    void DrawInk() {
        ASSERT_TRUE(ravlin.RunCommand("pen-red"));
        // The shell sends the pointer to the overlay once the program had it look again.
        QThread::msleep(kTakesPointerMs);
        ASSERT_TRUE(CShellDriver::Drag({300, 400}, {900, 400}));
        ASSERT_TRUE(ravlin.RunCommand("pointer"));
        QRgb seen = 0;
        ASSERT_TRUE(WaitFor([&] {
            const QImage shot = CShellDriver::Screenshot();
            return !shot.isNull() && ColourNear(seen = shot.pixel(600, 400), 0xFFFF0000, 30);
        })) << "no ink on the screen: "
            << ColourText(seen).toStdString();
    }

    static bool Red(QRgb c) { return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90; }
    static bool Green(QRgb c) { return qGreen(c) > 160 && qRed(c) < 60 && qBlue(c) < 60; }

    static QString s_token;
    static QProcess* s_native;
    CSoundServer sound;
    CRavlinUnderTest ravlin;
    unsigned long overlay = 0;
    QString folder;
};
QString GnomeE2e::s_token;
QProcess* GnomeE2e::s_native = nullptr;

// GNOME Shell 43 kept sending the pointer to the overlay after drawing (an emptied input shape
// forgotten at a repaint, and no new look at what is under a pointer that stays inside the
// window): the program has it read the shape again.
TEST_F(GnomeE2e, ClicksPassToTheNativeWindowWhileTheInkStays) {
    DrawInk();
    QThread::msleep(kPassThroughMs);
    const int before = NativePresses();
    // 100 pixels below the ink.
    ASSERT_TRUE(CShellDriver::Click({600, 500}, {200, 700}));
    EXPECT_TRUE(WaitFor([&] { return NativePresses() > before; }, 5000))
        << "the click did not reach the native window: "
        << CShellDriver::PointerTarget({600, 500}).toStdString();
    const QImage shot = CShellDriver::Screenshot();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(Red(shot.pixel(600, 400))) << ColourText(shot.pixel(600, 400)).toStdString();
    EXPECT_TRUE(Green(shot.pixel(600, 500))) << ColourText(shot.pixel(600, 500)).toStdString();
    EXPECT_TRUE(ravlin.IsRunning());
}

TEST_F(GnomeE2e, ScreenshotAndCopyThroughThePortalShowTheDesktopAndTheInk) {
    DrawInk();
    ASSERT_TRUE(ravlin.RunCommand("copy"));
    QImage copied;
    ASSERT_TRUE(WaitFor([&] { return !(copied = ClipboardImage()).isNull(); }, 10000))
        << "nothing on the clipboard";
    EXPECT_EQ(copied.size(), g_session->ScreenSize());
    EXPECT_TRUE(Red(copied.pixel(600, 400))) << ColourText(copied.pixel(600, 400)).toStdString();
    EXPECT_TRUE(Green(copied.pixel(600, 600))) << ColourText(copied.pixel(600, 600)).toStdString();

    // Save: the picture is taken first, then the Save As dialog asks for the name.
    const QString path = folder + "/shot.png";
    QProcess save;
    save.setProcessEnvironment(ProgramEnvironment());
    save.start(QCoreApplication::applicationDirPath() + "/ravlin", {"--command", "save"});
    ASSERT_TRUE(SaveAs(path));
    save.waitForFinished(ScaledMs(10000));
    ASSERT_TRUE(WaitFor([&] { return !QImage(path).isNull(); }, 10000)) << "no screenshot file";
    const QImage saved(path);
    // The overlay's area: the monitor less the shell's top bar.
    const QRect area = WindowGeometry(QString::number(overlay));
    EXPECT_EQ(saved.size(), area.size());
    const QPoint ink = QPoint(600, 400) - area.topLeft();
    const QPoint native = QPoint(600, 600) - area.topLeft();
    EXPECT_TRUE(Red(saved.pixel(ink))) << ColourText(saved.pixel(ink)).toStdString();
    EXPECT_TRUE(Green(saved.pixel(native))) << ColourText(saved.pixel(native)).toStdString();
    // The portal's own file is gone from the home folder.
    EXPECT_TRUE(QDir(g_session->Home()).entryList({"Screenshot*.png"}).isEmpty());
}

// The zoom takes its picture through the Screenshot portal; the command again ends it, and the
// pointer passes through to the desktop as before.
TEST_F(GnomeE2e, ZoomTakesItsPictureThroughThePortalAndEnds) {
    DrawInk();
    ASSERT_TRUE(ravlin.RunCommand("zoom"));
    ASSERT_TRUE(WaitFor([&] { return ravlin.Log().contains("Zoom at 2.00x"); }, 20000))
        << ravlin.Log().toStdString();
    EXPECT_FALSE(ravlin.Log().contains("Zoom failed"));
    // Magnified, the desktop's picture fills the overlay: no part of it is the overlay's
    // see-through surface any more, and the program still answers.
    ASSERT_TRUE(ravlin.RunCommand("zoom"));
    ASSERT_TRUE(WaitFor([&] { return ravlin.Log().contains("Zoom ends"); }, 10000));
    QRgb seen = 0;
    EXPECT_TRUE(WaitFor([&] {
        const QImage shot = CShellDriver::Screenshot();
        return !shot.isNull() && Red(shot.pixel(600, 400)) && Green(seen = shot.pixel(600, 600));
    })) << ColourText(seen).toStdString();
    EXPECT_TRUE(ravlin.IsRunning());
}

double MeanVolumeDb(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-hide_banner", "-i", path, "-map", "0:a", "-af", "volumedetect", "-f",
                            "null", "-"});
    ffmpeg.waitForFinished(60000);
    const QRegularExpressionMatch m = QRegularExpression("mean_volume: (-?[0-9.]+) dB")
                                          .match(QString::fromUtf8(ffmpeg.readAllStandardError()));
    return m.hasMatch() ? m.captured(1).toDouble() : -1000;
}

// The picture's packets: how many, and the time of the last.
struct VideoPackets {
    int count = 0;
    double last = 0;
};
VideoPackets ReadVideoPackets(const QString& path) {
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries",
                              "packet=pts_time", "-of", "csv=p=0", path});
    ffprobe.waitForFinished(60000);
    VideoPackets packets;
    for (const QByteArray& line : ffprobe.readAllStandardOutput().split('\n')) {
        bool ok = false;
        const double time = line.trimmed().toDouble(&ok);
        if (!ok)
            continue;
        ++packets.count;
        packets.last = std::max(packets.last, time);
    }
    return packets;
}

TEST_F(GnomeE2e, RecordsTheScreenThroughTheScreenCastPortalWithTheTone) {
    DrawInk();
    const QString movie = folder + "/movie.webm";
    QProcess record;
    record.setProcessEnvironment(ProgramEnvironment());
    record.start(QCoreApplication::applicationDirPath() + "/ravlin", {"--command", "record"});
    ASSERT_TRUE(SaveAs(movie));
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(movie); }, 15000)) << "no recording started";
    // A still screen for four seconds.
    RecordFor(4000);
    ASSERT_TRUE(ravlin.RunCommand("record"));
    ASSERT_TRUE(WaitFor([&] { return IsFinished(movie); }, 20000)) << "the file is incomplete";

    EXPECT_EQ(Probe(movie, "stream=width").section('\n', 0, 0).toInt(),
              g_session->ScreenSize().width());
    EXPECT_EQ(Probe(movie, "stream=height").section('\n', 0, 0).toInt(),
              g_session->ScreenSize().height());
    const double duration = Probe(movie, "format=duration").toDouble();
    EXPECT_GT(duration, 3.5);
    // A still screen sends the recorder next to nothing; its pictures still come at the
    // recording's pace up to the end (not one in seconds).
    const VideoPackets packets = ReadVideoPackets(movie);
    EXPECT_GT(packets.last, duration - 0.5) << packets.last << " of " << duration << " s";
    EXPECT_GE(packets.count, int(duration * 5))
        << packets.count << " pictures in " << duration << " s";
    // The picture's time line reaches the end although nothing moved.
    const QImage last = LastFrame(movie);
    ASSERT_FALSE(last.isNull());
    EXPECT_TRUE(Red(last.pixel(600, 400))) << ColourText(last.pixel(600, 400)).toStdString();
    EXPECT_TRUE(Green(last.pixel(600, 600))) << ColourText(last.pixel(600, 600)).toStdString();
    EXPECT_GT(MeanVolumeDb(movie), -30.0);
    // The desktop handed a new restore token, kept for the next recording.
    QSettings settings(SettingsPath(), QSettings::IniFormat);
    const QString token = settings.value("Portal/ScreenCastRestoreToken").toString();
    EXPECT_FALSE(token.isEmpty());
    if (!token.isEmpty())
        s_token = token;
}

TEST_F(GnomeE2e, ARecordingTheDesktopEndsIsFinishedWithAMessage) {
    const QString movie = folder + "/ended.mp4";
    // The handles of the sharings the desktop starts, as its own indicator keeps them.
    ASSERT_TRUE(CShellDriver::Eval(
        "global._ravlinHandles = []; global.backend.get_remote_access_controller().connect("
        "'new-handle', (c, h) => global._ravlinHandles.push(h)); 'ok';"));
    QProcess record;
    record.setProcessEnvironment(ProgramEnvironment());
    record.start(QCoreApplication::applicationDirPath() + "/ravlin", {"--command", "record"});
    ASSERT_TRUE(SaveAs(movie));
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(movie); }, 15000)) << "no recording started";
    RecordFor(2000);
    // The shell's screen-sharing indicator stops every sharing, as the user would.
    QString stopped;
    ASSERT_TRUE(CShellDriver::Eval(
        "let n = 0; for (const h of (global._ravlinHandles || [])) { h.stop(); n++; } String(n);",
        &stopped));
    EXPECT_NE(stopped, "0") << "the desktop shared nothing to stop";
    // The program says so in a warning box and finishes the file.
    QString warning;
    EXPECT_TRUE(WaitForWindow("Warning", &warning)) << "no message";
    EXPECT_TRUE(WaitFor([&] { return IsFinished(movie); }, 20000)) << "the file is incomplete";
    EXPECT_TRUE(ravlin.IsRunning());
}

} // namespace
