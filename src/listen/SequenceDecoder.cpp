#include "listen/SequenceDecoder.h"

#include "listen/Bessel.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double Impossible = -std::numeric_limits<double>::infinity();
constexpr int R = SequenceDecoder::StepsPerUnit;
// The ring of past steps: long enough for the longest character gap the model allows.
constexpr int Ring = 64 * R;
constexpr int MaxGapUnits = 60;
// Survivors of each step: the best Beam, and none further than BeamWidth below the best.
constexpr size_t Beam = 24;
constexpr double BeamWidth = 40;
static const double BONUS = qEnvironmentVariableIsSet("LISTEN_BONUS") ? qEnvironmentVariable("LISTEN_BONUS").toDouble() : 0;
static const double SPREAD = qEnvironmentVariableIsSet("LISTEN_SPREAD") ? qEnvironmentVariable("LISTEN_SPREAD").toDouble() : 0.15;
// The prior probability of what lies outside the dictionary: a code it lacks.
const double OffTree = std::log(1e-4);
const double CharGapShare = std::log(0.75);
const double WordGapShare = std::log(0.25);

// Log-likelihood of a length of d steps for a class of nominal length `nominal` steps whose
// lengths spread log-normally by `spread`, within [low, high] times the nominal.
void fillLengths(std::vector<double> &table, double nominal, double spread, double low,
                 double high)
{
    std::fill(table.begin(), table.end(), Impossible);
    const double norm = -std::log(spread * std::sqrt(2 * std::numbers::pi));
    const int first = std::max(1, int(std::ceil(low * nominal)));
    const int last = std::min(int(table.size()) - 1, int(std::floor(high * nominal)));
    for (int d = first; d <= last; ++d) {
        const double z = std::log(d / nominal) / spread;
        table[size_t(d)] = norm - std::log(double(d)) - z * z / 2;
    }
}

double logOf(double p)
{
    return p > 0 ? std::log(p) : OffTree;
}

} // namespace

SequenceDecoder::SequenceDecoder(const MorseCodeTree &tree)
    : m_tree(tree), m_continue(MorseCodeTree::NodeCount), m_end(MorseCodeTree::NodeCount),
      m_branch(MorseCodeTree::NodeCount), m_dot(Ring), m_dash(Ring), m_elementGap(Ring),
      m_charGap(Ring), m_slots(Ring), m_prefix(Ring), m_position(Ring), m_markScore(Ring),
      m_candidateOf(3 * MorseCodeTree::NodeCount), m_stamp(3 * MorseCodeTree::NodeCount, -1)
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
            m_end[size_t(n)] = logOf(double(here) / below) + BONUS * std::log(double(tree.codeCount()));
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
    fillLengths(m_dot, R, SPREAD, 0.4, 2.2);
    fillLengths(m_dash, 3 * R, SPREAD, 0.55, 1.8);
    fillLengths(m_elementGap, R, SPREAD, 0.3, 2.6);
}

void SequenceDecoder::updateGapModel(const SequenceStep &s)
{
    const double charGap = std::clamp(s.charGap, 2.0, double(MaxGapUnits) / 3);
    const double wordGap = std::clamp(s.wordGap, charGap * 1.5, double(MaxGapUnits) / 1.3);
    if (std::abs(charGap - m_modelCharGap) < 0.02 * charGap &&
        std::abs(wordGap - m_modelWordGap) < 0.02 * wordGap)
        return;
    m_modelCharGap = charGap;
    m_modelWordGap = wordGap;
    // A gap is a word gap from the geometric mean of the two on; longer ones are silence.
    const double boundary = std::sqrt(charGap * wordGap) * R;
    fillLengths(m_charGap, charGap * R, 0.3, 1.4 / charGap, 1.3 * boundary / (charGap * R));
    m_wordGapSteps = int(std::ceil(boundary));
    const double z = std::log(m_wordGapSteps / (charGap * R)) / 0.3;
    m_wordGapScore = -std::log(0.3 * std::sqrt(2 * std::numbers::pi)) -
                     std::log(double(m_wordGapSteps)) - z * z / 2;
    m_longest = std::min(Ring - 1, std::max({int(std::floor(1.8 * 3 * R)),
                                             int(std::floor(1.3 * boundary)), m_wordGapSteps}));
}

void SequenceDecoder::propose(Kind kind, int node, double score, qint32 history, int emitted,
                              bool endsWord)
{
    const size_t state = size_t(kind) * MorseCodeTree::NodeCount + size_t(node);
    if (m_stamp[state] == m_step) {
        Candidate &c = m_candidates[size_t(m_candidateOf[state])];
        if (score > c.hyp.score)
            c = {{score, history, quint16(node), kind}, emitted, endsWord};
        return;
    }
    m_stamp[state] = m_step;
    m_candidateOf[state] = qint32(m_candidates.size());
    m_candidates.push_back({{score, history, quint16(node), kind}, emitted, endsWord});
}

