#include "listen/SequenceBackEnd.h"

#include "listen/ListenTuning.h"

#include <algorithm>
#include <cmath>

SequenceBackEnd::SequenceBackEnd(ListenFrontEnd &front, const TMorseCodesArray &dictionary,
                                 QByteArray unknownSymbol, bool live)
    : m_front(front), m_live(live), m_tree(dictionary, unknownSymbol), m_sequence(m_tree),
      m_gapSpread(ListenTuning::GapSpread)
{
    m_sequence.setDecideEarly(live);
}

void SequenceBackEnd::decode(bool last)
{
    const BasebandHistory &history = m_front.history();
    const double rate = m_front.basebandRate();
    if (!m_timingFound &&
        (history.end() - history.begin() >= qint64(ListenTuning::TimingWindowSeconds * rate) ||
         (last && history.end() > history.begin())))
        startDecoding();
    if (!m_timingFound)
        return;
    m_front.trackLevels(int(std::lround(m_unit)));

    const double end = double(history.end());
    const std::deque<LevelTracker::Level> &levels = m_front.levels().levels();
    // Each step waits for the level centred on it; live, it goes as far as the sound, on the
    // newest level.
    const double ahead = LevelTracker::Seconds / 2 * rate;
    while (m_gridPosition <= end &&
           (last || (!levels.empty() &&
                     (m_live || double(levels.back().position) >= m_gridPosition + ahead)))) {
        if (m_replanAt >= 0) {
            // After a pause the sender may come back at another speed, or another sender
            // come in: the next seconds are planned afresh, as the first were.
            const double window = ListenTuning::TimingWindowSeconds * rate;
            if (!last && end < m_replanAt + window)
                break;
            planTiming(history.part(qint64(m_replanAt), qint64(m_replanAt + window)),
                       ListenTuning::PlanMarks);
            m_timingSince = m_replanAt;
            m_replanAt = -1;
        }
        const Model model = levelAt(m_gridPosition);
        SequenceStep step;
        step.prefix = history.prefix(m_gridPosition);
        step.position = m_gridPosition;
        step.reach = SequenceDecoder::ReferenceUnits * m_unit;
        step.prefixBefore = history.prefix(m_gridPosition - step.reach);
        step.prefixAfter = history.prefix(m_gridPosition + step.reach);
        step.coherence = m_coherence;
        step.turning = m_turning;
        step.amplitude = model.amplitude * m_levelScale;
        step.noise = model.noise;
        step.weakMarks = ListenTuning::WeakMarkShare * model.fading;
        step.charGap = m_charGap;
        step.wordGap = m_wordGap;
        step.gapSpread = m_gapSpread;
        m_sequence.step(step);
        m_gridPosition += m_unit / SequenceDecoder::StepsPerUnit;
        if (++m_steps % SequenceDecoder::StepsPerUnit == 0)
            everyUnit();
    }
    if (last)
        m_sequence.finish();
    output(m_sequence.take());

    // Let go of what neither the level tracker nor the decoder will look at again.
    m_front.forget(std::min(m_gridPosition, end) - ListenTuning::SequenceHistorySeconds * rate);
}

void SequenceBackEnd::output(const std::vector<DecodedCharacter> &characters)
{
    for (const DecodedCharacter &c : characters) {
        // Live, a word space comes by itself, as the root.
        if (c.node == MorseCodeTree::Root) {
            m_spacePending = true;
            continue;
        }
        if (m_spacePending && m_characters > 0)
            m_text += ' ';
        m_text += m_tree.symbol(c.node);
        ++m_characters;
        m_spacePending = c.endsWord;
    }
}

QByteArray SequenceBackEnd::takeText()
{
    return std::exchange(m_text, {});
}

BackEndStatus SequenceBackEnd::status() const
{
    BackEndStatus s;
    s.timingFound = m_timingFound;
    s.unit = m_unit;
    s.levelScale = m_levelScale;
    s.averageWpm = m_speed.wpm();
    s.characters = m_characters;
    s.carrierSeconds = m_sequence.carrierLength() / m_front.basebandRate();
    return s;
}
