#pragma once

#include "listen/BasebandHistory.h"

#include <vector>

// A stretch of tone (mark) or of silence (space), in baseband sample positions.
struct KeyingRun
{
    bool mark = false;
    double start = 0;
    double end = 0;
    double length() const { return end - start; }
};

// Cuts the baseband into marks and spaces: the magnitude of a sliding sum over the filter
// length (a matched filter for an element of that length) against thresholds at about half
// the tone's amplitude (with hysteresis, and never so close to the noise that noise alone
// would often cross), and runs shorter than a third of the filter absorbed by their
// neighbours. Times are the centres of the sliding window, so a mark is measured as long as
// it was sent.
class MarkSlicer
{
public:
    explicit MarkSlicer(qint64 start = 0) : m_next(start) {}

    void setFilterLength(int samples);
    int filterLength() const { return m_length; }

    // Looks at the samples it has not seen yet, with the tone's amplitude per sample and the
    // noise (the variance of a sum of n samples, over n); appends each run that ends.
    void process(const BasebandHistory &history, double amplitude, double noise,
                 std::vector<KeyingRun> &runs);
    // Ends the run in progress at the last sample seen.
    void finish(std::vector<KeyingRun> &runs);

private:
    int m_length = 30;
    qint64 m_next;            // the next sample to look at
    bool m_raw = false;       // above the thresholds, with hysteresis
    bool m_state = false;     // the run in progress: a mark?
    double m_runStart = -1;   // its start (-1: nothing seen yet)
    double m_changeStart = 0; // where m_raw last left m_state
    double m_lastTime = 0;
};

// The filter length for the slicer, chosen from a stretch of baseband alone: for lengths from
// shortest to longest, the window magnitudes are split in two by Otsu's threshold. Shorter
// filters let more noise through, longer ones blur a dot into its gaps: the filter that
// matches the elements is the longest one past the best separation that still separates
// about as well (much longer ones blur whole characters into blobs that separate well again,
// and are not considered). 0 when the stretch is too short to tell.
int PlanFilterLength(const BasebandHistory &history, qint64 from, qint64 to, int shortest,
                     int longest);

// The marks and spaces of a stretch of baseband, cut with the levels it shows (LevelTracker)
// and a filter of `length` samples.
std::vector<KeyingRun> SliceStretch(const BasebandHistory &history, double rate, int length);
