#include "CRecordingPipeline.h"

#include "CFramePool.h"
#include "CGstErrorReport.h"
#include "CRecordingEncoders.h"
#include "CScreen.h"
#include "CSoundClockStage.h"
#include "GstHandles.h"

#include <QFile>
#include <gst/app/gstappsrc.h>
#include <gst/video/video.h>

#include <algorithm>
#include <chrono>

namespace {

// Frames waiting for the encoder before the pump skips one (the previous frame then covers the
// gap on the time line); it keeps memory bounded when the encoder falls behind. Four, or as many
// as fit in the byte limit but at least two: a 3840 x 2160 frame is 12.4 MB, and four of them
// would be a fifth of the recorder's memory.
constexpr guint kMaxQueuedFrames = 4;
constexpr guint kMinQueuedFrames = 2;
constexpr qsizetype kMaxQueuedBytes = qsizetype(32) << 20;
// The microphone is read in pieces of this length, not its source's 10 ms: a quarter of the
// wake-ups in the sound threads (about half their CPU time), and the sound still ends within
// one piece (one frame interval at 25 frames a second) of the picture.
constexpr gint64 kSoundPieceUs = 40000;
// The longest the end of the recording waits for the sound's last piece (a piece is 40 ms).
constexpr auto kSoundCatchUp = std::chrono::milliseconds(200);
constexpr std::int64_t kSoundEndBeforePictureNs = 20'000'000;

GstElement* Make(const char* factory, const char* name = nullptr) {
    return gst_element_factory_make(factory, name);
}

// The WebM writer gives a frame whose duration is not one frame interval (a held picture) a
// block of its own that cannot say it depends on an earlier frame, so players take every such
// frame for a key frame and a seek lands where nothing can be decoded. Without the duration
// the frame goes in the usual block, and it lasts until the next frame starts anyway.
GstPadProbeReturn ForgetDuration(GstPad*, GstPadProbeInfo* info, gpointer) {
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_BUFFER_DURATION(buffer) = GST_CLOCK_TIME_NONE;
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
}

} // namespace

CRecordingPipeline::CRecordingPipeline(CScreen& screen) : m_screen(screen) {}

void CRecordingPipeline::TrimToWholeFragments(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return;
    const qint64 size = file.size();
    qint64 at = 0, keep = 0;
    while (at + 8 <= size && file.seek(at)) {
        const QByteArray head = file.read(16);
        if (head.size() < 8)
            break;
        const auto byte = [&head](int i) { return quint64(quint8(head[i])); };
        quint64 boxSize = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
        if (boxSize == 1 && head.size() == 16) {
            boxSize = 0;
            for (int i = 8; i < 16; ++i)
                boxSize = (boxSize << 8) | byte(i);
        }
        if (boxSize < 8 || at + qint64(boxSize) > size)
            break;
        at += qint64(boxSize);
        // A fragment is its header and then its data: a header alone is no fragment.
        if (head.mid(4, 4) != "moof")
            keep = at;
    }
    if (keep > 0 && keep < size)
        file.resize(keep);
}

CRecordingPipeline::~CRecordingPipeline() {
    if (m_pipeline)
        Stop();
}

