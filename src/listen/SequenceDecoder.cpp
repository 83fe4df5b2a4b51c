#include "listen/SequenceDecoder.h"

#include "listen/Bessel.h"
#include "listen/ListenTuning.h"
#include "morse/TimingModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr double Impossible = -std::numeric_limits<double>::infinity();
using T = ListenTuning;
constexpr int R = SequenceDecoder::StepsPerUnit;
const double OffTree = std::log(T::OffTreePrior);
const double LogCharGapShare = std::log(CharGapShare);
const double LogWordGapShare = std::log(WordGapShare);
// The longest mark looked for, in steps.
constexpr int LongestMark = int(T::LongestMarkUnits * R);
// The most pieces of about a unit a mark is scored in.
constexpr int MaxPieces = (LongestMark + R / 2) / R;
// The ring of past steps: long enough for the longest character gap the model allows.
constexpr int Ring = 64 * R;
static_assert(Ring > T::MaxGapUnits * R);

// Log-likelihood of a length of d steps for a class of nominal length `nominal` steps whose
// lengths spread by `spread` (the timing model's length likelihood).
double logLikelihood(double d, double nominal, double spread)
{
    return -LogLengthCost(d, nominal, spread);
}

// The same for every length of a table within [low, high] times the nominal.
void fillLengths(std::vector<double> &table, double nominal, double spread, double low, double high)
{
    std::fill(table.begin(), table.end(), Impossible);
    const int first = std::max(1, int(std::ceil(low * nominal)));
    const int last = std::min(int(table.size()) - 1, int(std::floor(high * nominal)));
    for (int d = first; d <= last; ++d)
        table[size_t(d)] = logLikelihood(d, nominal, spread);
}

double logOf(double p)
{
    return p > 0 ? std::log(p) : OffTree;
}

} // namespace

SequenceDecoder::SequenceDecoder(const MorseCodeTree &tree, Carriers carriers)
    : m_readCarriers(carriers == Carriers::Read), m_continue(MorseCodeTree::NodeCount),
      m_end(MorseCodeTree::NodeCount), m_branch(MorseCodeTree::NodeCount), m_dot(Ring),
      m_dash(Ring), m_elementGap(Ring), m_charGap(Ring), m_slots(Ring), m_prefix(Ring),
      m_before(Ring), m_position(Ring), m_markScore(Ring), m_markStamp(Ring, -1), m_unitTone(Ring),
      m_candidateOf(KindCount * MorseCodeTree::NodeCount),
      m_stamp(KindCount * MorseCodeTree::NodeCount, -1)
{
    for (int n = MorseCodeTree::Root; n < MorseCodeTree::NodeCount; ++n) {
        const int below = tree.codesBelow(n);
        const int here = tree.isCode(n) ? 1 : 0;
        const bool deepest = MorseCodeTree::length(n) >= MorseCodeTree::MaxLength;
        if (below == 0) {
            // Outside the dictionary: the penalty was paid on the way out.
            m_end[size_t(n)] = std::log(0.5);
            m_continue[size_t(n)] = deepest ? Impossible : std::log(0.5);
        } else {
            m_end[size_t(n)] = logOf(double(here) / below);
            m_continue[size_t(n)] = deepest ? Impossible : logOf(double(below - here) / below);
        }
        if (n > MorseCodeTree::Root) {
            const int parent = n / 2;
            const int parentBelow = tree.codesBelow(parent);
            const int parentHere = tree.isCode(parent) ? 1 : 0;
            if (parentBelow == 0)
                m_branch[size_t(n)] = std::log(0.5);
            else
                m_branch[size_t(n)] = parentBelow > parentHere
                                          ? logOf(double(below) / (parentBelow - parentHere))
                                          : OffTree;
        }
    }
    fillLengths(m_dot, R, T::Spread, T::DotWindow.low, T::DotWindow.high);
    fillLengths(m_dash, 3 * R, T::Spread, T::DashWindowLow, double(LongestMark) / (3 * R));
    fillLengths(m_elementGap, R, T::Spread, T::ElementGapWindow.low, T::ElementGapWindow.high);
}

