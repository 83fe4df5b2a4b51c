#pragma once

#include <QtGlobal>
#include <vector>

// The taps of a linear-phase low-pass FIR filter with unity gain at 0 Hz: a windowed sinc
// (Kaiser window) that passes up to passEdge and attenuates by attenuationDb from stopEdge
// on; edges in Hz at the given sample rate.
std::vector<float> LowpassTaps(double rate, double passEdge, double stopEdge, double attenuationDb);

// Low-pass filters a stream of samples and keeps every factor-th output, computing only the
// outputs it keeps. Blocks of any size may be fed; the output is the same as for one block.
class Decimator
{
public:
    Decimator(std::vector<float> taps, int factor);
    int factor() const { return m_factor; }
    // Appends the outputs that the new input completes to out.
    void process(const float *in, qsizetype count, std::vector<float> &out);

private:
    std::vector<float> m_taps;
    int m_factor;
    std::vector<float> m_buffer; // the newest taps-1 inputs, then the new block
    qsizetype m_next;            // index in m_buffer of the first input of the next output
};
