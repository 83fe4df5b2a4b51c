/*
 * Turns text or Morse notation into a flat list of timed tones and silences, and adds up the
 * length of such a list. BuildPlaybackSchedule feeds both kinds of input through one
 * ScheduleWriter, so an element sounds the same whether it was typed as Morse or looked up in the
 * dictionary.
 */
#include "sound/PlaybackSchedule.h"

#include "morse/MorseDictionary.h"
#include "morse/TextSteps.h"

#include <limits>

namespace {

class ScheduleWriter
{
public:
    explicit ScheduleWriter(const MorseTimings &times) : m_times(times) {}

    void element(char c)
    {
        // The reject time follows the last element of a character too, so in text the pause
        // between characters is RejectTime plus CharGapTime. The code ".-" gives dot, reject,
        // dash, reject and then the character gap.
        switch (c) {
        case '.':
            add(PlaybackSegment::Dot, m_times.DotTime);
            add(PlaybackSegment::Silence, m_times.RejectTime);
            break;
        case '-':
            add(PlaybackSegment::Dash, m_times.DashTime);
            add(PlaybackSegment::Silence, m_times.RejectTime);
            break;
        case ' ':
            add(PlaybackSegment::Silence, m_times.WordGapTime);
            break;
        default:
            break;
        }
    }

    // Clamping here keeps the subtraction in ScheduleLength from overflowing.
    void add(PlaybackSegment::Kind kind, qint64 ms) { m_out.append({kind, qMax<qint64>(0, ms)}); }

    QList<PlaybackSegment> take() { return std::move(m_out); }

private:
    const MorseTimings &m_times;
    QList<PlaybackSegment> m_out;
};

} // namespace

QList<PlaybackSegment> BuildPlaybackSchedule(const QByteArray &text, bool isMorse,
                                             const MorseTimings &times,
                                             const TMorseCodesArray &dictionary)
{
    ScheduleWriter out(times);
    if (isMorse) {
        // Morse notation gets no character gaps: between elements there is only the reject time,
        // plus a word gap for each space.
        for (char c : text)
            out.element(c);
        return out.take();
    }
    for (const QByteArray &character : SplitCharacters(text)) {
        if (character == " ") {
            out.element(' ');
            continue;
        }
        const std::optional<QByteArray> code = dictionary.FindCodeBySymbol(character);
        if (!code)
            continue;
        for (char c : *code)
            out.element(c);
        if (!code->isEmpty())
            out.add(PlaybackSegment::Silence, times.CharGapTime);
    }
    return out.take();
}

qint64 ScheduleLength(const QList<PlaybackSegment> &schedule)
{
    // Segments are never negative; lengths scaled from huge table values may still add up
    // beyond 64 bits, so the sum stops at the largest value instead of wrapping.
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    qint64 total = 0;
    // Compares against the room left rather than adding first: with total at Max - 5, a segment of
    // 10 ms gives Max.
    for (const PlaybackSegment &s : schedule)
        total = s.ms > Max - total ? Max : total + s.ms;
    return total;
}