double SequenceDecoder::PiecesScore(const std::complex<double> *sums, int count, double a,
                                    double noise)
{
    const double c = std::max(noise, 1e-30);
    double score = 0;
    for (int i = 0; i < count; ++i)
        score += LogBesselI0(2 * a * std::abs(sums[i]) / c);
    return score;
}

int SequenceDecoder::PieceCount(double length, double unit)
{
    return std::clamp(int(std::lround(length / std::max(unit, 1e-9))), 1, MaxPieces);
}

double SequenceDecoder::MarkScore(std::complex<double> s, double n, std::complex<double> r,
                                  double nr, double a, double noise, double coherence,
                                  double pieces, double turning)
{
    const double c = std::max(noise, 1e-30);
    const std::complex<double> z = 2 * a * s / c;
    const double penalty = a * a * n / c;
    const double whole = LogBesselI0(std::abs(z));
    // log((1 - turning) e^whole + turning e^pieces)
    const double incoherent =
        turning <= 0 ? whole
        : whole >= pieces
            ? whole + std::log1p(turning * std::expm1(std::max(pieces - whole, -50.0)))
            : pieces + std::log1p((1 - turning) * std::expm1(std::max(whole - pieces, -50.0)));
    const double rr = std::norm(r);
    // The phase can add a few nats at most: a mark far below noise alone stays out of reach.
    if (coherence <= 0.001 || rr <= 0 || nr <= n || incoherent - penalty < -12)
        return incoherent - penalty;
    // The phase of the tone around the mark, known the better the stronger it is: a von Mises
    // distribution of concentration kappa (twice the power of r over that of its noise).
    const double kappa = std::min(2 * rr / (c * (nr - n)), 1e4);
    const double coherent =
        LogBesselI0(std::sqrt(std::norm(z + kappa * r / std::sqrt(rr)))) - LogBesselI0(kappa);
    // log(p e^coherent + (1 - p) e^incoherent), without underflowing exponentials (which are
    // slow as well as useless).
    const double apart = coherent - incoherent;
    double score;
    if (apart > 30 || coherence >= 0.999)
        score = coherent + std::log(coherence);
    else if (apart < -30)
        score = incoherent + std::log1p(-coherence);
    else
        score = incoherent + std::log1p(coherence * std::expm1(apart));
    return score - penalty;
}

void SequenceDecoder::updateGapModel(const SequenceStep &s)
{
    const double charGap = std::clamp(s.charGap, T::LeastCharGap, double(T::MaxGapUnits) / 3);
    const double wordGap = std::clamp(s.wordGap, charGap * T::LeastWordToCharGap,
                                      double(T::MaxGapUnits) / T::CharGapWindowHigh);
    const double spread = s.gapSpread > 0 ? s.gapSpread : T::GapSpread;
    if (std::abs(charGap - m_modelCharGap) < T::GapModelTolerance * charGap &&
        std::abs(wordGap - m_modelWordGap) < T::GapModelTolerance * wordGap &&
        std::abs(spread - m_modelGapSpread) < T::GapModelTolerance * spread)
        return;
    m_modelCharGap = charGap;
    m_modelWordGap = wordGap;
    m_modelGapSpread = spread;
    // A gap becomes a word gap where that is the likelier of the two (the character gap
    // weighed by its greater share); what silence follows is free, so pauses of any length are
    // word gaps too.
    const double boundary =
        LogLengthBoundary(charGap * R, CharGapShare, wordGap * R, WordGapShare, spread);
    fillLengths(m_charGap, charGap * R, spread, T::CharGapWindowLowUnits / charGap,
                T::CharGapWindowHigh * boundary / (charGap * R));
    m_wordGapSteps = std::max(int(charGap * R), int(std::ceil(boundary)));
    m_wordGapScore = logLikelihood(m_wordGapSteps, wordGap * R, spread);
    m_longest = std::min(
        Ring - 1,
        std::max({LongestMark, int(std::floor(T::CharGapWindowHigh * boundary)), m_wordGapSteps}));
}

