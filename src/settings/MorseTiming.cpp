/*
 * Converts between rows of the parameter table and Morse lengths: one function reads and scales
 * the rows, the other writes standard lengths into them.
 */
#include "settings/MorseTiming.h"

#include "settings/ParamIds.h"
#include "settings/ParamTable.h"

#include <QStringList>

MorseTimings ReadMorseTimings(ParamTable &table)
{
    const qint32 mode = table.GetParamInt(prmTimeMode);
    // The dot is the unit and is not scaled itself. With a dot of 100 and a dash row of 3, mode 0
    // gives a dash of 300, any other mode 3.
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

void SetStandardTimingRows(QStringList &values, int wpm, int overallWpm)
{
    const MorseTimings t = StandardTimings(wpm, overallWpm);
    values[prmTimeMode] = QStringLiteral("1");
    // Must follow the order of the rows from prmDotOnTime to prmWordGapOffTime, since the loop
    // pairs them by position; the list must already hold those rows.
    const qint64 lengths[] = {t.DotTime, t.DashTime, t.RejectTime, t.CharGapTime, t.WordGapTime};
    for (int row = prmDotOnTime; row <= prmWordGapOffTime; ++row)
        values[row] = QString::number(lengths[row - prmDotOnTime]);
}
