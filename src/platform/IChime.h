#pragma once
// A short sound that tells the user a time is up (the break timer's end). The GStreamer player
// lives in recording/; tests count the requests with a fake.
class IChime {
public:
    virtual ~IChime() = default;
    // Plays the sound once, without waiting for it; with no sound output there is no sound and
    // no message, only a trace line.
    virtual void Play() = 0;
};
