#pragma once
// The drawing choices kept between runs, beside the shortcuts in the settings file: group
// "Drawing", value "LaserFadeMs" (how long the laser's ink takes to fade, in milliseconds).
class QSettings;

class CDrawingSettings {
public:
    static constexpr int kLaserFadeMs = 1500;
    static constexpr int kLaserFadeMinMs = 500;
    static constexpr int kLaserFadeMaxMs = 5000;

    // The stored value replaces `laserFadeMs`; a missing one or one that is not a whole number
    // leaves it, one out of range is brought into range.
    static void Load(int& laserFadeMs, QSettings& settings);
    // Written, not yet synced: the caller syncs once with the shortcuts.
    static void Save(int laserFadeMs, QSettings& settings);
    static int Bounded(int laserFadeMs);
};
