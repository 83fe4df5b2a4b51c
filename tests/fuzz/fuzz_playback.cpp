// Tone images and playback: an image has the header and the sample count its length gives;
// a schedule has no negative step and a length that never wraps; a rendering of a short one
// has exactly the samples of its length.
#include "FuzzInput.h"
#include "morse/MorseDictionary.h"
#include "platform/KeywrenError.h"
#include "sound/MorseRenderer.h"
#include "sound/PlaybackSchedule.h"
#include "sound/ToneBuilder.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 12)
        return 0;
    quint32 numbers[3];
    std::memcpy(numbers, data, sizeof numbers);
    const QList<QByteArray> parts = fuzzParts(data + 12, size - 12, 4);

    // Short images only: the length is the first number modulo 2 s.
    const qint64 lengthMs = qint32(numbers[0]) % 2000;
    const QByteArray image =
        MakeToneImage(QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]), lengthMs);
    FUZZ_CHECK(image.size() == ToneHeaderSize + ToneSampleCount(lengthMs));
    FUZZ_CHECK(image.startsWith(ToneWavHeader(ToneSampleCount(lengthMs))));

    const qint64 unit = qint64(qint32(numbers[1]));
    const qint64 big = qint64(numbers[2]) << 31; // up to 2^63 - 2^31
    const MorseTimings times{unit, 3 * unit, big, unit * 2, -unit};
    TMorseCodesArray dictionary;
    dictionary.loadFromBytes(parts[2]);
    for (const bool isMorse : {false, true}) {
        const QList<PlaybackSegment> schedule =
            BuildPlaybackSchedule(parts[3], isMorse, times, dictionary);
        for (const PlaybackSegment &s : schedule)
            FUZZ_CHECK(s.ms >= 0);
        const qint64 total = ScheduleLength(schedule);
        FUZZ_CHECK(total >= 0);
        if (total <= 5000) {
            const QByteArray wav = RenderPlaybackWav(schedule, nullptr, nullptr);
            FUZZ_CHECK(wav.size() == ToneHeaderSize + PlaybackSampleIndex(total));
        }
    }
    return 0;
}
