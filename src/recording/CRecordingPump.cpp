// The frame pump: grabs the screen at each frame interval on a thread of its own and passes
// each new picture on with the time it stands.
#include "CRecordingPipeline.h"

#include "CScreen.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <cstring>

namespace {

// The longest a picture is held back while the screen stays the same: the writer interleaves
// picture and sound, so sound waits at the writer for as long as the picture is held.
constexpr std::int64_t kMaxHeldMs = 500;
// The stretch at the start of a recording in which every interval gets a frame of its own,
// held or not: players and probes infer the frame rate from the first frames' times (ASF has
// nowhere this writer puts it), so even a still screen's file then shows the profile's rate.
constexpr std::int64_t kEveryFrameMs = 1000;
// How long a frame waits for room in the queue before it goes in anyway (the oldest waiting
// frame then makes way): the encoder takes well under this for one frame unless it is stuck.
constexpr int kMaxRoomWaitMs = 2000;

} // namespace

void CRecordingPipeline::Pump() {
    // Frame interval n covers recorded time [n, n + 1) intervals. The pump sleeps until the next
    // interval is due and grabs. A picture is passed on only once the next different one (or
    // the end) shows how long it stands: its duration then covers every interval the screen
    // did not change, and the encoder never sees those again. A grab that comes late because
    // the machine was busy is not made up either: the picture before covers its time.
    const GstClockTime interval = GstClockTime(m_frameInterval100ns) * 100;
    const std::uint64_t maxHeld =
        std::max<std::uint64_t>(1, GstClockTime(kMaxHeldMs) * GST_MSECOND / interval);
    const std::uint64_t everyFrameUntil = GstClockTime(kEveryFrameMs) * GST_MSECOND / interval;
    // Frames come from a pool made once per recording: a fresh multi-megabyte allocation per
    // frame, freed on the encoder's thread, makes the allocator's per-thread heaps grow from one
    // recording to the next.
    GstBufferPool* const pool = m_framePool.get();
    std::uint64_t next = 0; // the first interval no picture covers yet
    GstBuffer* held = nullptr;
    std::uint64_t heldFrom = 0;
    bool flowing = true;
    std::int64_t failingSinceMs = -1; // recorded time of the first failed grab in a row
    bool failureReported = false;
    // Fills `buffer` with the held picture, or black without one.
    const CScreen::I420Layout layout = CScreen::I420(m_screen.FrameSize());
    const auto standIn = [&layout](GstBuffer* buffer, GstBuffer* picture) {
        GstMapInfo map;
        if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE))
            return false;
        bool filled = false;
        GstMapInfo pictureMap;
        if (!picture) {
            const size_t luma = std::min<size_t>(map.size, size_t(layout.uOffset));
            std::memset(map.data, 16, luma);
            std::memset(map.data + luma, 128, map.size - luma);
            filled = true;
        } else if (gst_buffer_map(picture, &pictureMap, GST_MAP_READ)) {
            std::memcpy(map.data, pictureMap.data, std::min(map.size, pictureMap.size));
            gst_buffer_unmap(picture, &pictureMap);
            filled = true;
        }
        gst_buffer_unmap(buffer, &map);
        return filled;
    };
    const auto passOn = [&](std::uint64_t until) {
        // A full queue would throw its oldest frame away: wait (bounded) while the encoder
        // catches up. Inside the loop there is room already; the last frames at the end come
        // one after the other and may find it full.
        for (int waited = 0;
             waited < kMaxRoomWaitMs &&
             gst_app_src_get_current_level_buffers(GST_APP_SRC(m_appsrc)) >= m_maxQueuedFrames;
             waited += 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        GST_BUFFER_PTS(held) = heldFrom * interval;
        GST_BUFFER_DURATION(held) = (until - heldFrom) * interval;
        GstBuffer* buffer = held;
        held = nullptr;
        if (gst_app_src_push_buffer(GST_APP_SRC(m_appsrc), buffer) != GST_FLOW_OK)
            return false;
        ++m_framesPushed;
        return true;
    };
    while (flowing && m_pumping.load()) {
        if (m_paused.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        const GstClockTime now =
            GstClockTime(std::max<std::int64_t>(0, m_screen.RecordedMs())) * GST_MSECOND;
        const std::uint64_t due = now / interval;
        if (due < next) {
            const GstClockTime wait = next * interval - now;
            std::this_thread::sleep_for(
                std::chrono::nanoseconds(std::min<GstClockTime>(wait, 10 * GST_MSECOND)));
            continue;
        }
        if (gst_app_src_get_current_level_buffers(GST_APP_SRC(m_appsrc)) >= m_maxQueuedFrames) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        GstBuffer* buffer = nullptr;
        if (gst_buffer_pool_acquire_buffer(pool, &buffer, nullptr) != GST_FLOW_OK)
            break;
        CScreen::Frame frame = CScreen::Frame::Failed;
        bool same = false;
        // A held picture is passed on, changed or not, once it has stood long enough or while
        // the recording is in its first stretch.
        const bool passAnyway = held && (due - heldFrom >= maxHeld || due < everyFrameUntil);
        GstMapInfo map;
        if (gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
            frame = m_screen.FillI420(map.data, qsizetype(map.size), passAnyway);
            // A grab that shows the same picture is caught here. The whole frame is compared,
            // not a sample of it: a pen stroke of a few pixels is exactly what a presentation
            // must not lose.
            GstMapInfo heldMap;
            if (held && gst_buffer_map(held, &heldMap, GST_MAP_READ)) {
                if (frame == CScreen::Frame::Written)
                    same = heldMap.size == map.size &&
                           std::memcmp(heldMap.data, map.data, map.size) == 0;
                gst_buffer_unmap(held, &heldMap);
            }
            gst_buffer_unmap(buffer, &map);
        }
        ++m_framesGrabbed;
        bool fresh = frame == CScreen::Frame::Written && !(same && !passAnyway);
        if (frame == CScreen::Frame::Failed) {
            // A screen that cannot be read is never passed over in silence: after a second of
            // it the recording fails (the program stops it and says why).
            const std::int64_t nowMs = std::int64_t(now / GST_MSECOND);
            if (failingSinceMs < 0)
                failingSinceMs = nowMs;
            else if (nowMs - failingSinceMs >= kMaxFailedGrabsMs && !failureReported) {
                failureReported = true;
                ReportFailedGrabs();
            }
            // Meanwhile the time line is kept fed: a writer without pictures holds the sound
            // back until the sound's queue overflows and the microphone is lost. The picture
            // before stands in (black before the first), when it would be passed on anyway.
            if (!held || passAnyway)
                fresh = standIn(buffer, held);
        } else if (frame == CScreen::Frame::Written) {
            // Only a screen read again counts as readable: "unchanged" may be said without
            // reading it.
            failingSinceMs = -1;
        }
        if (!fresh) {
            // Unchanged, or the screen could not be read this time: the held picture stands
            // for this interval too.
            gst_buffer_unref(buffer);
            if (!held) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            m_framesMerged += long(due + 1 - next);
            next = due + 1;
            continue;
        }
        if (held && !passOn(next)) {
            gst_buffer_unref(buffer);
            flowing = false;
            break;
        }
        m_framesLate += long(due - next);
        held = buffer;
        heldFrom = next;
        next = due + 1;
    }
    // The last picture stands until the end. The file keeps when each frame starts, not how
    // long it lasts, so a picture held for longer is followed by a copy in the last interval:
    // the picture's time line then ends where the recording does.
    if (held && flowing && next - heldFrom > 1) {
        GstBuffer* last = nullptr;
        if (gst_buffer_pool_acquire_buffer(pool, &last, nullptr) == GST_FLOW_OK) {
            GstMapInfo lastMap, heldMap;
            bool copied = false;
            if (gst_buffer_map(last, &lastMap, GST_MAP_WRITE)) {
                if (gst_buffer_map(held, &heldMap, GST_MAP_READ)) {
                    std::memcpy(lastMap.data, heldMap.data, std::min(lastMap.size, heldMap.size));
                    gst_buffer_unmap(held, &heldMap);
                    copied = true;
                }
                gst_buffer_unmap(last, &lastMap);
            }
            if (copied && passOn(next - 1)) {
                held = last;
                heldFrom = next - 1;
            } else {
                gst_buffer_unref(last);
            }
        }
    }
    if (held && flowing)
        passOn(next);
    if (held)
        gst_buffer_unref(held);
    m_pictureEndNs = std::int64_t(next * interval);
}

void CRecordingPipeline::ReportFailedGrabs() {
    // Streaming thread: the bus carries it to the user-interface thread's PollMessages.
    GError* error = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ,
                                        "The screen could not be read.");
    gst_element_post_message(m_appsrc,
                             gst_message_new_error(GST_OBJECT(m_appsrc), error,
                                                   "every screen grab failed for a second"));
    g_error_free(error);
}
