/*
 * Runs the microphone's sound through a CSoundClockFollower inside a pad probe. Each buffer is
 * replaced with what the follower returns, stamped with the follower's start time and trimmed at
 * cutAtNs. A caps event makes a new follower whenever rate or channels differ from the current
 * one. Until then, and for buffers without a timestamp, buffers pass unchanged. After each buffer
 * the follower's figures are copied into the stage's atomics.
 */
#include "CSoundClockStage.h"

#include <gst/gst.h>

#include <algorithm>

namespace {

// Puts each piece of the microphone's sound through the follower on its way to the encoder
// (interleaved floats at the microphone's rate, pinned by the caps before it), on the sound
// branch's thread.
GstPadProbeReturn FollowClock(GstPad*, GstPadProbeInfo* info, gpointer data) {
    CSoundClockStage* stage = static_cast<std::shared_ptr<CSoundClockStage>*>(data)->get();
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        GstCaps* caps = nullptr;
        gint rate = 0, channels = 0;
        if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
            gst_event_parse_caps(event, &caps);
            const GstStructure* format = gst_caps_get_structure(caps, 0);
            // A caps event that lacks either field, or repeats the current format, keeps the
            // existing follower and what it has gathered.
            if (gst_structure_get_int(format, "rate", &rate) &&
                gst_structure_get_int(format, "channels", &channels) &&
                (!stage->follower || stage->follower->SampleRate() != rate ||
                 stage->follower->Channels() != channels))
                stage->follower = std::make_unique<CSoundClockFollower>(rate, channels);
        }
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* in = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!stage->follower || !GST_BUFFER_PTS_IS_VALID(in))
        return GST_PAD_PROBE_OK;
    CSoundClockFollower& follower = *stage->follower;
    GstMapInfo map;
    if (!gst_buffer_map(in, &map, GST_MAP_READ))
        return GST_PAD_PROBE_OK;
    stage->out.clear();
    // Frames, not samples: 4096 bytes of stereo floats are 4096 / (4 × 2) = 512 frames.
    const std::size_t frames = map.size / (sizeof(float) * std::size_t(follower.Channels()));
    const std::int64_t startNs = follower.Push(reinterpret_cast<const float*>(map.data), frames,
                                               std::int64_t(GST_BUFFER_PTS(in)), stage->out);
    gst_buffer_unmap(in, &map);
    stage->jumps = follower.Jumps();
    stage->lagUs = std::int64_t(follower.LagSeconds() * 1e6);
    stage->ratioPpm = std::int64_t((follower.Ratio() - 1.0) * 1e6);
    stage->endNs = follower.EndNs();
    const std::int64_t cutAtNs = stage->cutAtNs.load();
    // Worked example: start 10.0 s, cut at 10.5 s and 48000 Hz give keep = 0.5e9 × 48000 / 1e9 =
    // 24000 frames, so at most 48000 floats in stereo. A cut before startNs keeps nothing.
    if (follower.EndNs() > cutAtNs) {
        const std::int64_t keep =
            std::max<std::int64_t>(0, cutAtNs - startNs) * follower.SampleRate() / 1'000'000'000;
        stage->out.resize(
            std::min(stage->out.size(), std::size_t(keep) * std::size_t(follower.Channels())));
    }
    // Dropping removes the input buffer too, so nothing reaches the encoder for this piece.
    if (stage->out.empty())
        return GST_PAD_PROBE_DROP;
    const gsize bytes = stage->out.size() * sizeof(float);
    GstBuffer* out = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    gst_buffer_fill(out, 0, stage->out.data(), bytes);
    const std::size_t outFrames = stage->out.size() / std::size_t(follower.Channels());
    GST_BUFFER_PTS(out) = GstClockTime(std::max<std::int64_t>(0, startNs));
    GST_BUFFER_DURATION(out) =
        gst_util_uint64_scale_int(outFrames, GST_SECOND, follower.SampleRate());
    // Only the very first buffer sent downstream is marked as a discontinuity.
    if (stage->first)
        GST_BUFFER_FLAG_SET(out, GST_BUFFER_FLAG_DISCONT);
    stage->first = false;
    gst_buffer_unref(in);
    GST_PAD_PROBE_INFO_DATA(info) = out;
    return GST_PAD_PROBE_OK;
}

} // namespace

void CSoundClockStage::Attach(GstPad* pad, const std::shared_ptr<CSoundClockStage>& stage) {
    gst_pad_add_probe(
        pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
        FollowClock, new std::shared_ptr<CSoundClockStage>(stage),
        [](gpointer data) { delete static_cast<std::shared_ptr<CSoundClockStage>*>(data); });
}