bool CRecordingPipeline::Start(const QString& path, const RecordingProfile& profile,
                               const SoundSourceFactory& soundSource, QString* reason) {
    m_failure = Failure::Other;
    m_failed = false;
    m_sinkFailed = false;
    m_sinkError.clear();
    if (m_pipeline || !profile.picture) {
        if (reason)
            *reason = QStringLiteral("The recording profile has no picture stream.");
        return false;
    }
    const RecordingProfile::Picture& picture = *profile.picture;
    const QSize frame = m_screen.FrameSize();
    const RecordingContainer container = CRecordingEncoders::ContainerFor(path);
    m_path = path;
    m_container = container;
    m_frameInterval100ns = picture.frameInterval100ns;
    m_maxQueuedFrames =
        std::clamp(guint(kMaxQueuedBytes / std::max<qsizetype>(1, m_screen.I420Bytes())),
                   kMinQueuedFrames, kMaxQueuedFrames);
    gint fpsN = 0, fpsD = 0;
    gst_util_double_to_fraction(1e7 / double(picture.frameInterval100ns), &fpsN, &fpsD);

    m_pipeline = gst_pipeline_new("recording");
    // The sound card's clock drifts against the frames' time stamps; everything runs on the
    // system clock instead.
    GstClock* clock = gst_system_clock_obtain();
    gst_pipeline_use_clock(GST_PIPELINE(m_pipeline), clock);
    gst_object_unref(clock);

    m_appsrc = Make("appsrc", "screen");
    GstElement* convert = Make("videoconvert");
    GstElement* rawCaps = Make("capsfilter");
    GstElement* videoEncoder = CRecordingEncoders::MakeVideoEncoder(container, picture);
    // The libav encoders stamp their output from 1000 hours on; a single segment puts the
    // picture back at 0.
    GstElement* videoSegment = Make("identity");
    GstElement* videoQueue = Make("queue");
    GstElement* mux = CRecordingEncoders::MakeWriter(container);
    GstElement* sink = Make("filesink", "sink");
    if (!m_appsrc || !convert || !rawCaps || !videoEncoder || !videoSegment || !videoQueue ||
        !mux || !sink) {
        for (GstElement* e :
             {m_appsrc, convert, rawCaps, videoEncoder, videoSegment, videoQueue, mux, sink})
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
        m_appsrc = nullptr;
        m_failure = Failure::MissingPlugin;
        if (reason)
            *reason = CGstErrorReport::MissingElementsCause(
                QStringList{"appsrc", "videoconvert", "capsfilter", "identity", "queue",
                            "filesink"} +
                CRecordingEncoders::ElementsFor(container, false));
        return false;
    }
    m_sink = sink;

    // The screen source converts to the encoder's I420 itself (one pass from the grab), in the
    // BT.601 colours WMV players assume.
    GstCaps* frameCaps = gst_caps_new_simple(
        "video/x-raw", "format", G_TYPE_STRING, "I420", "colorimetry", G_TYPE_STRING, "bt601",
        "width", G_TYPE_INT, frame.width(), "height", G_TYPE_INT, frame.height(), "framerate",
        GST_TYPE_FRACTION, fpsN, fpsD, nullptr);
    // The queue is bounded by frames alone: its default byte limit (200 kB) is less than one
    // frame, so with a frame waiting for a busy encoder every new one would throw the waiting
    // one away, unseen by the pump, and leave a hole in the time line.
    g_object_set(m_appsrc, "caps", frameCaps, "format", GST_FORMAT_TIME, "is-live", TRUE,
                 "do-timestamp", FALSE, "max-buffers", guint64(m_maxQueuedFrames), "max-bytes",
                 guint64(0), "leaky-type", 2 /* drop the oldest */, nullptr);
    gst_caps_unref(frameCaps);
    GstCaps* i420 = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", nullptr);
    g_object_set(rawCaps, "caps", i420, nullptr);
    gst_caps_unref(i420);
    g_object_set(convert, "n-threads", 2u, nullptr);
    g_object_set(videoSegment, "single-segment", TRUE, nullptr);
    const QByteArray location = path.toLocal8Bit();
    // Unbuffered: what the writer has made reaches the file at once, so a recording cut short
    // by a crash or a kill keeps all but its last packet.
    g_object_set(sink, "location", location.constData(), "buffer-mode", 2 /* unbuffered */,
                 nullptr);

    gst_bin_add_many(GST_BIN(m_pipeline), m_appsrc, convert, rawCaps, videoEncoder, videoSegment,
                     videoQueue, mux, sink, nullptr);
    bool linked = gst_element_link_many(m_appsrc, convert, rawCaps, videoEncoder, videoSegment,
                                        videoQueue, mux, nullptr) &&
                  gst_element_link(mux, sink);

    if (linked && container == RecordingContainer::WebM) {
        GstPtr<GstPad> pad(gst_element_get_static_pad(videoQueue, "src"));
        gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BUFFER, ForgetDuration, nullptr, nullptr);
    }

    m_soundSource = nullptr;
    m_soundEntry = nullptr;
    m_soundEnded = false;
    QString missingCause;
    m_soundClock.reset();
    if (linked && profile.sound && soundSource) {
        const RecordingProfile::Sound& sound = *profile.sound;
        GstElement* source = soundSource();
        if (source && g_object_class_find_property(G_OBJECT_GET_CLASS(source), "latency-time"))
            g_object_set(source, "latency-time", kSoundPieceUs, nullptr);
        // A sound card's source stamps each piece with the clock's time as it reads it and
        // leaves the drift to the follower below; it must neither drop nor repeat pieces
        // itself (its default) nor count its own samples as time.
        if (source && g_object_class_find_property(G_OBJECT_GET_CLASS(source), "slave-method"))
            gst_util_set_object_arg(G_OBJECT(source), "slave-method", "re-timestamp");
        GstElement* queue = Make("queue");
        GstElement* aconvert = Make("audioconvert");
        GstElement* floatCaps = Make("capsfilter");
        GstElement* resample = Make("audioresample");
        GstElement* encoderConvert = Make("audioconvert");
        GstElement* soundCaps = Make("capsfilter");
        GstElement* soundEncoder = CRecordingEncoders::MakeSoundEncoder(container, sound);
        GstElement* soundSegment = Make("identity");
        GstElement* soundQueue = Make("queue");
        if (source && queue && aconvert && floatCaps && resample && encoderConvert && soundCaps &&
            soundEncoder && soundSegment && soundQueue) {
            GstCaps* caps =
                gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT,
                                    CRecordingEncoders::SoundSampleRate(container, sound),
                                    "channels", G_TYPE_INT, sound.channels, nullptr);
            g_object_set(soundCaps, "caps", caps, nullptr);
            gst_caps_unref(caps);
            GstCaps* floats = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "F32LE",
                                                  "layout", G_TYPE_STRING, "interleaved", nullptr);
            g_object_set(floatCaps, "caps", floats, nullptr);
            gst_caps_unref(floats);
            g_object_set(soundSegment, "single-segment", TRUE, nullptr);
            gst_bin_add_many(GST_BIN(m_pipeline), source, queue, aconvert, floatCaps, resample,
                             encoderConvert, soundCaps, soundEncoder, soundSegment, soundQueue,
                             nullptr);
            linked = gst_element_link_many(source, queue, aconvert, floatCaps, resample,
                                           encoderConvert, soundCaps, soundEncoder, soundSegment,
                                           soundQueue, mux, nullptr);
            m_soundClock = std::make_shared<CSoundClockStage>();
            GstPtr<GstPad> pad(gst_element_get_static_pad(floatCaps, "src"));
            CSoundClockStage::Attach(pad.get(), m_soundClock);
            m_soundSource = source;
            m_soundEntry = queue;
        } else {
            for (GstElement* e : {source, queue, aconvert, floatCaps, resample, encoderConvert,
                                  soundCaps, soundEncoder, soundSegment, soundQueue})
                if (e)
                    gst_object_unref(gst_object_ref_sink(e));
            // No source is no microphone: the picture goes alone. A missing element is a
            // missing plugin, which the user must hear of rather than find a silent file.
            if (source)
                missingCause = CGstErrorReport::MissingElementsCause(
                    QStringList{"queue", "audioconvert", "audioresample", "identity"} +
                    QStringList{CRecordingEncoders::ElementsFor(container, true).last()});
        }
    }
    if (!missingCause.isEmpty()) {
        m_failure = Failure::MissingPlugin;
        if (reason)
            *reason = missingCause;
        Teardown();
        return false;
    }

    if (linked) {
        m_screen.PrepareGrab();
        // Each frame in flight at once: the queue's, the one held, the one being grabbed and
        // the one being encoded.
        m_framePool = CFramePool::Make(m_screen.I420Bytes(), m_maxQueuedFrames + 3);
    }
    if (!linked ||
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        QString why = QStringLiteral("GStreamer could not link the recording's elements.");
        if (linked) {
            GstPtr<GstBus> bus(gst_element_get_bus(m_pipeline));
            GstMessagePtr error(gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR));
            why = QStringLiteral("GStreamer could not start the recording.");
            if (error) {
                const CGstErrorReport report = CGstErrorReport::From(error.get());
                why = report.text;
                if (CGstErrorReport::IsInside(GST_MESSAGE_SRC(error.get()), m_sink)) {
                    m_failure = report.IsDiskFull() ? Failure::DiskFull : Failure::File;
                    why = m_failure == Failure::DiskFull
                              ? QStringLiteral("The disk is full.")
                              : QStringLiteral("The file cannot be created: %1.")
                                    .arg(report.system.isEmpty() ? report.text : report.system);
                }
            }
        }
        if (reason)
            *reason = why;
        Teardown();
        return false;
    }
    m_failure = Failure::None;

    m_screen.OnThreadCreate();
    m_screen.SetZeroMs(PipelineZeroMs());
    m_paused = false;
    m_framesPushed = 0;
    m_framesMerged = 0;
    m_framesLate = 0;
    m_framesGrabbed = 0;
    m_pictureEndNs = 0;
    m_pumping = true;
    m_pump = std::thread([this] { Pump(); });
    return true;
}

