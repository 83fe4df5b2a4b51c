/*
 * Turns key-down and key-up times into dots and dashes, and the collected code into text or
 * commands. press() and release() switch the shared state between ON and OFF and record each mark
 * with the silence before it; decodeCollectedCode() later settles which codes those marks form.
 * With tracking on, learn() and noteSpacing() feed the measured lengths back to the tracker, and
 * publish() writes its thresholds into the state. Lengths are kept in nanoseconds but reach the
 * tracker and the statistics in milliseconds. m_marks either has one entry for each element of
 * m_collected or is empty, and equal sizes mean that the lengths are known.
 */
#include "morse/KeyingProtocol.h"

#include "morse/CharacterFit.h"
#include "morse/ExtCommands.h"
#include "morse/KeyingDecoder.h"
#include "morse/MorseDictionary.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double NsPerMs = 1e6;

double toMs(qint64 ns)
{
    return static_cast<double>(ns) / NsPerMs;
}

qint64 toNs(double ms)
{
    return static_cast<qint64>(std::llround(ms * NsPerMs));
}
} // namespace

KeyingProtocol::KeyingProtocol(KeyingState &state) : m_state(state) {}

void KeyingProtocol::start(qint64 now, const DecoderSettings &settings)
{
    m_settings = settings;
    m_tracker.reset();
    if (settings.SpeedTracking)
        m_tracker.emplace(settings.StartWpm);
    m_fist.clear();
    m_keyed.clear();
    // m_collected stays while its marks go, so code left from before has no known lengths and is
    // decoded as it stands.
    m_marks.clear();
    m_endedSilences.clear();
    m_knownStamp.reset(); // the overload codes may have changed
    // Makes the first press record -1 as its gap: the wait after Start is not spacing that anyone
    // keyed.
    m_released = false;
    m_lastWasMark = false;
    m_shortPresses = 0;
    m_state.OnStart = now;
    m_state.OffStart = now;
    m_state.HoldShownAt = now;
    publish();
    m_state.OffActive = true;
    m_state.OnActive = false;
    clearMarks();
}

void KeyingProtocol::stop()
{
    m_state.OffActive = false;
    m_state.OnActive = false;
}

bool KeyingProtocol::press(qint64 now)
{
    if (!m_state.OffActive)
        return false;
    // Kept so that release() can resume this silence if the press turns out to be a bounce.
    m_pressOffStart = m_state.OffStart;
    m_gapBefore = m_released ? now - m_pressOffStart : -1;
    // Enough to judge the gap steps still on their way to the window thread.
    constexpr qsizetype KeptSilences = 16;
    if (m_endedSilences.size() == KeptSilences)
        m_endedSilences.removeFirst();
    m_endedSilences.append({m_pressOffStart, now});
    qint64 pressStart = now;
    // With a dot threshold of 30 ms, a key down at 0, up at 100, down at 105 and up at 200 ms
    // gives one mark of 200 ms: the 5 ms opening takes back the first mark and its element, and
    // the press counts from 0 again. Marks from a keyer are not joined, since their elements are
    // already certain.
    if (m_tracker && m_lastWasMark && !m_marks.isEmpty() && !m_marks.last().known &&
        m_gapBefore >= 0 && m_gapBefore < toNs(m_tracker->thresholds().dot)) {
        // The key opened for a moment inside a mark: the mark goes on.
        const Mark last = m_marks.takeLast();
        m_collected.chop(1);
        pressStart = last.pressStart;
        // The joined mark keeps the silence ahead of its first part, not the short opening inside
        // it.
        m_gapBefore = last.gapBefore;
    }
    m_state.OffActive = false;
    m_state.OnStart = pressStart;
    m_state.OnActive = true;
    m_state.ExtOnFired = false;
    return true;
}

