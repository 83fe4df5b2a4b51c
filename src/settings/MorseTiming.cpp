#include "settings/MorseTiming.h"

#include "settings/ParamTable.h"

MorseTimings ReadMorseTimings(ParamTable &table)
{
    const qint32 mode = table.GetParamInt(prmTimeMode);
    const qint32 dot = EffectiveDotTime(table.GetParamInt(prmDotOnTime));
    MorseTimings t;
    t.dot = dot;
    t.dash = ScaleByTimeMode(mode, table.GetParamInt(prmDashOnTime), dot);
    t.reject = ScaleByTimeMode(mode, table.GetParamInt(prmRejectOnTime), dot);
    t.charGap = ScaleByTimeMode(mode, table.GetParamInt(prmCharGapOffTime), dot);
    t.wordGap = ScaleByTimeMode(mode, table.GetParamInt(prmWordGapOffTime), dot);
    t.extOn = ScaleByTimeMode(mode, table.GetParamInt(prmExtCommandOnTime), dot);
    t.extOff = ScaleByTimeMode(mode, table.GetParamInt(prmExtCommandOffTime), dot);
    return t;
}

MorseTimings StandardTimings(int wpm, int overallWpm)
{
    const double unit = 1200.0 / wpm;
    // The Farnsworth delay: the time "PARIS " gains at the overall speed, spread over its 19
    // units of character and word spacing (3 + 3 + 3 + 3 between characters, 7 after).
    const double added = overallWpm < wpm
                             ? (60000.0 * wpm - 37200.0 * overallWpm) / (double(overallWpm) * wpm)
                             : 19 * unit;
    const double charGap = 3 * added / 19;
    const double wordGap = 7 * added / 19;
    MorseTimings t;
    t.dot = qRound64(unit);
    t.dash = qRound64(3 * unit);
    t.reject = qRound64(unit);
    t.charGap = qRound64(charGap - unit);
    t.wordGap = qRound64(wordGap - charGap);
    return t;
}
