/*
 * Copies the parameter table into a plain settings value, then lets a usable keyer setup override
 * speed tracking.
 */
#include "morse/DecoderSettings.h"

#include "settings/MorseTiming.h"
#include "settings/ParamTable.h"

DecoderSettings ReadDecoderSettings(ParamTable &table)
{
    DecoderSettings s;
    for (int row = prmOverloadCode1; row <= prmOverloadCommand5; ++row)
        s.OverloadList << table.GetParamStr(row);
    // Assigns the inherited timing part alone; the members DecoderSettings adds are left as they
    // are.
    static_cast<MorseTimings &>(s) = ReadMorseTimings(table);
    s.ExtOnCommand = table.GetParamStr(prmExtCommandOn);
    s.ExtOffCommand = table.GetParamStr(prmExtCommandOff);
    s.WaitForCompletion = table.GetParamInt(prmWaitForCompletion);
    s.LabelsUpdateTime = table.GetParamInt(prmLabelsUpdateTime);
    s.TimeMode = table.GetParamInt(prmTimeMode);
    s.UnknownSymbol = table.GetParamStr(prmUnknownSymbol);
    s.SpeedTracking = table.GetParamInt(prmSpeedTracking) == 1;
    s.StartWpm = table.GetParamInt(prmKeyerSpeed);
    const qint32 mode = table.GetParamInt(prmKeyerMode);
    // A dash key of nothing but spaces counts as unset.
    if ((mode == 1 || mode == 2) && !table.GetParamStr(prmDashKeyCode).trimmed().isEmpty()) {
        const qint32 dashKey = table.GetParamInt(prmDashKeyCode);
        // With mode 1 and both keys 32, KeyerMode stays 0 and SpeedTracking keeps the value read
        // above.
        if (dashKey != 0 && dashKey != table.GetParamInt(prmInputKeyCode)) {
            s.KeyerMode = mode;
            s.SpeedTracking = false;
        }
    }
    return s;
}