QString KeyingProtocol::release(qint64 now, std::optional<QChar> element)
{
    if (!m_state.OnActive)
        return {};
    m_state.OnActive = false;
    const qint64 pressStart = m_state.OnStart;
    const qint64 length = now - pressStart;
    QString added;
    // A keyer's element skips the length test, so it can't be taken for a bounce and leaves the
    // count of short presses alone.
    if (element) {
        added = QString(*element);
    } else {
        const std::optional<QString> e = KeyingDecoder::ElementFor(
            KeyingDecoder::PressThresholdsFor(m_settings, m_state), length);
        if (!e && m_tracker) {
            // A contact bounce: the silence it interrupted goes on.
            m_state.OnStart = now;
            // Going back to the old start lets the next gap be measured across the bounce. The
            // early return also leaves the state's gap marks and m_lastWasMark as they were for
            // this silence.
            m_state.OffStart = m_pressOffStart;
            m_state.OffActive = true;
            return {};
        }
        added = e.value_or(QString());
        m_shortPresses = e ? 0 : m_shortPresses + 1;
    }
    m_lastWasMark = !added.isEmpty();
    if (m_lastWasMark) {
        // A mark is added only if all elements before it have theirs. If ".-" was set from
        // outside, the sizes are 2 and 0, and the rest of that character goes without lengths too.
        if (m_marks.size() == m_collected.size()) {
            m_marks.append({pressStart, length, m_gapBefore, element.has_value()});
            // The silence before a character's first mark followed the character before.
            if (m_marks.size() == 1 && m_gapBefore >= 0)
                noteSpacing(m_gapBefore);
            // A run longer than any whole-character decision reads is decided as it stands;
            // keeping its lengths would only make every release slower.
            if (m_marks.size() > MaxCharacterMarks)
                m_marks.clear();
        }
        m_collected += added;
        publish();
    }
    m_released = true;
    m_state.OnStart = now;
    m_state.OffStart = now;
    m_state.OffActive = true;
    m_state.ExtOffFired = false;
    clearMarks();
    return added;
}

void KeyingProtocol::clearMarks()
{
    m_state.CharGapMark = 0;
    m_state.WordGapMark = 0;
    m_state.ExtOffMark = 0;
    m_state.ExtOnMark = 0;
}

bool KeyingProtocol::isCurrentPress(qint64 pressStart) const
{
    return m_state.OnActive && m_state.OnStart == pressStart;
}

bool KeyingProtocol::isCurrentGap(qint64 offStart) const
{
    return m_state.OffActive && m_state.OffStart == offStart;
}

// For a silence that ran from 1000 to 1300, a gap step due at 1200 stands and one due at 1400 does
// not.
bool KeyingProtocol::silenceReached(qint64 offStart, qint64 until) const
{
    if (isCurrentGap(offStart))
        return true;
    for (const Silence &s : m_endedSilences)
        if (s.start == offStart)
            return s.end >= until;
    // Older than every silence kept: it ended long before the step could run.
    return false;
}

void KeyingProtocol::setCollectedCode(const QString &code)
{
    m_collected = code;
    m_marks.clear();
}

std::optional<QString>
KeyingProtocol::decodeCollectedCode(const TMorseCodesArray &dictionary,
                                    const std::function<void(const QString &)> &runCommand)
{
    if (m_collected.isEmpty())
        return std::nullopt;
    QStringList codes{m_collected};
    // Worked out here because learn() depends on it after the codes have been chosen.
    const bool lengthsKnown = m_marks.size() == m_collected.size();
    // Only a character keyed wholly by hand is judged anew from its lengths, and the result may be
    // several codes. One element from a keyer is enough to keep the code as collected.
    if (m_tracker && lengthsKnown &&
        std::none_of(m_marks.cbegin(), m_marks.cend(), [](const Mark &m) { return m.known; })) {
        QList<double> marks, gaps;
        lengths(marks, gaps);
        codes = ChooseCodes(marks, gaps, m_tracker->model(), knownCodes(dictionary), m_collected);
    }

    bool printed = false;
    QString text;
    for (const QString &code : codes) {
        // Overloads are looked up before the dictionary, so a code that has a command never prints
        // its symbol.
        const QStringList commands = MatchOverloads(m_settings.OverloadList, code);
        if (!commands.isEmpty()) {
            for (const QString &command : commands)
                if (runCommand)
                    runCommand(command);
            continue;
        }
        // This flag, not the text, decides what is returned: an unknown code with an empty unknown
        // symbol still counts as printed.
        printed = true;
        const auto symbol = dictionary.FindSymbolByCode(code.toUtf8());
        text += symbol ? QString::fromUtf8(*symbol) : m_settings.UnknownSymbol;
    }
    if (lengthsKnown)
        learn(codes);
    // Comes after learn(), which reads the marks that this call clears.
    setCollectedCode(QString());
    if (!printed)
        return std::nullopt;
    return text;
}

const CodeSet &KeyingProtocol::knownCodes(const TMorseCodesArray &dictionary)
{
    // Worked out once, not for every character: the dictionary rarely changes while keying.
    if (m_knownStamp != dictionary.stamp()) {
        // An empty m_knownStamp differs from any stamp, so the first call after a Start rebuilds
        // the set too.
        m_known = CodeSet();
        for (const TMorseCode &entry : dictionary.entries())
            m_known.add(QString::fromUtf8(entry.Code));
        // The list alternates code and command. With five entries the loop sees the pairs at 0 and
        // 2 and skips the leftover fifth; a code whose command is empty is not added.
        for (qsizetype i = 0; i + 1 < m_settings.OverloadList.size(); i += 2)
            if (!m_settings.OverloadList[i + 1].isEmpty())
                m_known.add(m_settings.OverloadList[i]);
        m_knownStamp = dictionary.stamp();
    }
    return m_known;
}

