// The break timer's chime through a real GStreamer pipeline: heard on a private PulseAudio's
// output while it plays and let go after it; with no sound output nothing plays, nothing is
// shown, and the log says why.
#include "CChimePlayer.h"
#include "CSoundDevices.h"
#include "Trace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gst/gst.h>
#include <gtest/gtest.h>

namespace {

// Waits with the event loop turning, as the chime's polling needs.
void Wait(int ms) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// The process's sound server is found through XDG_RUNTIME_DIR: each test points it at a folder
// of its own (with a server in it or none) and puts it back afterwards.
class CRuntimeFolder {
public:
    CRuntimeFolder() : m_before(qgetenv("XDG_RUNTIME_DIR")) {
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
        // A client must never start a server of its own behind the test's back.
        const QString config = m_dir.path() + "/client.conf";
        QFile file(config);
        if (file.open(QIODevice::WriteOnly))
            file.write("autospawn = no\n");
        qputenv("PULSE_CLIENTCONFIG", config.toUtf8());
    }
    ~CRuntimeFolder() {
        qputenv("XDG_RUNTIME_DIR", m_before);
        qunsetenv("PULSE_CLIENTCONFIG");
    }
    QString Path() const { return m_dir.path(); }

private:
    QByteArray m_before;
    QTemporaryDir m_dir;
};

// A private PulseAudio with a null output, in the runtime folder.
class CNullSoundServer {
public:
    CNullSoundServer() {
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start("pulseaudio",
                       {"--daemonize=no", "--exit-idle-time=-1", "-n", "--disallow-exit",
                        "--use-pid-file=false", "-L", "module-native-protocol-unix", "-L",
                        "module-null-sink sink_name=nullsink"});
        if (!m_server.waitForStarted(5000))
            return;
        QElapsedTimer waited;
        waited.start();
        while (!m_ready && waited.elapsed() < 15000) {
            QProcess info;
            info.setStandardOutputFile(QProcess::nullDevice());
            info.start("pactl", {"info"});
            m_ready = info.waitForFinished(3000) && info.exitStatus() == QProcess::NormalExit &&
                      info.exitCode() == 0;
            if (!m_ready)
                Wait(100);
        }
    }
    ~CNullSoundServer() {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(2000);
    }
    bool IsReady() const { return m_ready; }

private:
    QProcess m_server;
    bool m_ready = false;
};

// What reaches the null output, read from its monitor: the loudest peak in dB.
class CMonitorLevel {
public:
    CMonitorLevel() {
        m_pipeline = gst_parse_launch("pulsesrc device=nullsink.monitor ! level "
                                      "interval=20000000 post-messages=true ! fakesink",
                                      nullptr);
        if (m_pipeline)
            gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
    }
    ~CMonitorLevel() {
        if (m_pipeline) {
            gst_element_set_state(m_pipeline, GST_STATE_NULL);
            gst_object_unref(m_pipeline);
        }
    }
    // Reads the level messages posted so far.
    void Read() {
        if (!m_pipeline)
            return;
        GstBus* bus = gst_element_get_bus(m_pipeline);
        while (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ELEMENT)) {
            const GstStructure* s = gst_message_get_structure(message);
            if (s && gst_structure_has_name(s, "level")) {
                ++m_messages;
                const GValue* peaks = gst_structure_get_value(s, "peak");
                G_GNUC_BEGIN_IGNORE_DEPRECATIONS
                auto* array = static_cast<GValueArray*>(g_value_get_boxed(peaks));
                for (guint i = 0; array && i < array->n_values; ++i)
                    m_loudestDb =
                        std::max(m_loudestDb, g_value_get_double(g_value_array_get_nth(array, i)));
                G_GNUC_END_IGNORE_DEPRECATIONS
            }
            gst_message_unref(message);
        }
        gst_object_unref(bus);
    }
    int Messages() const { return m_messages; }
    double LoudestDb() const { return m_loudestDb; }

private:
    GstElement* m_pipeline = nullptr;
    int m_messages = 0;
    double m_loudestDb = -200;
};

class CTraceLines : public IFXTraceListener {
public:
    CTraceLines() { AddTraceListener(this); }
    ~CTraceLines() override { RemoveTraceListener(this); }
    void Write(const QString& text) override { lines += text; }
    QString lines;
};

} // namespace

TEST(ChimeMediaTest, PlaysIntoTheSoundOutputAndIsLetGoAfterwards) {
    ASSERT_TRUE(CSoundDevices::InitMedia());
    CRuntimeFolder runtime;
    CNullSoundServer server;
    ASSERT_TRUE(server.IsReady()) << "the private sound server did not start";
    CMonitorLevel level;
    // The monitor is running once it has posted levels; the silence gives the floor.
    QElapsedTimer waited;
    waited.start();
    while (level.Messages() < 5 && waited.elapsed() < 5000) {
        Wait(20);
        level.Read();
    }
    ASSERT_GE(level.Messages(), 5) << "the output's monitor gives no sound";
    EXPECT_LT(level.LoudestDb(), -60) << "the null output is not silent before the chime";

    CTraceLines trace;
    CChimePlayer chime;
    chime.Play();
    EXPECT_TRUE(chime.IsPlaying()) << trace.lines.toStdString();
    waited.restart();
    while (chime.IsPlaying() && waited.elapsed() < 5000) {
        Wait(20);
        level.Read();
    }
    Wait(200);
    level.Read();
    // audiotestsrc at volume 0.3: a peak of about -10.5 dB.
    EXPECT_GT(level.LoudestDb(), -20) << trace.lines.toStdString();
    EXPECT_FALSE(chime.IsPlaying()) << "the chime's pipeline was not let go";
    EXPECT_LT(waited.elapsed(), 3000);
    EXPECT_TRUE(trace.lines.isEmpty()) << trace.lines.toStdString();
}

TEST(ChimeMediaTest, WithoutASoundOutputItIsSilentAndTheLogSaysWhy) {
    ASSERT_TRUE(CSoundDevices::InitMedia());
    CRuntimeFolder runtime; // no server in it
    CTraceLines trace;
    CChimePlayer chime;
    chime.Play();
    EXPECT_FALSE(chime.IsPlaying());
    EXPECT_EQ(trace.lines, "Chime: no sound output, no sound\n");
}
