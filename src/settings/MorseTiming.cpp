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
