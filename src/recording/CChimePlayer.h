#pragma once
// The chime through GStreamer: a short soft tone into the first sound output the system
// lists. It plays beside the user-interface thread and is let go once it has ended.
#include "IChime.h"

#include <QTimer>

typedef struct _GstElement GstElement;

class CChimePlayer : public IChime {
public:
    CChimePlayer();
    ~CChimePlayer() override;

    void Play() override;
    // Whether a chime is still playing (tests wait for its end).
    bool IsPlaying() const { return m_pipeline != nullptr; }

private:
    // Reads the pipeline's messages: at its end or on an error it is let go.
    void Poll();
    void Stop();

    GstElement* m_pipeline = nullptr; // owned while playing
    QTimer m_poll;
    int m_pollsLeft = 0;
};
