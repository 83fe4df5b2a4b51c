#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// What the decoder thread copies at Start: thresholds in milliseconds (already scaled by the
// time mode), the long commands, the overload pairs and speed tracking. Never changed while a
// thread runs.
struct DecoderSettings
{
    qint64 DotTime = 500;
    qint64 DashTime = 1500;
    qint64 RejectTime = 2000;
    qint64 CharGapTime = 2500;
    qint64 WordGapTime = 3500;
    qint64 ExtOnTime = 5000;
    qint64 ExtOffTime = 6000;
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

    // One unit (a dot) at StartWpm: 1200 / WPM ms.
    qint64 unitNs() const { return 1200000000LL / qMax(1, StartWpm); }
};

class ParamTable;

// The decoder settings as the parameter table holds them now (rows 2, 7 to 19, 30, 40 to 52).
// The keyer is on only with mode 1 or 2 and a dash key that is set and differs from the input
// key (row 8); otherwise the keys key as a straight key.
DecoderSettings ReadDecoderSettings(ParamTable &table);