void CRecordingPipeline::Pause() {
    if (!m_pipeline || m_paused.load())
        return;
    m_screen.Pause();
    m_paused = true;
    gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
}

void CRecordingPipeline::Resume() {
    if (!m_pipeline || !m_paused.load())
        return;
    m_screen.Resume();
    // Going back to PLAYING completes only once new frames reach the writer: never wait for it
    // here, the pump delivers them.
    gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
    m_screen.SetZeroMs(PipelineZeroMs());
    m_paused = false;
}

std::uint32_t CRecordingPipeline::PipelineZeroMs() const {
    // The sound's time is the pipeline's running time: the clock less the base time the
    // pipeline chose as it went to PLAYING (again after a pause, so that the paused time is
    // left out). The picture takes the same zero, read on its own clock: both are monotonic,
    // so the running time now, taken from the time on the picture's clock now, is that zero.
    const std::uint32_t nowMs = m_screen.NowMs();
    GstPtr<GstClock> clock(gst_element_get_clock(m_pipeline));
    if (!clock)
        return nowMs;
    const GstClockTime now = gst_clock_get_time(clock.get());
    const GstClockTime base = gst_element_get_base_time(m_pipeline);
    const GstClockTime running = now > base ? now - base : 0;
    return nowMs - std::uint32_t(running / GST_MSECOND);
}

