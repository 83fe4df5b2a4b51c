#pragma once

#include "sound/PlaybackSchedule.h"
#include "sound/ToneImage.h"

#include <QByteArray>

// Renders a playback schedule to one WAV file in the tone images' format (11025 Hz, 8-bit
// mono, the same 46-byte header). Each tone is the start of its image, cut to the tone's
// length (padded with the centre value if the image is shorter); silences hold the centre
// value 127, the line the sine is drawn around, so no step sounds at the tone edges.
// Segment edges fall on sample ⌊elapsed ms × 11025 ÷ 1000⌋, so rounding never adds up over
// a long text. Throws KeywrenError when the result would not fit one WAV file.
QByteArray RenderPlaybackWav(const QList<PlaybackSegment> &schedule, const ToneImage &dot,
                             const ToneImage &dash);

// The sample index at which a playback `ms` milliseconds long ends.
qint64 PlaybackSampleIndex(qint64 ms);