void SequenceDecoder::step(const SequenceStep &s)
{
    const qint64 k = ++m_step;
    const size_t here = size_t(k % Ring);
    m_prefix[here] = s.prefix;
    m_position[here] = s.position;
    updateGapModel(s);
    m_candidates.clear();

    if (k == 0) {
        propose(Idle, MorseCodeTree::Root, 0, -1, 0, false);
    } else {
        // Scores of a mark that ends here, by its length: the log-likelihood ratio of a tone
        // of the known amplitude and unknown phase against noise alone.
        const double a = s.amplitude, c = std::max(s.noise, 1e-30);
        const int longestMark = std::min<qint64>(k, int(std::floor(1.8 * 3 * R)));
        for (int d = 1; d <= longestMark; ++d) {
            const size_t from = size_t((k - d) % Ring);
            const double n = s.position - m_position[from];
            const double sum = std::abs(s.prefix - m_prefix[from]);
            m_markScore[size_t(d)] = LogBesselI0(2 * a * sum / c) - a * a * n / c;
        }

        const int longest = int(std::min<qint64>(k, m_longest));
        for (int d = 1; d <= longest; ++d) {
            const std::vector<Hypothesis> &from = m_slots[size_t((k - d) % Ring)];
            const bool markFits = d <= longestMark && (m_dot[size_t(d)] > Impossible ||
                                                       m_dash[size_t(d)] > Impossible);
            for (const Hypothesis &h : from) {
                if (h.kind == AfterMark) {
                    if (m_elementGap[size_t(d)] > Impossible)
                        propose(AfterGap, h.node,
                                h.score + m_continue[h.node] + m_elementGap[size_t(d)],
                                h.history, 0, false);
                    if (m_charGap[size_t(d)] > Impossible)
                        propose(AfterGap, MorseCodeTree::Root,
                                h.score + m_end[h.node] + CharGapShare + m_charGap[size_t(d)],
                                h.history, h.node, false);
                    if (d == m_wordGapSteps)
                        propose(Idle, MorseCodeTree::Root,
                                h.score + m_end[h.node] + WordGapShare + m_wordGapScore,
                                h.history, h.node, true);
                    continue;
                }
                if (!markFits || m_continue[h.node] == Impossible)
                    continue;
                const double base = h.score + m_markScore[size_t(d)];
                for (bool dash : {false, true}) {
                    const double length = (dash ? m_dash : m_dot)[size_t(d)];
                    if (length == Impossible)
                        continue;
                    const int child = MorseCodeTree::child(h.node, dash);
                    propose(AfterMark, child, base + length + m_branch[size_t(child)], h.history,
                            0, false);
                }
            }
        }
        for (const Hypothesis &h : m_slots[size_t((k - 1) % Ring)])
            if (h.kind == Idle)
                propose(Idle, MorseCodeTree::Root, h.score, h.history, 0, false);
    }

    // Keep the best; give the survivors that ended a character their history entry.
    std::vector<Hypothesis> &slot = m_slots[here];
    slot.clear();
    if (m_candidates.size() > Beam) {
        std::nth_element(m_candidates.begin(), m_candidates.begin() + Beam - 1, m_candidates.end(),
                         [](const Candidate &x, const Candidate &y) {
                             return x.hyp.score > y.hyp.score;
                         });
        m_candidates.resize(Beam);
    }
    double best = Impossible;
    for (const Candidate &c : m_candidates)
        best = std::max(best, c.hyp.score);
    for (const Candidate &c : m_candidates) {
        if (c.hyp.score < best - BeamWidth)
            continue;
        Hypothesis h = c.hyp;
        if (c.emitted) {
            m_history.push_back({h.history, quint16(c.emitted), c.endsWord, k});
            h.history = qint32(m_historyBase + qint64(m_history.size()) - 1);
        }
        slot.push_back(h);
    }
    if (k % R == 0)
        commit(k - qint64(LagUnits) * R, bestOf(slot));
}

const SequenceDecoder::Hypothesis *
SequenceDecoder::bestOf(const std::vector<Hypothesis> &slot) const
{
    const Hypothesis *best = nullptr;
    for (const Hypothesis &h : slot)
        if (!best || h.score > best->score)
            best = &h;
    return best;
}

void SequenceDecoder::commit(qint64 upToStep, const Hypothesis *best)
{
    if (!best)
        return;
    std::vector<const HistoryEntry *> chain;
    for (qint64 i = best->history; i >= m_historyBase;) {
        const HistoryEntry &e = m_history[size_t(i - m_historyBase)];
        if (e.step <= m_committedStep)
            break;
        chain.push_back(&e);
        i = e.parent;
    }
    for (auto it = chain.rbegin(); it != chain.rend() && (*it)->step <= upToStep; ++it) {
        m_out.push_back({(*it)->node, (*it)->endsWord}); if (qEnvironmentVariableIsSet("LISTEN_DEBUG")) fprintf(stderr, "C %lld %s%s\n", (long long)(*it)->step, MorseCodeTree::code((*it)->node).constData(), (*it)->endsWord ? " W" : "");
        m_committedStep = (*it)->step;
    }
    // Entries up to the last decision are never looked at again.
    size_t done = 0;
    while (done < m_history.size() && m_history[done].step <= m_committedStep)
        ++done;
    if (done > 0) {
        m_history.erase(m_history.begin(), m_history.begin() + qsizetype(done));
        m_historyBase += qint64(done);
    }
}

void SequenceDecoder::finish()
{
    if (m_step < 0)
        return;
    // The best path over the last steps, ended by a silence that needs no length.
    Hypothesis best{Impossible, -1, MorseCodeTree::Root, Idle};
    for (int d = 0; d <= std::min<qint64>(m_step, Ring - 1); ++d) {
        for (const Hypothesis &h : m_slots[size_t((m_step - d) % Ring)]) {
            const bool open = h.kind == AfterMark || (h.kind == AfterGap && h.node != MorseCodeTree::Root);
            const double score = h.score + (open ? m_end[h.node] : 0.0);
            if (score > best.score) {
                best = h;
                best.score = score;
            }
        }
    }
    if (best.score == Impossible)
        return;
    if (best.kind == AfterMark || (best.kind == AfterGap && best.node != MorseCodeTree::Root)) {
        m_history.push_back({best.history, best.node, false, m_step + 1});
        best.history = qint32(m_historyBase + qint64(m_history.size()) - 1);
    }
    commit(std::numeric_limits<qint64>::max(), &best);
}

std::vector<DecodedCharacter> SequenceDecoder::take()
{
    return std::exchange(m_out, {});
}
