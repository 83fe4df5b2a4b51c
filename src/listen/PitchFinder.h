#pragma once

#include "listen/Fft.h"

#include <QtGlobal>
#include <optional>
#include <vector>

// Finds the pitch of a Morse tone in noise: averages power spectra (Hann window, frames of
// about 0.7 s overlapping by half, bins of at most 1.5 Hz) over all the samples it is given,
// then takes the strongest line between the lowest and highest pitch, placed between bins
// by a parabola through the logarithms of the three highest bins. Keyed for less than half of
// the time, a tone still puts a line of its full frequency above noise that is spread evenly.
class PitchFinder
{
public:
    static constexpr double LowestPitch = 300;
    static constexpr double HighestPitch = 1500;

    explicit PitchFinder(double sampleRate);
    void add(const float *samples, qsizetype count);
    // The sound has ended: the samples short of a frame are one, filled up with silence.
    void finish();
    // Forgets every spectrum seen.
    void reset();

    // Seconds of sound in the averaged spectra.
    double secondsSeen() const;
    // The pitch in Hz, when a line stands clearly above the median of the band (a line of
    // noise alone reaches about twice the median after a few frames; a tone at 3 kHz SNR of
    // -13 dB, ten times). From fewer frames, noise alone scatters more: a line must stand
    // far higher.
    std::optional<double> pitch() const;

private:
    double m_rate;
    RealFft m_fft;
    std::vector<float> m_window;
    std::vector<float> m_pending;
    std::vector<double> m_power;
    int m_frames = 0;
};