long CRecordingPipeline::SoundJumps() const {
    return m_soundClock ? m_soundClock->jumps.load() : 0;
}

double CRecordingPipeline::SoundLagMs() const {
    return m_soundClock ? double(m_soundClock->lagUs.load()) / 1000.0 : 0.0;
}

double CRecordingPipeline::SoundRatioPpm() const {
    return m_soundClock ? double(m_soundClock->ratioPpm.load()) : 0.0;
}

void CRecordingPipeline::EndSoundStream() {
    if (!m_soundEntry || m_soundEnded)
        return;
    m_soundEnded = true;
    // Into the sound branch past its source, so it ends even when the source itself is gone.
    GstPtr<GstPad> pad(gst_element_get_static_pad(m_soundEntry, "sink"));
    if (pad)
        gst_pad_send_event(pad.get(), gst_event_new_eos());
}

QString CRecordingPipeline::PollMessages() {
    if (!m_pipeline || m_failed)
        return {};
    GstPtr<GstBus> bus(gst_element_get_bus(m_pipeline));
    QString said;
    while (GstMessagePtr message{gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR)}) {
        if (m_soundSource &&
            CGstErrorReport::IsInside(GST_MESSAGE_SRC(message.get()), m_soundSource)) {
            if (m_soundEnded)
                continue;
            EndSoundStream();
            said = QStringLiteral("The microphone stopped working (%1). The recording goes on "
                                  "with the picture only.")
                       .arg(CGstErrorReport::From(message.get()).text);
            continue;
        }
        const CGstErrorReport report = CGstErrorReport::From(message.get());
        m_failed = true;
        if (CGstErrorReport::IsInside(GST_MESSAGE_SRC(message.get()), m_sink)) {
            m_sinkFailed = true;
            m_sinkError = report.IsDiskFull()       ? QStringLiteral("the disk is full")
                          : report.system.isEmpty() ? report.text
                                                    : report.system;
            if (report.IsDiskFull())
                return QStringLiteral("The recording stopped: the disk is full.");
        }
        if (CGstErrorReport::IsInside(GST_MESSAGE_SRC(message.get()), m_appsrc) &&
            report.Is(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ))
            return QStringLiteral("The recording stopped: the screen could not be read for a "
                                  "second.");
        return QStringLiteral("The recording stopped: %1").arg(report.text);
    }
    return said;
}

