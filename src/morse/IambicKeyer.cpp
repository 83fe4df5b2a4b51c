/*
 * Turns paddle changes into timed elements by chaining decisions, each taken at the end of the
 * previous element's space. Both paddle() and advance() first catch up with the given time, and
 * decide() picks the next element and hands it to start(). The results depend on the times passed
 * in, so calls must come in time order.
 */
#include "morse/IambicKeyer.h"

#include "morse/TimingModel.h"

namespace {
// The standard rhythm in whole units, for lengths in whole nanoseconds.
constexpr qint64 DashUnits = qint64(StandardRhythm.dash);
constexpr qint64 ElementGapUnits = qint64(StandardRhythm.elementGap);
} // namespace

IambicKeyer::IambicKeyer(Mode mode, qint64 unitNs) : m_mode(mode), m_unit(qMax<qint64>(1, unitNs))
{
}

qint64 IambicKeyer::nextDecision() const
{
    return m_busy ? m_spaceEnd : Never;
}

void IambicKeyer::start(Element element, qint64 at, QList<Sent> &out)
{
    m_current = {element, at, at + (element == Element::Dot ? m_unit : DashUnits * m_unit)};
    m_spaceEnd = m_current.end + ElementGapUnits * m_unit;
    m_readyAt = m_spaceEnd;
    m_busy = true;
    m_squeezed = m_dotDown && m_dashDown;
    out << m_current;
}

void IambicKeyer::decide(QList<Sent> &out)
{
    // The next element starts at the end of the space, not at the time of the call, so a late
    // caller does not stretch the rhythm.
    const qint64 at = nextDecision();
    const Element last = m_current.element;
    const bool squeezed = m_squeezed;
    // Cleared first: if no rule below starts an element, the keyer is idle and the loop in
    // advance() ends.
    m_busy = false;
    for (const Element candidate : {other(last), last}) {
        if (remembered(candidate)) {
            remembered(candidate) = false;
            start(candidate, at, out);
            return;
        }
    }
    if (m_dotDown && m_dashDown)
        start(other(last), at, out);
    else if (held(other(last)))
        start(other(last), at, out);
    else if (held(last))
        start(last, at, out);
    else if (m_mode == Mode::B && squeezed)
        start(other(last), at, out);
}

QList<IambicKeyer::Sent> IambicKeyer::advance(qint64 now)
{
    QList<Sent> out;
    // One late call can yield several elements: with unit 100 and a dot held from 0, advance(450)
    // returns the dots starting at 200 and 400.
    while (m_busy && nextDecision() <= now)
        decide(out);
    return out;
}

QList<IambicKeyer::Sent> IambicKeyer::paddle(Element which, bool down, qint64 now)
{
    // Decisions already due are taken with the paddles as they were before this change.
    QList<Sent> out = advance(now);
    const bool wasDown = held(which);
    held(which) = down;
    if (!down || wasDown)
        return out;
    if (!m_busy) {
        start(which, qMax(now, m_readyAt), out);
        return out;
    }
    // A press during the element or its space is sent after it, whatever happens meanwhile.
    remembered(which) = true;
    // Counts only while the tone sounds; a squeeze formed in the space does not set the flag.
    if (now < m_current.end && m_dotDown && m_dashDown)
        m_squeezed = true;
    return out;
}

QList<IambicKeyer::Sent> IambicKeyer::releaseAll(qint64 now)
{
    QList<Sent> out = paddle(Element::Dot, false, now);
    out << paddle(Element::Dash, false, now);
    return out;
}