void KeyingProtocol::learn(const QStringList &codes)
{
    // The joined codes are indexed in step with m_marks below, so a different number of elements
    // can't be matched to the lengths.
    const QString elements = codes.join(QString());
    if (elements.size() != m_marks.size())
        return;
    QList<SpeedTracker::Length> lengths;
    qsizetype next = 0; // index of the first mark of the next code
    for (const QString &code : codes) {
        for (qsizetype i = next; i < next + code.size(); ++i) {
            // Codes ".-" and "." over three marks give dot, element gap, dash, character gap, dot.
            // The silence before the very first mark is left out because release() has already
            // passed it to noteSpacing().
            if (i > 0) {
                const auto kind = i == next ? SpeedTracker::CharGap : SpeedTracker::ElementGap;
                lengths.append({kind, toMs(m_marks[i].gapBefore)});
            }
            const auto kind = elements[i] == u'-' ? SpeedTracker::Dash : SpeedTracker::Dot;
            lengths.append({kind, toMs(m_marks[i].length)});
        }
        next += code.size();
    }
    if (m_tracker) {
        m_tracker->learnCharacter(lengths);
        publish();
    }
    // Read after the tracker has learned, so the figures are relative to the unit as this
    // character left it.
    const double unit = unitMs();
    for (const SpeedTracker::Length &l : lengths) {
        m_fist.add(l.kind, l.ms / unit);
        keep(l.kind == SpeedTracker::Dot || l.kind == SpeedTracker::Dash, l.ms);
    }
}

void KeyingProtocol::noteSpacing(qint64 gap)
{
    // The word-gap limit is read before the tracker learns this gap, so the gap is not judged by a
    // limit it has moved itself. Word gaps stay out of the character-gap figures but still reach
    // the tracker.
    const double ms = toMs(gap);
    const double wordGap =
        m_tracker ? m_tracker->thresholds().wordGap : static_cast<double>(m_settings.WordGapTime);
    if (ms < wordGap)
        m_fist.add(SpeedTracker::CharGap, ms / unitMs());
    if (m_tracker) {
        m_tracker->learnSpacing(ms);
        publish();
    }
    keep(false, ms);
}

void KeyingProtocol::keep(bool mark, double ms)
{
    if (!m_settings.KeepKeyedLengths)
        return;
    // At the cap the oldest length makes room, so a long session keeps its newest ones.
    if (m_keyed.size() == KeptKeyedLengths)
        m_keyed.removeFirst();
    // Without tracking, the unit of the set speed: the keyer's, which times the marks.
    m_keyed.append({mark, ms, m_tracker ? m_tracker->model().unit : toMs(m_settings.unitNs())});
}

void KeyingProtocol::lengths(QList<double> &marks, QList<double> &gaps) const
{
    // Gives one gap fewer than marks: the silence before the first mark lies outside the
    // character.
    for (qsizetype i = 0; i < m_marks.size(); ++i) {
        marks << toMs(m_marks[i].length);
        if (i > 0)
            gaps << toMs(m_marks[i].gapBefore);
    }
}

double KeyingProtocol::unitMs() const
{
    // Without tracking the figures are relative to the mean dot anyway: lengths stay in ms.
    return m_tracker ? m_tracker->model().unit : 1.0;
}

QString KeyingProtocol::WordSpaceAfter(QStringView textEnd)
{
    if (textEnd.isEmpty() || textEnd.endsWith(u' '))
        return {};
    return QStringLiteral(" ");
}

QString KeyingProtocol::speedText() const
{
    return m_tracker ? QStringLiteral("%1 WPM").arg(m_tracker->wpm()) : QString();
}

// The marks of the unfinished character go into the thresholds too, so they can move with each
// element, before the character is decided. Without tracking the tracked fields are left
// untouched.
void KeyingProtocol::publish()
{
    if (!m_tracker)
        return;
    QList<double> marks, gaps;
    lengths(marks, gaps);
    const SpeedTracker::Thresholds t = m_tracker->thresholds(marks, gaps);
    m_state.TrackedDot = toNs(t.dot);
    m_state.TrackedDash = toNs(t.dash);
    m_state.TrackedCharGap = toNs(t.charGap);
    m_state.TrackedWordGap = toNs(t.wordGap);
}
