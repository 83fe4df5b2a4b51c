#pragma once

#include "listen/MorseCodeTree.h"

#include <QtGlobal>
#include <complex>
#include <deque>
#include <limits>
#include <vector>

// What the decoder knows at one step of its time grid. Steps are a fixed fraction of the
// sender's unit (StepsPerUnit a unit), so a grid that follows the estimated unit makes every
// element the same number of steps long whatever the speed.
struct SequenceStep
{
    std::complex<double> prefix; // running sum of the baseband up to the step
    double position = 0;         // the step's place, in baseband samples
    // Running sums up to ReferenceUnits before and after the step: the baseband around a mark
    // gives the phase its tone is likely to have.
    std::complex<double> prefixBefore, prefixAfter;
    double reach = 0;     // ReferenceUnits in baseband samples
    double coherence = 0; // the probability that the tone keeps its phase from one
                          // element to the next
    double turning = 0;   // the probability that the tone turns within a mark (a drift or a
                          // chirp off the frequency), so only its pieces add up
    double amplitude = 0; // of the tone, per baseband sample
    double noise = 0;     // variance of the sum of n baseband samples of noise, over n
    // The prior share of marks at WeakMarkGain of the amplitude: a tone that fades faster
    // than its level is followed (0: every mark at the amplitude).
    double weakMarks = 0;
    double charGap = 3; // the sender's character and word gaps, in units, and how much
    double wordGap = 7; // they spread (in the logarithm; 0: as much as a hand's may)
    double gapSpread = 0;
};

// One decoded character: a node of the code tree, and whether a word gap followed it.
struct DecodedCharacter
{
    int node = MorseCodeTree::Root;
    bool endsWord = false;
};

// A mark as decoded, in baseband sample positions.
struct DecodedMark
{
    double start = 0;
    double end = 0;
    bool dash = false;
    bool endsCharacter = false; // the gap after it ended a character
};

// Decodes Morse as a whole from the baseband of the tone: a Viterbi search over every way to
// cut the time into marks and gaps, scoring each mark by the likelihood that a tone of the
// known amplitude sounded through it (the sum of the baseband over the mark, a matched filter
// of exactly its length, against the noise: the non-coherent detector's log-likelihood
// ratio, sharpened by the phase of the tone around it when the tone keeps its phase), each
// length by how well it fits a dot, dash or gap of the sender, and each code by
// the dictionary (every code equally likely; a code outside it costs more). Decisions fall on
// whole characters and words, not single elements, which is what keeps the decoding right at
// signal-to-noise ratios where single elements are often wrong. A tone that goes on for many
// units is no Morse at all but a carrier: between characters the search may read a stretch of
// tone as one, which gives no text. Characters are final once they lie LagUnits behind the
// newest step.
class SequenceDecoder
{
public:
    static constexpr int StepsPerUnit = 5;
    static constexpr int LagUnits = 40;
    static constexpr double ReferenceUnits = 4;
    // The final marks kept for recentMarks(): as many as its callers ask for at most.
    static constexpr size_t KeptMarks = 64;

    // The log-likelihood ratio of a tone of amplitude a in the sum s of n samples against
    // noise alone (noise: the variance of a sum of n samples over n), given the sum r of the n_r
    // samples around it, which shows the tone's phase when the tone keeps its phase (with
    // probability `coherence`): the mixture of the coherent and the non-coherent detector.
    // With probability `turning` the tone turns within the mark, and the non-coherent detector
    // takes `pieces` (PiecesScore of the mark's pieces) in place of the whole sum's.
    static double MarkScore(std::complex<double> s, double n, std::complex<double> r, double nr,
                            double a, double noise, double coherence, double pieces = 0,
                            double turning = 0);
    // The non-coherent detector's log-likelihood, before the tone's energy is paid for, of a
    // mark cut into pieces whose phases may differ: a tone a little off the frequency (drifting,
    // chirping) turns within a long mark, and its sum as a whole loses what its pieces keep (a
    // dash would score below two dots). `sums`: each piece's sum.
    static double PiecesScore(const std::complex<double> *sums, int count, double a, double noise);
    // The pieces a mark of `length` is cut into: about a unit each.
    static int PieceCount(double length, double unit);

    // Whether stretches of steady tone may be read as a carrier. A search that compares units
    // must not: on a grid finer than the sender's, his dashes would pass for pieces of carrier.
    enum class Carriers
    {
        Read,
        Ignore
    };

    explicit SequenceDecoder(const MorseCodeTree &tree, Carriers carriers = Carriers::Read);