void SequenceDecoder::propose(Kind kind, int node, double score, qint64 history, qint64 from,
                              int emitted, bool endsWord, bool carrier)
{
    const size_t state = size_t(kind) * MorseCodeTree::NodeCount + size_t(node);
    const Candidate candidate{
        {score, history, quint16(node), kind}, from, emitted, endsWord, carrier};
    if (m_stamp[state] == m_step) {
        Candidate &c = m_candidates[size_t(m_candidateOf[state])];
        if (score > c.hyp.score)
            c = candidate;
        return;
    }
    m_stamp[state] = m_step;
    m_candidateOf[state] = qint32(m_candidates.size());
    m_candidates.push_back(candidate);
}

void SequenceDecoder::step(const SequenceStep &s)
{
    const qint64 k = ++m_step;
    const size_t here = size_t(k % Ring);
    m_prefix[here] = s.prefix;
    m_before[here] = s.prefixBefore;
    m_position[here] = s.position;
    updateGapModel(s);
    m_candidates.clear();

    if (k == 0) {
        propose(Idle, MorseCodeTree::Root, 0, -1, -1, 0, false);
    } else {
        // Scores of a mark that ends here, by its length; worked out for the lengths that some
        // hypothesis can end a mark with.
        const int longestMark = int(std::min<qint64>(k, LongestMark));
        auto markScore = [&](int d) {
            double &score = m_markScore[size_t(d)];
            if (m_markStamp[size_t(d)] != k) {
                m_markStamp[size_t(d)] = k;
                const size_t from = size_t((k - d) % Ring);
                const double n = s.position - m_position[from];
                const std::complex<double> sum = s.prefix - m_prefix[from];
                // The pieces, as even as the steps allow.
                const int count = PieceCount(d, R);
                std::array<std::complex<double>, MaxPieces> sums;
                for (int i = 0; count > 1 && i < count; ++i)
                    sums[size_t(i)] = m_prefix[size_t((k - d + d * (i + 1) / count) % Ring)] -
                                      m_prefix[size_t((k - d + d * i / count) % Ring)];
                auto at = [&](double a) {
                    return MarkScore(sum, n, s.prefixAfter - m_before[from] - sum, n + 2 * s.reach,
                                     a, s.noise, s.coherence,
                                     count > 1 ? PiecesScore(sums.data(), count, a, s.noise) : 0,
                                     count > 1 ? s.turning : 0);
                };
                score = at(s.amplitude);
                // A fading tone: the mark may lie well under the level (a trough the level
                // does not follow closely enough).
                if (s.weakMarks > 0) {
                    const double strong = score + std::log1p(-s.weakMarks);
                    const double weak = at(T::WeakMarkGain * s.amplitude) + std::log(s.weakMarks);
                    const double high = std::max(strong, weak);
                    score = high + std::log(std::exp(strong - high) + std::exp(weak - high));
                }
            }
            return score;
        };
        if (m_readCarriers)
            proposeCarriers(s);
        const int longest = int(std::min<qint64>(k, m_longest));
        for (int d = 1; d <= longest; ++d) {
            const std::vector<Hypothesis> &from = m_slots[size_t((k - d) % Ring)];
            const bool markFits = d <= longestMark &&
                                  (m_dot[size_t(d)] > Impossible || m_dash[size_t(d)] > Impossible);
            for (const Hypothesis &h : from) {
                if (h.kind == Carrier)
                    continue;
                if (h.kind == AfterMark) {
                    if (m_elementGap[size_t(d)] > Impossible)
                        propose(AfterGap, h.node,
                                h.score + m_continue[h.node] + m_elementGap[size_t(d)], h.history,
                                k - d, 0, false);
                    if (m_charGap[size_t(d)] > Impossible)
                        propose(AfterGap, MorseCodeTree::Root,
                                h.score + m_end[h.node] + LogCharGapShare + m_charGap[size_t(d)],
                                h.history, k - d, h.node, false);
                    if (d == m_wordGapSteps)
                        propose(Idle, MorseCodeTree::Root,
                                h.score + m_end[h.node] + LogWordGapShare + m_wordGapScore,
                                h.history, k - d, h.node, true);
                    continue;
                }
                if (!markFits || m_continue[h.node] == Impossible)
                    continue;
                const double base = h.score + markScore(d);
                for (bool dash : {false, true}) {
                    const double length = (dash ? m_dash : m_dot)[size_t(d)];
                    if (length == Impossible)
                        continue;
                    const int child = MorseCodeTree::child(h.node, dash);
                    propose(AfterMark, child, base + length + m_branch[size_t(child)], h.history,
                            k - d, 0, false);
                }
            }
        }
        // Silence after a word gap or a carrier goes on at no cost, for as long as it lasts.
        for (const Hypothesis &h : m_slots[size_t((k - 1) % Ring)])
            if (h.kind == Idle || h.kind == Carrier)
                propose(Idle, MorseCodeTree::Root, h.score, h.history, -1, 0, false);
    }

    // Keep the best; give each survivor that ended a segment its history entry.
    std::vector<Hypothesis> &slot = m_slots[here];
    slot.clear();
    if (m_candidates.size() > T::Beam) {
        std::nth_element(
            m_candidates.begin(), m_candidates.begin() + T::Beam - 1, m_candidates.end(),
            [](const Candidate &x, const Candidate &y) { return x.hyp.score > y.hyp.score; });
        m_candidates.resize(T::Beam);
    }
    double top = Impossible;
    for (const Candidate &c : m_candidates)
        top = std::max(top, c.hyp.score);
    for (const Candidate &c : m_candidates) {
        if (c.hyp.score < top - T::BeamWidth)
            continue;
        Hypothesis h = c.hyp;
        if (c.from >= 0) {
            m_history.push_back({h.history, m_position[size_t(c.from % Ring)], s.position, k,
                                 quint16(c.emitted), h.kind == AfterMark, (h.node & 1) != 0,
                                 c.endsWord, c.carrier});
            h.history = m_historyBase + qint64(m_history.size()) - 1;
        }
        slot.push_back(h);
    }
    if (k % R == 0)
        if (const Hypothesis *b = best())
            commit(k - qint64(LagUnits) * R, *b);
    if (m_decideEarly)
        decideAgreed();
}

