/*
 * Builds a complete WAV file in memory from a playback schedule. The buffer starts as a header
 * followed by silence, and a walk over the segments copies the matching tone over each dot and
 * dash, so silences need no work.
 */
#include "sound/MorseRenderer.h"

#include "platform/KeywrenError.h"
#include "sound/ToneBuilder.h"

#include <cstring>

qint64 PlaybackSampleIndex(qint64 ms)
{
    // The division rounds down: 60 ms ends at sample 661 and 120 ms at 1323, so two 60 ms segments
    // take 661 and 662 samples.
    return ms * ToneSampleRate / 1000;
}

QByteArray RenderPlaybackWav(const QList<PlaybackSegment> &schedule, const ToneImage &dot,
                             const ToneImage &dash)
{
    // Far below where ms × 11025 could overflow 64 bits, and what one 32-bit WAV can hold.
    constexpr qint64 MaxSamples = std::numeric_limits<qint32>::max() - ToneHeaderSize;
    const qint64 totalMs = ScheduleLength(schedule);
    // Checked before the multiplication below; a length that ScheduleLength capped is refused here
    // too.
    if (totalMs > MaxSamples / ToneSampleRate * 1000)
        throw KeywrenError(QStringLiteral("The rendered sound would be too long"));
    const qint64 total = PlaybackSampleIndex(totalMs);

    QByteArray wav = ToneWavHeader(static_cast<qint32>(total));
    wav.resize(ToneHeaderSize + total, char(ToneCentre));
    char *samples = wav.data() + ToneHeaderSize;
    qint64 elapsedMs = 0;
    for (const PlaybackSegment &s : schedule) {
        const qint64 begin = PlaybackSampleIndex(elapsedMs);
        elapsedMs += s.ms;
        const qint64 end = PlaybackSampleIndex(elapsedMs);
        const ToneImage &image = s.kind == PlaybackSegment::Dot    ? dot
                                 : s.kind == PlaybackSegment::Dash ? dash
                                                                   : ToneImage();
        if (!image)
            continue;
        // An image shorter than its header counts as having no samples.
        const qint64 available = qMax<qint64>(0, image->size() - ToneHeaderSize);
        const qint64 count = qMin(end - begin, available);
        std::memcpy(samples + begin, image->constData() + ToneHeaderSize, size_t(count));
    }
    return wav;
}