    // Gives each character as soon as every path the search may still continue agrees on it
    // (live listening), not only once it lies LagUnits behind: after its last mark, once no
    // element gap fits any more and every reading ends the character alike. A word space comes
    // then as a character of its own, the root node with endsWord set. The text is the
    // lagging decision's: what all those paths agree on, it gives too (a carrier found later
    // does not take back what was given). It costs a walk over their histories every step.
    void setDecideEarly(bool early) { m_decideEarly = early; }

    void step(const SequenceStep &s);
    // Ends the search at the last step: everything left is decided.
    void finish();
    // The characters decided since the last call.
    std::vector<DecodedCharacter> take();

    // The last `count` marks of the best path so far that end before `before` (final ones
    // and, after them, the ones still open to change), oldest first.
    std::vector<DecodedMark> recentMarks(double before, size_t count) const;
    // Where the last mark of the best path so far ends (-infinity before any).
    double lastMarkEnd() const;
    // The score of the best path so far, ended by a silence (log-likelihood ratio against
    // noise alone, with the log-priors of its lengths and codes).
    double bestScore() const;
    // How long a steady tone sounded where no keying was, over the final part of the path
    // (baseband samples).
    double carrierLength() const { return m_carrierLength; }

private:
    enum Kind : quint8
    {
        AfterMark, // a mark just ended; node: the code so far
        AfterGap,  // a gap inside a character, or (at the root) after a character gap
        Idle,      // after a word gap, for as long as the silence lasts
        Carrier,   // a carrier has sounded up to here (node: the root)
        KindCount
    };
    struct Hypothesis
    {
        double score;
        qint64 history; // its last segment, an index in m_history
        quint16 node;
        Kind kind;
    };
    struct Candidate
    {
        Hypothesis hyp;
        qint64 from; // the step its last segment started at (-1: no new segment)
        int emitted; // a character that its last segment ended, or 0
        bool endsWord;
        bool carrier; // its last segment is a carrier
    };
    struct Segment
    {
        qint64 parent;
        double start, end; // positions
        qint64 step;       // where it ended
        quint16 emitted;   // a character that it ended, or 0
        bool mark;
        bool dash;
        bool endsWord;
        bool carrier;
    };

    void propose(Kind kind, int node, double score, qint64 history, qint64 from, int emitted,
                 bool endsWord, bool carrier = false);
    void updateGapModel(const SequenceStep &s);
    // The carriers that end at this step.
    void proposeCarriers(const SequenceStep &s);
    void commit(qint64 upToStep, const Hypothesis &best);
    void decideAgreed();
    // A character (and a word space after it) decided by commit().
    void decided(quint16 node, bool endsWord);
    const Hypothesis *best() const;
    Hypothesis bestEnded() const;
    const Segment *segment(qint64 index) const;

    bool m_readCarriers;
    std::vector<double> m_continue; // log-probability of another element after a node's code
    std::vector<double> m_end;      // log-probability that the character ends there
    std::vector<double> m_branch;   // log-probability of the element that leads to a node

    // Log-likelihoods of lengths in steps, by class.
    std::vector<double> m_dot, m_dash, m_elementGap, m_charGap;
    double m_wordGapScore = 0;
    int m_wordGapSteps = 0;
    double m_modelCharGap = 0, m_modelWordGap = 0, m_modelGapSpread = 0;
    int m_longest = 0;

    qint64 m_step = -1;
    std::vector<std::vector<Hypothesis>> m_slots; // ring: the survivors of the last steps
    std::vector<std::complex<double>> m_prefix;   // ring: prefix sums at those steps
    std::vector<std::complex<double>> m_before;   // ring: prefix sums a reach before them
    std::vector<double> m_position;
    std::vector<double> m_markScore;
    std::vector<qint64> m_markStamp; // the step each mark score was worked out for
    std::vector<double> m_unitTone;  // ring: the score of the unit before each step as a tone

    std::vector<Candidate> m_candidates;
    std::vector<qint32> m_candidateOf; // index in m_candidates by state, valid when stamped
    std::vector<qint64> m_stamp;

    std::deque<Segment> m_history;
    qint64 m_historyBase = 0; // absolute index of m_history.front()
    qint64 m_committedStep = -1;
    bool m_committedEndedCharacter = false; // the last decision ended a character
    std::deque<DecodedMark> m_committedMarks;
    double m_carrierLength = 0;
    double m_carrierUntil = -std::numeric_limits<double>::infinity(); // where it was counted to
    std::vector<DecodedCharacter> m_out;
    bool m_decideEarly = false;
    // Early: tokens (characters and word spaces) given out, and decided by commit() so far.
    qint64 m_tokensOut = 0;
    qint64 m_tokensDecided = 0;
};
