#pragma once

#include "morse/CharacterFit.h"
#include "morse/DecoderSettings.h"
#include "morse/FistStatistics.h"
#include "morse/KeyedLength.h"
#include "morse/KeyingState.h"
#include "morse/SpeedTracker.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class TMorseCodesArray;

// The keying protocol: Start, key down, key up and Stop as they change the keying state, the
// code collected for the current character, and what the character gap makes of it. The
// window's keying engine, keywren-cli decode-timings and the tests all key through it, so each
// runs the decoder exactly as the others do.
//
// With speed tracking on, the protocol keeps the lengths of the current character's marks
// and gaps, decides whole characters at the character gap (see ChooseCodes), teaches the
// tracker and publishes its thresholds in the state for the decoder. A press shorter
// than the tracked dot is a contact bounce: it is ignored, and the silence around it goes on.
// A silence that short inside a mark is a bounce too: the mark goes on.
//
// Thread affinity: every method runs on the thread that owns the keying state (the decoder
// thread in the window), between the decoder's passes.
class KeyingProtocol
{
public:
    explicit KeyingProtocol(KeyingState &state);

    // Start: an OFF interval begins with fresh stamps and marks; `settings` hold until the next
    // Start. The code collected before stays (a Stop leaves it shown).
    void start(qint64 now, const DecoderSettings &settings);
    // Stop: neither ON nor OFF any more.
    void stop();
    // Key down: from OFF to ON; false (nothing changes) unless OFF.
    bool press(qint64 now);
    // Key up: from ON to OFF, adding the element the press gives to the collected code; returns
    // that element ("." or "-"), or "" when the press gave none (too short, rejected). A keyer,
    // which knows what it sent, passes `element` and it is added as it is.
    QString release(qint64 now, std::optional<QChar> element = std::nullopt);

    // The press that began at `pressStart` is still held.
    bool isCurrentPress(qint64 pressStart) const;
    // True while the key is up in the silence that began at `offStart`.
    bool isCurrentGap(qint64 offStart) const;
    // True when the silence that began at `offStart` is current or lasted until `until` at
    // least: a gap decided for it at `until` stands. A keyer reports an element after it has
    // started, so a gap the decoder saw grow meanwhile may in truth have ended before it was due.
    bool silenceReached(qint64 offStart, qint64 until) const;

    const QString &collectedCode() const { return m_collected; }
    // How many presses in a row, up to the last release, were too short for a dot (fixed
    // thresholds only: while tracking, such a press is a bounce that the tracker expects).
    int shortPressesInARow() const { return m_shortPresses; }
    // Replaces the collected code (the window's code box was emptied or rewritten); the lengths
    // of its marks are then unknown, so it is decoded as it stands.
    void setCollectedCode(const QString &code);

    // The character gap: decides the collected code (as it stands, or as a whole character
    // while tracking) and empties it. Codes of overload pairs run their commands through
    // `runCommand` (a command that throws leaves the code collected) and print nothing; other
    // codes give their dictionary symbol or the unknown symbol. Returns the text to append,
    // or nothing when there was no code or only commands ran.
    std::optional<QString>
    decodeCollectedCode(const TMorseCodesArray &dictionary,
                        const std::function<void(const QString &)> &runCommand);

    // The word gap's text for a decoded text that ends in `textEnd` (its last character, or
    // empty for an empty text): one space, unless the text is empty or already ends in one.
    static QString WordSpaceAfter(QStringView textEnd);

    const DecoderSettings &settings() const { return m_settings; }
    // The tracker while speed tracking is on, or null.
    const SpeedTracker *tracker() const { return m_tracker ? &*m_tracker : nullptr; }
    // "18 WPM" while tracking; empty otherwise.
    QString speedText() const;
    // The sender's fist since Start.
    FistStatistics::Figures fistFigures() const { return m_fist.figures(); }
    // With KeepKeyedLengths set: every mark and gap since Start, in keying order, as each
    // character and the spacing before it were decided (the newest KeptKeyedLengths of them),
    // with the tracked unit, or without tracking the unit of the set speed (the keyer's).
    const QList<KeyedLength> &keyedLengths() const { return m_keyed; }
    static constexpr qsizetype KeptKeyedLengths = 100000;

private:
    struct Mark
    {
        qint64 pressStart;
        qint64 length;
        qint64 gapBefore; // -1: none known
        bool known;       // given by a keyer
    };
    void clearMarks(); // the four marks of the state: no step has run yet
    void noteSpacing(qint64 gap);
    void learn(const QStringList &codes);
    void publish();
    void keep(bool mark, double ms);
    // The lengths (ms) of the current character's marks and of the gaps between them.
    void lengths(QList<double> &marks, QList<double> &gaps) const;
    double unitMs() const;
    // The codes a character may be: the dictionary's and the overload pairs'.
    const CodeSet &knownCodes(const TMorseCodesArray &dictionary);

    KeyingState &m_state;
    DecoderSettings m_settings;
    std::optional<SpeedTracker> m_tracker;
    FistStatistics m_fist;
    QList<KeyedLength> m_keyed;
    QString m_collected;
    QList<Mark> m_marks;                 // the marks of m_collected, while they match it
    CodeSet m_known;                     // knownCodes(), for the dictionary of that stamp
    std::optional<quint64> m_knownStamp; // none: not worked out since Start
    bool m_released = false;             // a release has happened since Start
    bool m_lastWasMark = false;          // the last release added a mark
    int m_shortPresses = 0;              // presses in a row too short for a dot
    qint64 m_pressOffStart = 0;          // the OFF interval the press in progress interrupted
    qint64 m_gapBefore = -1;             // the silence before the press in progress
    struct Silence
    {
        qint64 start, end;
    };
    QList<Silence> m_endedSilences; // the last few, oldest first
};
