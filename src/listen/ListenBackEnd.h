#pragma once

#include "morse/TimingModel.h"

#include <QByteArray>

// What a back end knows of the sender.
struct BackEndStatus
{
    bool timingFound = false;
    double unit = 0;           // the sender's unit, in baseband samples (0 before it is known)
    double levelScale = 1;     // what the front end's tone amplitudes are to be multiplied by
    qint64 characters = 0;     // decoded so far
    double carrierSeconds = 0; // of steady tone without keying (a carrier is not Morse)
    double averageWpm = 0;     // the speed averaged over the time decoded (0 before any)
};

// The sender's speed averaged over the time decoded.
class SpeedAverage
{
public:
    // Counts a unit of `unit` baseband samples at `rate` samples a second.
    void add(double unit, double rate)
    {
        m_sum += WpmOfUnit(1000 * unit / rate);
        ++m_count;
    }
    double wpm() const { return m_count > 0 ? m_sum / double(m_count) : 0; }

private:
    double m_sum = 0;
    qint64 m_count = 0;
};

// A decoder behind the listening chain's front end (given when it is made): it reads the front
// end's baseband and levels, and turns them into text. It lets go of the baseband it will not
// look at again (ListenFrontEnd::forget), and may place the pitch again (ListenFrontEnd::retune).
class ListenBackEnd
{
public:
    virtual ~ListenBackEnd() = default;
    // New baseband has come; with `last`, the sound has ended and everything left is decided.
    virtual void decode(bool last) = 0;
    // The text decided since the last call; words are separated by one space, and there is
    // none before the first word or after the last.
    virtual QByteArray takeText() = 0;
    virtual BackEndStatus status() const = 0;
};
