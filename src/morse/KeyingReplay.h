#pragma once

#include "morse/KeyingEngine.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

class TMorseCodesArray;

// Keying on a simulated clock: the keying engine (protocol and decoder) runs exactly as on the
// window's decoder thread, which visits every deadline the decoder names and wakes at every
// key change. The decoded text grows as the memo would. Times are milliseconds from the start
// of the replay.
class KeyingReplay
{
public:
    // Called for every pass of the decoder with its simulated time (ns on the decoder's clock)
    // and its result, before the steps are carried out.
    using Observer = std::function<void(qint64 nowNs, const KeyingDecoder::Result &pass)>;

    KeyingReplay(const DecoderSettings &settings, const TMorseCodesArray &dictionary);

    // The decoder's clock reading at `ms` into the replay.
    static qint64 clockAt(qint64 ms) { return Origin + ms * 1000000; }

    void setObserver(Observer observer) { m_observer = std::move(observer); }

    // Start at `ms`; the decoder takes its first decisions at once.
    void start(qint64 ms = 0);
    // Visits every deadline up to and including `ms`.
    void runUntil(qint64 ms);
    // Key down and key up at `ms` (after running until then); a keyer gives the element it sent.
    void press(qint64 ms);
    void release(qint64 ms, std::optional<QChar> element = std::nullopt);
    // From the last key change or start: a positive number holds the key down that many ms,
    // a negative one leaves it up that many ms.
    void key(const QList<qint64> &durations);
    // Releases the key if held and leaves it up until the last character and word have ended.
    void finish();

    const QString &text() const { return m_text; }
    // The text the decoded characters are appended to, as a memo holds it before Start.
    void setText(const QString &text) { m_text = text; }
    const QStringList &commands() const { return m_commands; }
    KeyingProtocol &protocol() { return m_engine.protocol(); }
    int passes() const { return m_engine.passes(); }

private:
    static constexpr qint64 Origin = 1000000000000LL; // an arbitrary monotonic origin, in ns

    void take(KeyingEvent::Kind kind, qint64 ms, std::optional<QChar> element = std::nullopt);
    void collect();

    KeyingEngine m_engine;
    Observer m_observer;
    QString m_text;
    QStringList m_commands;
    qint64 m_now = 0;         // ms: the time of the last key change or start
    bool m_wordEnded = false; // finish(): a word-gap step has run
    bool m_charEnded = false; // finish(): a character-gap step has run
};
