#pragma once
// The microphone's branch of a recording passes through a CSoundClockFollower on its way to the
// encoder: a pad probe hands each piece of sound (interleaved floats at the microphone's rate,
// pinned by the caps before it) to the follower and passes on what it gives, cut where the
// recording's sound is to end. The probe runs on the sound branch's thread; the figures and
// the cut are atomics the user-interface thread reads and sets.
#include "CSoundClockFollower.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

typedef struct _GstPad GstPad;

class CSoundClockStage {
public:
    // Puts `stage` on the pad's buffers and downstream events; the probe keeps it alive.
    static void Attach(GstPad* pad, const std::shared_ptr<CSoundClockStage>& stage);

    std::unique_ptr<CSoundClockFollower> follower; // made when the sound's format is known
    std::vector<float> out;
    bool first = true;
    // What the follower did last, for the recording's figures (read on other threads).
    std::atomic<long> jumps{0};
    std::atomic<std::int64_t> lagUs{0};
    std::atomic<std::int64_t> ratioPpm{0};
    std::atomic<std::int64_t> endNs{0};
    // Where the sound is to end: what the follower gives past it is left out.
    std::atomic<std::int64_t> cutAtNs{std::numeric_limits<std::int64_t>::max()};
};
