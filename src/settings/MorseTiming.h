#pragma once

#include <QtGlobal>

// The dot time used for every calculation: a dot time of 0 or less would divide by zero in
// the hold-time display and make every scaled threshold pass at once, so it counts as the
// default of 500 ms for the decoder, the tone images and playback alike.
inline constexpr qint32 DefaultDotTime = 500;
inline qint32 EffectiveDotTime(qint32 dotTime)
{
    return dotTime > 0 ? dotTime : DefaultDotTime;
}

// A length given in the table's unit: dots (time mode 0) or milliseconds (any other mode).
// Computed in 64 bits, so a large product never wraps to a negative time.
inline qint64 ScaleByTimeMode(qint32 timeMode, qint32 value, qint32 dotTime)
{
    return timeMode == 0 ? qint64(value) * EffectiveDotTime(dotTime) : qint64(value);
}

// The thresholds and lengths of keying and playback, in milliseconds.
struct MorseTimings
{
    qint64 dot = 0;
    qint64 dash = 0;
    qint64 reject = 0;
    qint64 charGap = 0;
    qint64 wordGap = 0;
    qint64 extOn = 0;
    qint64 extOff = 0;
};

// Standard timing at `wpm` words per minute (one unit is 1200 / wpm ms): a dot of 1 unit, a
// dash of 3, 1 unit after each element, 3 between characters and 7 between words, as rows 11
// to 15 give it to playback in milliseconds (row 13, the element gap, 1 unit; row 14 the
// character gap beyond the element gap; row 15 the word gap beyond both). With an overall
// speed below `wpm` (Farnsworth), the characters keep their speed and the gaps between
// characters and words stretch so that "PARIS " takes as long as at the overall speed.
// Lengths are rounded to whole milliseconds.
MorseTimings StandardTimings(int wpm, int overallWpm);

class ParamTable;

// Reads rows 10 to 17 of the parameter table and scales them by the time mode.
MorseTimings ReadMorseTimings(ParamTable &table);
