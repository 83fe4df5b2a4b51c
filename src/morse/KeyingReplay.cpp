/*
 * Plays key presses at given simulated times through a KeyingEngine and gathers the text and
 * commands that come out. Each call that moves the engine ends in collect(), which empties the
 * engine's display steps into m_text and m_commands. The observer set on the engine notes when
 * character and word gaps are decided, which is how finish() knows when to stop.
 */
#include "morse/KeyingReplay.h"

#include "morse/MorseDictionary.h"

KeyingReplay::KeyingReplay(const DecoderSettings &settings, const TMorseCodesArray &dictionary)
    : m_engine(settings, dictionary)
{
    // The lambda holds this, so the replay must stay at the same address while its engine is in
    // use.
    m_engine.setObserver([this](qint64 now, const KeyingDecoder::Result &pass) {
        for (const DecoderStep &s : pass.steps) {
            m_charEnded = m_charEnded || s.kind == DecoderStep::DecodeCollectedCode;
            m_wordEnded = m_wordEnded || s.kind == DecoderStep::AppendWordSpace;
        }
        if (m_observer)
            m_observer(now, pass);
    });
}

void KeyingReplay::start(qint64 ms)
{
    m_now = ms;
    m_engine.start(clockAt(ms));
    collect();
}

void KeyingReplay::runUntil(qint64 ms)
{
    // m_now is left alone, so key() still continues from the last key change or start.
    m_engine.runUntil(clockAt(ms));
    collect();
}

void KeyingReplay::press(qint64 ms)
{
    take(KeyingEvent::Press, ms);
}

void KeyingReplay::release(qint64 ms, std::optional<QChar> element)
{
    take(KeyingEvent::Release, ms, element);
}

void KeyingReplay::take(KeyingEvent::Kind kind, qint64 ms, std::optional<QChar> element)
{
    m_now = ms;
    KeyingEvent event;
    event.kind = kind;
    event.at = clockAt(ms);
    event.keyer = element.has_value();
    event.element = element.value_or(QChar());
    m_engine.take(event);
    collect();
}

void KeyingReplay::key(const QList<qint64> &durations)
{
    // From 0, the list 100, -100, 300 presses at 0, releases at 100, presses at 200 and releases
    // at 500. A zero neither presses nor moves the time.
    qint64 t = m_now;
    for (const qint64 d : durations) {
        if (d > 0) {
            press(t);
            release(t + d);
        }
        t += d > 0 ? d : -d;
    }
    // Keeps a silence at the end of the list: after 100, -700 the last release left m_now at 100,
    // and this moves it to 800.
    m_now = t;
}

void KeyingReplay::finish()
{
    if (m_engine.state().OnActive)
        release(m_now);
    runUntil(m_now);
    // Cleared only after the due deadlines have run, so gaps decided during earlier keying don't
    // end the loop below too soon.
    m_wordEnded = m_charEnded = false;
    // Each recurring step comes back within its threshold; a cap keeps broken settings finite.
    for (int pass = 0; pass < 1000000 && !(m_wordEnded && m_charEnded); ++pass)
        m_engine.advance(m_engine.deadline());
    collect();
}

void KeyingReplay::collect()
{
    for (const DisplayStep &step : m_engine.takeSteps()) {
        switch (step.kind) {
        case DisplayStep::AppendText:
            m_text += step.text;
            break;
        case DisplayStep::AppendWordSpace:
            // Looks at the text so far, so repeated word gaps add one space, and none at the start
            // of an empty text.
            m_text += KeyingProtocol::WordSpaceAfter(m_text);
            break;
        case DisplayStep::RunCommand:
            m_commands << step.text;
            break;
        default:
            break;
        }
    }
}
