#pragma once

#include "morse/DecoderSettings.h"
#include "morse/KeyingState.h"

#include <QList>
#include <QString>
#include <optional>

// A decision of the decoder: what the keying gives at a moment (the keying engine carries it
// out).
struct DecoderStep
{
    enum Kind
    {
        ClearCodeElement,    // empty the element box
        ShowCodeElement,     // show `text` ("." "-" or empty) as the element of the press
        AppendWordSpace,     // end the word: one space unless the memo is empty or ends in one
        DecodeCollectedCode, // end the character: decode the collected code
        ShowHoldTime,        // show `text` as the length of the interval
        RunExtCommand,       // start the program of `text`
        ShowSpeed,           // speed tracking: show the speed and fist figures after a character
    };
    Kind kind = ClearCodeElement;
    QString text;
    qint64 interval = 0; // start stamp of the interval the step belongs to
    qint64 dueAt = 0;    // when the decision fell due (the lateness is the pass time minus this)
};

// The lengths (ns) that decide what a press gives: a dot from `dot`, a dash from `dash`,
// nothing (rejected) from `reject`.
struct PressThresholds
{
    qint64 dot, dash, reject;
};
// The OFF lengths (ns) at which the character and the word end; at least 1 ms.
struct GapThresholds
{
    qint64 charGap, wordGap;
};

// The keying decoder as a pure state machine over the keying state. advance(now) takes
// every decision due at `now` (in the order the rules are tested) and says when the next one
// falls due, so the driving thread sleeps until then or until a key change wakes it.
// Every threshold test passes when the length equals the threshold.
//
// Rules per interval, all on the monotonic clock (nanoseconds):
// - OFF: at its start the element box is cleared; then exactly the first of long OFF (once per
//   interval), word gap, character gap that has grown its threshold beyond its mark runs,
//   pass after pass, until none is due.
// - ON: the long-ON command (once per press) is tested first; otherwise the element due for
//   the length (rejected, dash, dot, tested in that order) is shown when it changes.
// - The hold time is refreshed every LabelsUpdateTime and handed over when its text changes.
// - With speed tracking, the dot, dash, character-gap and word-gap lengths are those the keying
//   protocol publishes in the state, every first character-gap step of an OFF interval is
//   followed by ShowSpeed, and the decoder looks again a millisecond after a character-gap
//   step (the character it ended has moved the thresholds).
// - With the keyer, the character ends at 2 units of silence and the word at 5, each once per
//   OFF interval; an ON interval
//   takes no decision (the keyer gives its element at the release) and runs no long-ON command.
//
// Thread affinity: the thread that owns the keying state (see KeyingState) calls advance();
// the keying protocol changes the state on that same thread between passes.
class KeyingDecoder
{
public:
    KeyingDecoder(KeyingState &state, const DecoderSettings &settings);

    struct Result
    {
        QList<DecoderStep> steps;
        qint64 nextDeadline = 0; // stamp at which advance() must run again
    };
    Result advance(qint64 now);

    const DecoderSettings &settings() const { return m_settings; }

    // The thresholds in force: the fixed ones of the settings, or those tracked in the state.
    static PressThresholds PressThresholdsFor(const DecoderSettings &settings,
                                              const KeyingState &state);
    static GapThresholds GapThresholdsFor(const DecoderSettings &settings,
                                          const KeyingState &state);
    // The element a press of `onLengthNs` gives: "" when rejected, "-", ".", or nothing when
    // it is still shorter than a dot.
    static std::optional<QString> ElementFor(const PressThresholds &thresholds, qint64 onLengthNs);

    static qint64 msToNs(qint64 ms);

private:
    bool offPass(qint64 now, Result &result);
    bool onPass(qint64 now, Result &result);
    qint64 nextDeadline(qint64 now) const;
    // Whether a gap step whose mark is `mark` may run (again) in this OFF interval.
    bool gapArmed(qint64 mark) const;
    static DecoderStep step(DecoderStep::Kind kind, const QString &text, qint64 interval,
                            qint64 dueAt);

    KeyingState &m_state;
    DecoderSettings m_settings;
    // Thresholds in nanoseconds; the recurring ones are at least 1 ms, so a zero or negative
    // threshold makes its step run at most once per millisecond instead of spinning.
    qint64 m_extOn, m_extOff, m_labels;

    qint64 m_last = 0;          // the length computed by the block that ran most recently
    qint64 m_clearedOff = -1;   // OFF interval whose element box has been cleared
    qint64 m_shownOn = -1;      // ON interval of m_shownElement
    QString m_shownElement;     // element last handed over for that ON interval
    qint64 m_holdInterval = -1; // interval of m_holdText
    QString m_holdText;         // hold time last handed over
};
