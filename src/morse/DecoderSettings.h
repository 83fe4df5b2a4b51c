#pragma once

#include "morse/TimingModel.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// What the decoder thread copies at Start: thresholds in milliseconds (already scaled by the
// time mode: DotTime to ExtOffTime of MorseTimings), the long commands, the overload pairs and
// speed tracking. Never changed while a thread runs.
struct DecoderSettings : MorseTimings
{
    QString ExtOnCommand;
    QString ExtOffCommand;
    qint32 WaitForCompletion = 1;
    qint64 LabelsUpdateTime = 100;
    qint32 TimeMode = 0;
    QString UnknownSymbol = QStringLiteral("*");
    QStringList OverloadList; // code 1, command 1, ... code 5, command 5
    // Speed tracking: the sender's unit is estimated from the keying itself, starting from
    // StartWpm; DotTime, DashTime, CharGapTime and WordGapTime are then not used.
    bool SpeedTracking = false;
    qint32 StartWpm = 15;
    // Iambic keyer (1: mode A, 2: mode B; 0: straight key): the keyer's elements are decoded as
    // they are sent, a silence ends the character at 2 units and the word at 5 units of
    // StartWpm, the decoder takes no decision during an element (the window shows the keyer's
    // own) and the long-ON command does not apply. The keyer overrides speed tracking.
    qint32 KeyerMode = 0;
    // Every mark and gap is kept, for a picture of the fist (a sending exercise asks for it;
    // the main window shows the fist's figures only).
    bool KeepKeyedLengths = false;

    // One unit (a dot) at StartWpm.
    qint64 unitNs() const { return UnitNs(StartWpm); }
};

class ParamTable;

// The decoder settings as the parameter table holds them now (rows 2, 7 to 19, 30, 40 to 52).
// The keyer is on only with mode 1 or 2 and a dash key that is set and differs from the input
// key (row 8); otherwise the keys key as a straight key.
DecoderSettings ReadDecoderSettings(ParamTable &table);