bool CRecordingPipeline::Stop(QString* reason) {
    if (!m_pipeline)
        return true;
    if (m_paused.load()) {
        // A paused pipeline passes nothing on: run it again and let a frame through first.
        const long grabbed = m_framesGrabbed.load();
        Resume();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (m_framesGrabbed.load() == grabbed && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_pumping = false;
    if (m_pump.joinable())
        m_pump.join();
    // The picture ends at the end of the frame interval the stop fell in; the sound, once its
    // source is told to end, at the end of the last whole piece it read. The sound waits for the
    // piece under way and is cut where the picture ends, less half a sound encoder's frame
    // (20-46 ms), which the encoder fills up: both then end within a frame of each other.
    if (m_soundClock && !m_soundEnded) {
        const std::int64_t soundEndNs = m_pictureEndNs.load() - kSoundEndBeforePictureNs;
        m_soundClock->cutAtNs = soundEndNs;
        const auto deadline = std::chrono::steady_clock::now() + kSoundCatchUp;
        while (m_soundClock->endNs.load() < soundEndNs &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    // A file whose writes failed gets no end: the writer would go back to rewrite its header
    // for the end, and a rewrite cut short by the full disk can spoil what was written well.
    if (!m_sinkFailed) {
        gst_app_src_end_of_stream(GST_APP_SRC(m_appsrc));
        // A source that has failed already never passes this on; its error, still waiting on
        // the bus, ends the sound stream below instead.
        if (m_soundSource && !m_soundEnded)
            gst_element_send_event(m_soundSource, gst_event_new_eos());
    }

    // The file is complete only once the writer has seen the end of every stream. A file that
    // takes no more writes never sees it: what it holds is all there is.
    GstPtr<GstBus> bus(gst_element_get_bus(m_pipeline));
    bool finished = false;
    const auto deadline = std::chrono::steady_clock::now() + m_finishTimeout;
    QString why = m_sinkError;
    while (!finished && !m_sinkFailed) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            why = QStringLiteral("the writer did not finish in time");
            break;
        }
        GstMessagePtr message(gst_bus_timed_pop_filtered(
            bus.get(),
            GstClockTime(std::chrono::duration_cast<std::chrono::nanoseconds>(left).count()),
            GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
        if (!message)
            continue;
        if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS) {
            finished = true;
            continue;
        }
        const CGstErrorReport report = CGstErrorReport::From(message.get());
        if (m_soundSource &&
            CGstErrorReport::IsInside(GST_MESSAGE_SRC(message.get()), m_soundSource)) {
            // The microphone failing at the end still lets the picture finish.
            EndSoundStream();
        } else if (CGstErrorReport::IsInside(GST_MESSAGE_SRC(message.get()), m_appsrc) &&
                   report.Is(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ)) {
            // Our own report of an unreadable screen: the writer finishes all the same.
        } else {
            why = report.IsDiskFull() ? QStringLiteral("the disk is full") : report.text;
            break;
        }
    }
    if (reason)
        *reason = why;
    Teardown();
    if (m_sinkFailed && m_container == RecordingContainer::Mp4)
        TrimToWholeFragments(m_path);
    return finished;
}

void CRecordingPipeline::Teardown() {
    m_pumping = false;
    if (m_pump.joinable())
        m_pump.join();
    if (m_pipeline) {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
    }
    m_framePool.reset();
    m_pipeline = nullptr;
    m_appsrc = nullptr;
    m_sink = nullptr;
    m_soundSource = nullptr;
    m_soundEntry = nullptr;
    m_paused = false;
}
