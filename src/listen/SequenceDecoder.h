#pragma once

#include "listen/MorseCodeTree.h"

#include <QtGlobal>
#include <complex>
#include <vector>

// What the decoder knows at one step of its time grid. Steps are a fixed fraction of the
// sender's unit (StepsPerUnit a unit), so a grid that follows the estimated unit makes every
// element the same number of steps long whatever the speed.
struct SequenceStep
{
    std::complex<double> prefix; // running sum of the baseband up to the step
    double position = 0;         // the step's place, in baseband samples
    double amplitude = 0;        // of the tone, per baseband sample
    double noise = 0;            // variance of the sum of n baseband samples of noise, over n
    double charGap = 3;          // the sender's character and word gaps, in units
    double wordGap = 7;
};

// One decoded character: a node of the code tree, and whether a word gap followed it.
struct DecodedCharacter
{
    int node = MorseCodeTree::Root;
    bool endsWord = false;
};

// Decodes Morse as a whole from the baseband of the tone: a Viterbi search over every way to
// cut the time into marks and gaps, scoring each mark by the likelihood that a tone of the
// known amplitude sounded through it (the sum of the baseband over the mark, a matched filter
// of exactly its length, against the noise: the non-coherent detector's log-likelihood
// ratio), each length by how well it fits a dot, dash or gap of the sender, and each code by
// the dictionary (every code equally likely; a code outside it costs more). Decisions fall on
// whole characters and words, not single elements, which is what keeps the decoding right at
// signal-to-noise ratios where single elements are often wrong. Characters are final once
// they lie LagUnits behind the newest step.
class SequenceDecoder
{
public:
    static constexpr int StepsPerUnit = 6;
    static constexpr int LagUnits = 40;

    explicit SequenceDecoder(const MorseCodeTree &tree);

    void step(const SequenceStep &s);
    // Ends the search at the last step: everything left is decided.
    void finish();
    // The characters decided since the last call.
    std::vector<DecodedCharacter> take();

private:
    enum Kind : quint8
    {
        AfterMark, // a mark just ended; node: the code so far
        AfterGap,  // a gap inside a character, or (at the root) after a character gap
        Idle       // after a word gap, for as long as the silence lasts
    };
    struct Hypothesis
    {
        double score;
        qint32 history; // the last character on this path, an index in m_history
        quint16 node;
        Kind kind;
    };
    struct Candidate
    {
        Hypothesis hyp;
        qint32 emitted; // a node to append to the history on survival, or 0
        bool endsWord;
    };
    struct HistoryEntry
    {
        qint32 parent;
        quint16 node;
        bool endsWord;
        qint64 step;
    };

    void propose(Kind kind, int node, double score, qint32 history, int emitted, bool endsWord);
    void updateGapModel(const SequenceStep &s);
    void commit(qint64 upToStep, const Hypothesis *best);
    const Hypothesis *bestOf(const std::vector<Hypothesis> &slot) const;

    const MorseCodeTree &m_tree;
    std::vector<double> m_continue; // log-probability of another element after a node's code
    std::vector<double> m_end;      // log-probability that the character ends there
    std::vector<double> m_branch;   // log-probability of the element that leads to a node

    // Log-likelihoods of lengths in steps, by class.
    std::vector<double> m_dot, m_dash, m_elementGap, m_charGap;
    double m_wordGapScore = 0;
    int m_wordGapSteps = 0;
    double m_modelCharGap = 0, m_modelWordGap = 0;
    int m_longest = 0;

    qint64 m_step = -1;
    std::vector<std::vector<Hypothesis>> m_slots; // ring: the survivors of the last steps
    std::vector<std::complex<double>> m_prefix;   // ring: prefix sums at those steps
    std::vector<double> m_position;
    std::vector<double> m_markScore;

    std::vector<Candidate> m_candidates;
    std::vector<qint32> m_candidateOf; // index in m_candidates by state, valid when stamped
    std::vector<qint64> m_stamp;

    std::vector<HistoryEntry> m_history;
    qint64 m_historyBase = 0; // absolute index of m_history[0]
    qint64 m_committedStep = -1;
    std::vector<DecodedCharacter> m_out;
};
