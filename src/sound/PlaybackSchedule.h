#pragma once

#include "morse/TimingModel.h"

#include <QByteArray>
#include <QList>

class TMorseCodesArray;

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

// The rhythm of one playback, shared by the playback thread and the WAV renderer so both sound
// exactly alike. The lengths are the timings' dot and dash, the reject time as the silence
// after every element, the character gap after each character's code (text only) and the
// word gap for each space. Morse notation: "." and "-" are elements, a space is a word gap, every
// other byte is skipped. Text: characters are stepped as the conversions step them (a UTF-8 letter
// whole); a space is a word gap; any other character is looked up as a dictionary symbol and
// its code is played element by element, followed by the character gap when the code is not
// empty; a character without an entry is skipped. Negative lengths count as 0.
QList<PlaybackSegment> BuildPlaybackSchedule(const QByteArray &text, bool isMorse,
                                             const MorseTimings &times,
                                             const TMorseCodesArray &dictionary);

// The total length in milliseconds; a sum beyond 64 bits gives the largest value.
qint64 ScheduleLength(const QList<PlaybackSegment> &schedule);
