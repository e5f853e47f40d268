// A recording profile file as the disk may hold it (written by another copy, cut short, edited):
// whatever it holds, a profile that is taken has a picture a recording can be made of, a sound
// format that can be fed, and encoder settings within what the encoders take.
#include "CRecordingEncoders.h"
#include "CRecordingProfiles.h"
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = WriteFuzzInput(data, size, "wmv.prx");
    if (path.isEmpty())
        return 0;
    const auto profile = CRecordingProfiles::LoadRecordingProfile(path, true);
    if (!profile)
        return 0;
    const RecordingProfile::Picture* picture = profile->picture ? &*profile->picture : nullptr;
    if (!picture || picture->width <= 0 || picture->height <= 0 ||
        picture->frameInterval100ns <= 0 || picture->qualityPreset < 0 ||
        picture->qualityPreset > 2)
        __builtin_trap();
    if (profile->sound && (profile->sound->sampleRate <= 0 || profile->sound->channels <= 0))
        __builtin_trap();
    const QualityRateControl control = CRecordingEncoders::RateControlFor(*picture);
    if (control.x264RateFactor < 0 || control.x264RateFactor > 51 || control.vp8QualityLevel < 0 ||
        control.vp8QualityLevel > 63 || control.capBitrate < 100000 ||
        control.capBitrate > 1000000000)
        __builtin_trap();
    return 0;
}
