#pragma once

#include <QByteArray>
#include <QList>

class ParamTable;
class TMorseCodesArray;

// The five lengths of playback, in milliseconds.
struct PlaybackTimes
{
    qint64 dot = 0;
    qint64 dash = 0;
    qint64 elementGap = 0; // silence after every dot and dash (the reject time)
    qint64 charGap = 0;    // silence after each character's code (text only)
    qint64 wordGap = 0;    // silence for each space
};

// One step of playback: a dot tone, a dash tone or a silence of `ms` milliseconds.
struct PlaybackSegment
{
    enum Kind
    {
        Silence,
        Dot,
        Dash
    };
    Kind kind = Silence;
    qint64 ms = 0;

    bool operator==(const PlaybackSegment &) const = default;
};

// The playback times from the parameter table: the decoder's lengths (dot time ≤ 0 counts as
// 500; dot units scaled in 64 bits, so a large product never wraps negative).
PlaybackTimes ReadPlaybackTimes(ParamTable &table);

// The rhythm of one playback, shared by the playback thread and the WAV renderer so both sound
// exactly alike. Morse notation: "." and "-" are elements, a space is a word gap, every other
// byte is skipped. Text: characters are stepped as the conversions step them (a UTF-8 letter
// whole); a space is a word gap; any other character is looked up as a dictionary symbol and
// its code is played element by element, followed by the character gap when the code is not
// empty; a character without an entry is skipped. Negative lengths count as 0.
QList<PlaybackSegment> BuildPlaybackSchedule(const QByteArray &text, bool isMorse,
                                             const PlaybackTimes &times,
                                             const TMorseCodesArray &dictionary);

// The total length in milliseconds; a sum beyond 64 bits gives the largest value.
qint64 ScheduleLength(const QList<PlaybackSegment> &schedule);
