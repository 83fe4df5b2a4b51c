#include "morse/KeyingReplay.h"

#include "morse/MorseDictionary.h"

#include <algorithm>

KeyingReplay::KeyingReplay(const DecoderSettings &settings, const TMorseCodesArray &dictionary)
    : m_dictionary(dictionary), m_settings(settings), m_decoder(m_state, settings)
{
}

void KeyingReplay::start(qint64 ms)
{
    m_now = ms;
    m_protocol.start(clockAt(ms), m_settings);
    advanceAt(clockAt(ms));
}

void KeyingReplay::runUntil(qint64 ms)
{
    while (m_deadline <= clockAt(ms))
        advanceAt(m_deadline);
}

void KeyingReplay::press(qint64 ms)
{
    runUntil(ms);
    m_now = ms;
    if (m_protocol.press(clockAt(ms)))
        advanceAt(clockAt(ms)); // the key change wakes the decoder
}

void KeyingReplay::release(qint64 ms, std::optional<QChar> element)
{
    runUntil(ms);
    m_now = ms;
    if (!m_state.OnActive.load())
        return;
    m_protocol.release(clockAt(ms), element);
    advanceAt(clockAt(ms));
}

void KeyingReplay::key(const QList<qint64> &durations)
{
    qint64 t = m_now;
    for (const qint64 d : durations) {
        if (d > 0) {
            press(t);
            release(t + d);
        }
        t += d > 0 ? d : -d;
    }
    m_now = t;
}

void KeyingReplay::finish()
{
    if (m_state.OnActive.load())
        release(m_now);
    runUntil(m_now);
    m_wordEnded = m_charEnded = false;
    // Each recurring step comes back within its threshold; a cap keeps broken settings finite.
    for (int pass = 0; pass < 1000000 && !(m_wordEnded && m_charEnded); ++pass)
        advanceAt(m_deadline);
}

void KeyingReplay::advanceAt(qint64 now)
{
    ++m_passes;
    const KeyingDecoder::Result r = m_decoder.advance(now);
    if (m_observer)
        m_observer(now, r);
    for (const DecoderStep &s : r.steps)
        apply(s);
    // A decoder that asks to run again at once would spin the thread; here it would hang the
    // replay, so time moves on regardless (an observer sees the deadline it asked for).
    m_deadline = std::max(r.nextDeadline, now + 1);
}

void KeyingReplay::apply(const DecoderStep &step)
{
    switch (step.kind) {
    case DecoderStep::DecodeCollectedCode:
        if (const auto text = m_protocol.decodeCollectedCode(
                m_dictionary, [this](const QString &command) { m_commands << command; }))
            m_text += *text;
        m_charEnded = true;
        break;
    case DecoderStep::AppendWordSpace:
        m_text += KeyingProtocol::WordSpaceAfter(m_text);
        m_wordEnded = true;
        break;
    case DecoderStep::RunExtCommand:
        m_commands << step.text;
        break;
    case DecoderStep::ClearCodeElement:
    case DecoderStep::ShowCodeElement:
    case DecoderStep::ShowHoldTime:
    case DecoderStep::ShowSpeed:
        break;
    }
}
