/*
 * Plays a short tone through GStreamer. Play first stops any chime still playing, then links a
 * parsed test-tone pipeline to the first listed audio output and sets it playing. A timer then
 * calls Poll until the bus reports end of stream or an error, or until the time limit runs out.
 * Stop sets the pipeline to the null state and releases it; the destructor calls it as well.
 */
#include "CChimePlayer.h"

#include "CSoundDevices.h"
#include "GstHandles.h"
#include "Trace.h"

#include <utility>

namespace {

constexpr int kPollMs = 50;
// A chime lasts well under a second; a sound server that stops taking data must not keep the
// pipeline for ever.
constexpr int kLongestChimeMs = 5000;

// A new sink element for the first sound output, or null when the system lists none.
GstElement* CreateFirstSoundOutput() {
    GstPtr<GstDeviceMonitor> monitor(gst_device_monitor_new());
    gst_device_monitor_add_filter(monitor.get(), "Audio/Sink", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor.get());
    GstElement* sink = nullptr;
    // Devices that give no element are skipped; the loop ends at the first one that does.
    for (GList* item = devices; item && !sink; item = item->next)
        sink = gst_device_create_element(GST_DEVICE(item->data), "chime-output");
    g_list_free_full(devices, gst_object_unref);
    return sink;
}

} // namespace

CChimePlayer::CChimePlayer() {
    m_poll.setInterval(kPollMs);
    QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
}

CChimePlayer::~CChimePlayer() {
    Stop();
}

void CChimePlayer::Play() {
    Stop();
    if (!CSoundDevices::InitMedia()) {
        Trace("Chime: GStreamer could not start, no sound\n");
        return;
    }
    GstElement* sink = CreateFirstSoundOutput();
    if (!sink) {
        Trace("Chime: no sound output, no sound\n");
        return;
    }
    GError* error = nullptr;
    // 0.4 s of a soft 880 Hz tone: 40 buffers of 441 samples at 44.1 kHz.
    GstElement* pipeline = gst_parse_launch(
        "audiotestsrc wave=sine freq=880 volume=0.3 samplesperbuffer=441 num-buffers=40 ! "
        "audio/x-raw,rate=44100,channels=1 ! audioconvert ! audioresample ! queue name=tail",
        &error);
    // The sink is not in a bin yet, so it is released here on its own.
    if (!pipeline) {
        Trace("Chime: cannot build the sound: %s\n", error ? error->message : "unknown error");
        g_clear_error(&error);
        gst_object_unref(sink);
        return;
    }
    g_clear_error(&error);
    // From here the bin owns the sink, so later failures release only the pipeline.
    gst_bin_add(GST_BIN(pipeline), sink);
    GstPtr<GstElement> tail(gst_bin_get_by_name(GST_BIN(pipeline), "tail"));
    if (!gst_element_link(tail.get(), sink)) {
        Trace("Chime: the sound output takes no sound\n");
        gst_object_unref(pipeline);
        return;
    }
    // Stored before the state change, so that Stop can tear down a pipeline that fails to start.
    m_pipeline = pipeline;
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        Trace("Chime: the sound output cannot be opened\n");
        Stop();
        return;
    }
    // 5000 / 50 gives 100 polls, about five seconds.
    m_pollsLeft = kLongestChimeMs / kPollMs;
    m_poll.start();
}

void CChimePlayer::Poll() {
    if (!m_pipeline) {
        m_poll.stop();
        return;
    }
    GstPtr<GstBus> bus(gst_element_get_bus(m_pipeline));
    // End of stream and error both end the chime; an error is only traced first.
    while (GstMessagePtr message{gst_bus_pop_filtered(
        bus.get(), static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))}) {
        if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR) {
            GError* error = nullptr;
            gst_message_parse_error(message.get(), &error, nullptr);
            Trace("Chime: the sound failed: %s\n", error ? error->message : "unknown error");
            g_clear_error(&error);
        }
        Stop();
        return;
    }
    if (--m_pollsLeft <= 0) {
        Trace("Chime: the sound output did not finish the sound in time\n");
        Stop();
    }
}

void CChimePlayer::Stop() {
    m_poll.stop();
    if (m_pipeline) {
        // The null state comes before the release, and exchange clears the member, so a second
        // Stop does nothing.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(std::exchange(m_pipeline, nullptr));
    }
}