void SequenceDecoder::decideAgreed()
{
    // The hypotheses a later path may still come from: those a segment can still follow, and
    // that are not far below the best of their step (a path that unlikely is not waited for).
    // After a mark, the character ends with it once no element gap fits any more (its symbol is
    // then known, whatever gap follows); elsewhere a mark comes next, and only a mark no longer
    // than the longest one may.
    // Once a unit of silence has followed the best path's last mark, a path from before that
    // mark would have to read the marks after it, and the silence, as one segment: those are
    // not waited for.
    const int elementGapReach = int(T::ElementGapWindow.high * R);
    const Hypothesis *top = best();
    qint64 lastMark = -1;
    for (const Segment *s = top ? segment(top->history) : nullptr; s; s = segment(s->parent))
        if (s->mark) {
            lastMark = s->step;
            break;
        }
    const qint64 oldest = lastMark >= 0 && m_step - lastMark >= R ? lastMark : 0;
    std::vector<quint16> agreed, tokens;
    bool first = true;
    for (int d = 0; d <= std::min<qint64>(m_step - oldest, m_longest); ++d) {
        const std::vector<Hypothesis> &slot = m_slots[size_t((m_step - d) % Ring)];
        double slotTop = Impossible;
        for (const Hypothesis &h : slot)
            slotTop = std::max(slotTop, h.score);
        for (const Hypothesis &h : slot) {
            if ((h.kind != AfterMark && d > LongestMark) || h.score < slotTop - T::AgreementMargin)
                continue;
            // Its text since the last decision, newest first, then turned: a character, and
            // the root for a word space after it.
            tokens.clear();
            if (h.kind == AfterMark && d > elementGapReach)
                tokens.push_back(h.node);
            for (const Segment *s = segment(h.history); s && s->step > m_committedStep;
                 s = segment(s->parent)) {
                if (!s->emitted)
                    continue;
                if (s->endsWord)
                    tokens.push_back(MorseCodeTree::Root);
                tokens.push_back(s->emitted);
            }
            std::reverse(tokens.begin(), tokens.end());
            if (first) {
                agreed = tokens;
                first = false;
            } else {
                agreed.erase(
                    std::mismatch(agreed.begin(), agreed.end(), tokens.begin(), tokens.end()).first,
                    agreed.end());
            }
            if (agreed.size() <= size_t(m_tokensOut - m_tokensDecided))
                return; // nothing new is agreed
        }
    }
    for (size_t i = size_t(m_tokensOut - m_tokensDecided); i < agreed.size(); ++i) {
        m_out.push_back({agreed[i], agreed[i] == MorseCodeTree::Root});
        ++m_tokensOut;
    }
}

