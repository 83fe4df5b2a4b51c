#pragma once

#include "morse/TimingModel.h"

#include <QStringList>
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

class ParamTable;

// Reads rows 10 to 17 of the parameter table and scales them by the time mode.
MorseTimings ReadMorseTimings(ParamTable &table);

// Sets the dot, dash, reject, character gap and word gap rows of `values` (a table's values in
// row order) to standard timing at `wpm`, Farnsworth below `overallWpm`, in milliseconds, and
// the time mode to milliseconds, so playback and rendering sound at that speed.
void SetStandardTimingRows(QStringList &values, int wpm, int overallWpm);
