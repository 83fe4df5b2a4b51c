#include "settings/MorseTiming.h"

#include "settings/ParamTable.h"

MorseTimings ReadMorseTimings()
{
    const qint32 mode = GetParamInt(prmTimeMode);
    const qint32 dot = EffectiveDotTime(GetParamInt(prmDotOnTime));
    MorseTimings t;
    t.dot = dot;
    t.dash = ScaleByTimeMode(mode, GetParamInt(prmDashOnTime), dot);
    t.reject = ScaleByTimeMode(mode, GetParamInt(prmRejectOnTime), dot);
    t.charGap = ScaleByTimeMode(mode, GetParamInt(prmCharGapOffTime), dot);
    t.wordGap = ScaleByTimeMode(mode, GetParamInt(prmWordGapOffTime), dot);
    t.extOn = ScaleByTimeMode(mode, GetParamInt(prmExtCommandOnTime), dot);
    t.extOff = ScaleByTimeMode(mode, GetParamInt(prmExtCommandOffTime), dot);
    return t;
}