void SequenceDecoder::decided(quint16 node, bool endsWord)
{
    if (!m_decideEarly) {
        m_out.push_back({node, endsWord});
        return;
    }
    // Early, text goes out a token at a time (a character, or the root for a word space); what
    // went out already as agreed is not given again.
    for (const quint16 token : {node, endsWord ? quint16(MorseCodeTree::Root) : quint16(0)}) {
        if (token == 0)
            continue;
        if (m_tokensDecided++ < m_tokensOut)
            continue;
        m_out.push_back({token, token == MorseCodeTree::Root});
        ++m_tokensOut;
    }
}

void SequenceDecoder::proposeCarriers(const SequenceStep &s)
{
    const qint64 k = m_step;
    // The tone of the steps from `first` to `last` before this one, as a likelihood ratio.
    auto tone = [&](int last, int first) {
        const size_t from = size_t((k - first) % Ring), to = size_t((k - last) % Ring);
        return MarkScore(m_prefix[to] - m_prefix[from], m_position[to] - m_position[from], 0, 0,
                         s.amplitude, s.noise, 0);
    };
    // A carrier goes on by one or two units.
    for (int d = R; d < 2 * R && d <= k; ++d) {
        double piece = Impossible;
        for (const Hypothesis &h : m_slots[size_t((k - d) % Ring)]) {
            if (h.kind != Carrier)
                continue;
            if (piece == Impossible)
                piece = tone(0, d);
            propose(Carrier, MorseCodeTree::Root, h.score + piece, h.history, k - d, 0, false,
                    true);
        }
    }
    // The unit that ends here, with the levels of this step as every mark is scored with the
    // levels of its last step (the noise beside a carrier rises with its leakage).
    m_unitTone[size_t(k % Ring)] = k >= R ? tone(0, R) : 0;
    // Between characters one begins, CarrierUnits and up to a unit more at once.
    const int shortest = T::CarrierUnits * R;
    if (k < shortest)
        return;
    double units = 0;
    for (int u = 0; u < T::CarrierUnits; ++u)
        units += m_unitTone[size_t((k - u * R) % Ring)];
    for (int d = shortest; d < shortest + R && d <= k; ++d) {
        const double piece = units + (d > shortest ? tone(shortest, d) : 0) - T::CarrierCost;
        for (const Hypothesis &h : m_slots[size_t((k - d) % Ring)])
            if (h.node == MorseCodeTree::Root && (h.kind == Idle || h.kind == AfterGap))
                propose(Carrier, MorseCodeTree::Root, h.score + piece, h.history, k - d, 0, false,
                        true);
    }
}

const SequenceDecoder::Hypothesis *SequenceDecoder::best() const
{
    if (m_step < 0)
        return nullptr;
    const Hypothesis *top = nullptr;
    for (const Hypothesis &h : m_slots[size_t(m_step % Ring)])
        if (!top || h.score > top->score)
            top = &h;
    return top;
}

const SequenceDecoder::Segment *SequenceDecoder::segment(qint64 index) const
{
    if (index < m_historyBase || index >= m_historyBase + qint64(m_history.size()))
        return nullptr;
    return &m_history[size_t(index - m_historyBase)];
}

