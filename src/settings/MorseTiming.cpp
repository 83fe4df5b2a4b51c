#include "settings/MorseTiming.h"

#include "settings/ParamTable.h"

MorseTimings ReadMorseTimings(ParamTable &table)
{
    const qint32 mode = table.GetParamInt(prmTimeMode);
    const qint32 dot = EffectiveDotTime(table.GetParamInt(prmDotOnTime));
    MorseTimings t;
    t.DotTime = dot;
    t.DashTime = ScaleByTimeMode(mode, table.GetParamInt(prmDashOnTime), dot);
    t.RejectTime = ScaleByTimeMode(mode, table.GetParamInt(prmRejectOnTime), dot);
    t.CharGapTime = ScaleByTimeMode(mode, table.GetParamInt(prmCharGapOffTime), dot);
    t.WordGapTime = ScaleByTimeMode(mode, table.GetParamInt(prmWordGapOffTime), dot);
    t.ExtOnTime = ScaleByTimeMode(mode, table.GetParamInt(prmExtCommandOnTime), dot);
    t.ExtOffTime = ScaleByTimeMode(mode, table.GetParamInt(prmExtCommandOffTime), dot);
    return t;
}
