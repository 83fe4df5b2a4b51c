/*
 * Keeps one MorseListener going at a time: open() drains the old one through close() before
 * replacing it, and pickPitch() reopens at the current rate to get the same hand-over. hear() uses
 * the listener directly, so open() has to come first.
 */
#include "listen/LiveDecoder.h"

LiveDecoder::LiveDecoder(const TMorseCodesArray &dictionary, QByteArray unknownSymbol,
                         MorseListener::Decisions decisions, int waterfallColumns)
    : m_dictionary(dictionary), m_unknown(std::move(unknownSymbol)), m_decisions(decisions),
      m_columns(waterfallColumns)
{
}

QByteArray LiveDecoder::open(double rate)
{
    QByteArray text = close();
    // Compared before m_rate is updated: a new pitch at the same rate keeps the waterfall.
    if (m_columns > 0 && (!m_waterfall || rate != m_rate))
        m_waterfall = std::make_unique<Waterfall>(rate, m_columns);
    m_rate = rate;
    m_listener = std::make_unique<MorseListener>(m_dictionary, m_unknown, rate, m_decisions,
                                                 MorseListener::Pace::Live);
    if (m_pitch > 0)
        m_listener->setPitch(m_pitch);
    return text;
}

QByteArray LiveDecoder::pickPitch(double hz)
{
    m_pitch = hz;
    return m_listener ? open(m_rate) : QByteArray();
}

QByteArray LiveDecoder::hear(const float *samples, qsizetype count)
{
    m_rows.clear();
    if (m_waterfall)
        m_rows = m_waterfall->add(samples, count);
    m_listener->push(samples, count);
    return m_listener->takeText();
}

QByteArray LiveDecoder::finish()
{
    if (!m_listener)
        return {};
    m_listener->finish();
    return m_listener->takeText();
}

QByteArray LiveDecoder::close()
{
    QByteArray text = finish();
    // Counts the listener's whole life, so the space comes even when hear() already took the last
    // text.
    if (status().characters > 0)
        text += ' ';
    return text;
}