void SequenceDecoder::commit(qint64 upToStep, const Hypothesis &best)
{
    std::vector<const Segment *> chain;
    for (const Segment *s = segment(best.history); s && s->step > m_committedStep;
         s = segment(s->parent))
        chain.push_back(s);
    for (auto it = chain.rbegin(); it != chain.rend() && (*it)->step <= upToStep; ++it) {
        const Segment &s = **it;
        if (s.emitted) {
            decided(s.emitted, s.endsWord);
            if (!m_committedMarks.empty())
                m_committedMarks.back().endsCharacter = true;
        }
        // A later best path may part from the decided one inside a piece of carrier: what was
        // counted is not counted again.
        if (s.carrier && s.end > m_carrierUntil) {
            m_carrierLength += s.end - std::max(s.start, m_carrierUntil);
            m_carrierUntil = s.end;
        }
        if (s.mark) {
            m_committedMarks.push_back({s.start, s.end, s.dash, false});
            if (m_committedMarks.size() > KeptMarks)
                m_committedMarks.pop_front();
        }
        m_committedStep = s.step;
        m_committedEndedCharacter = s.emitted != 0;
    }
    // Entries up to the last decision are never looked at again.
    while (!m_history.empty() && m_history.front().step <= m_committedStep) {
        m_history.pop_front();
        ++m_historyBase;
    }
}

std::vector<DecodedMark> SequenceDecoder::recentMarks(double before, size_t count) const
{
    std::vector<DecodedMark> marks;
    if (const Hypothesis *b = best()) {
        bool characterEnds = false; // the newer segment ended a character
        for (const Segment *s = segment(b->history); s && s->step > m_committedStep;
             s = segment(s->parent)) {
            if (s->mark && s->end <= before)
                marks.push_back({s->start, s->end, s->dash, characterEnds});
            characterEnds = s->emitted != 0;
        }
    }
    for (auto it = m_committedMarks.rbegin(); it != m_committedMarks.rend() && marks.size() < count;
         ++it)
        marks.push_back(*it);
    if (marks.size() > count)
        marks.resize(count);
    std::reverse(marks.begin(), marks.end());
    return marks;
}

double SequenceDecoder::lastMarkEnd() const
{
    if (const Hypothesis *b = best())
        for (const Segment *s = segment(b->history); s && s->step > m_committedStep;
             s = segment(s->parent))
            if (s->mark)
                return s->end;
    return m_committedMarks.empty() ? -std::numeric_limits<double>::infinity()
                                    : m_committedMarks.back().end;
}

SequenceDecoder::Hypothesis SequenceDecoder::bestEnded() const
{
    // A path may end in any of the last steps, followed by a silence that needs no length.
    Hypothesis top{Impossible, -1, MorseCodeTree::Root, Idle};
    for (int d = 0; d <= std::min<qint64>(m_step, Ring - 1); ++d) {
        for (const Hypothesis &h : m_slots[size_t((m_step - d) % Ring)]) {
            const bool open =
                h.kind == AfterMark || (h.kind == AfterGap && h.node != MorseCodeTree::Root);
            const double score = h.score + (open ? m_end[h.node] : 0.0);
            if (score > top.score) {
                top = h;
                top.score = score;
            }
        }
    }
    return top;
}

double SequenceDecoder::bestScore() const
{
    return m_step < 0 ? Impossible : bestEnded().score;
}

void SequenceDecoder::finish()
{
    if (m_step < 0)
        return;
    Hypothesis top = bestEnded();
    if (top.score == Impossible)
        return;
    if (top.kind == AfterMark || (top.kind == AfterGap && top.node != MorseCodeTree::Root)) {
        const Segment *last = segment(top.history);
        // A path that parted from the decided one at or before its last decision: when that
        // decision ended the character, the character has been given already.
        if ((!last || last->step <= m_committedStep) && m_committedEndedCharacter)
            return;
        const double end = last ? last->end : 0;
        m_history.push_back(
            {top.history, end, end, m_step + 1, top.node, false, false, false, false});
        top.history = m_historyBase + qint64(m_history.size()) - 1;
    }
    commit(std::numeric_limits<qint64>::max(), top);
}

std::vector<DecodedCharacter> SequenceDecoder::take()
{
    return std::exchange(m_out, {});
}
