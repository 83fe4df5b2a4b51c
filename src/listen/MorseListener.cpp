#include "listen/MorseListener.h"

#include "listen/ElementBackEnd.h"
#include "listen/SequenceBackEnd.h"

#include "morse/TimingModel.h"

#include <cmath>

MorseListener::MorseListener(const TMorseCodesArray &dictionary, QByteArray unknownSymbol,
                             double sampleRate, Decisions decisions, Pace pace)
    : m_front(sampleRate)
{
    if (decisions == Decisions::Elements)
        m_back = std::make_unique<ElementBackEnd>(m_front, dictionary, unknownSymbol);
    else
        m_back = std::make_unique<SequenceBackEnd>(m_front, dictionary, unknownSymbol,
                                                   pace == Pace::Live);
}

MorseListener::~MorseListener() = default;

void MorseListener::push(const float *samples, qsizetype count)
{
    if (m_front.push(samples, count))
        m_back->decode(false);
}

void MorseListener::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_front.finish())
        m_back->decode(false);
    if (m_front.pitchFound())
        m_back->decode(true);
}

ListenStatus MorseListener::status() const
{
    const BackEndStatus back = m_back->status();
    ListenStatus s;
    s.seconds = m_front.seconds();
    s.characters = back.characters;
    s.carrierSeconds = back.carrierSeconds;
    if (!m_front.pitchFound())
        return s;
    s.pitch = m_front.pitch();
    if (!back.timingFound)
        return s;
    // A full-scale sine has power 1/2, so a tone of amplitude A is 20 log A below it. White
    // noise of variance s^2 at rate f puts s^2 3000 / (f/2) within 3 kHz; in the baseband,
    // the noise of a sum of n samples has variance 4 s^2 n (baseband rate) / f.
    const double rate = m_front.basebandRate();
    const double amplitude = m_front.levels().amplitude() * back.levelScale;
    const double noise = m_front.levels().noise();
    s.levelDb = amplitude > 0 ? 20 * std::log10(amplitude) : -200;
    s.noiseDb = noise > 0 ? 10 * std::log10(3000 * noise / rate) : -200;
    s.wpm = WpmOfUnit(1000 * back.unit / rate);
    return s;
}
