#pragma once

#include <QList>
#include <QtGlobal>
#include <limits>

// The element generator of an iambic keyer: two paddles in, timed dots and dashes out, on a
// clock the caller gives (nanoseconds of a monotonic clock), so it is tested without sleeping.
//
// A dot lasts one unit, a dash three, and every element is followed by one unit of silence
// (the element space). A paddle pressed while the keyer is idle starts its element at once.
// At the end of each element space the next element is chosen:
//   1. a remembered press: a press of a paddle during the element or its space (other than
//      the press that started the element) is sent next, the other paddle's first;
//   2. both paddles held: the other element (squeeze: elements alternate);
//   3. one paddle held: its element (held alone, a paddle repeats its element);
//   4. mode B only: when both paddles were down at some moment of the element just sent, one
//      element of the other kind (a squeeze released during an element adds one element);
//   5. otherwise the keyer falls idle.
// So pressing dot, then dash 10 ms later, holding both for 3 units and releasing both sends
// ".-" in mode A and ".-." in mode B.
//
// A changed unit or mode takes effect with the next element. Plain value type: one thread
// drives it.
class IambicKeyer
{
public:
    enum class Mode
    {
        A,
        B
    };
    enum class Element
    {
        Dot,
        Dash
    };
    // One element: the tone sounds from `start` to `end`; the element space ends one unit later.
    struct Sent
    {
        Element element = Element::Dot;
        qint64 start = 0;
        qint64 end = 0;
        bool operator==(const Sent &) const = default;
    };

    static constexpr qint64 Never = std::numeric_limits<qint64>::max();

    IambicKeyer(Mode mode, qint64 unitNs);

    void setMode(Mode mode) { m_mode = mode; }
    void setUnit(qint64 unitNs) { m_unit = qMax<qint64>(1, unitNs); }
    qint64 unit() const { return m_unit; }

    // A paddle goes down or up at `now` (not before the last time given). Returns the elements
    // that start up to and at `now`, as advance() does.
    QList<Sent> paddle(Element which, bool down, qint64 now);
    // Both paddles up at `now`, as when the window loses the focus.
    QList<Sent> releaseAll(qint64 now);
    // Takes every decision due up to and at `now`: the elements that start in that time, each
    // with its start and end.
    QList<Sent> advance(qint64 now);

    // When advance() must run next: the end of the current element space (the next decision),
    // or Never when the keyer is idle.
    qint64 nextDecision() const;
    // True from the start of an element to the end of its space.
    bool busy() const { return m_busy; }
    // The element sounding or in its space (valid while busy).
    const Sent &current() const { return m_current; }

private:
    void start(Element element, qint64 at, QList<Sent> &out);
    void decide(QList<Sent> &out);
    bool &held(Element e) { return e == Element::Dot ? m_dotDown : m_dashDown; }
    bool &remembered(Element e) { return e == Element::Dot ? m_dotMemory : m_dashMemory; }
    static Element other(Element e) { return e == Element::Dot ? Element::Dash : Element::Dot; }

    Mode m_mode;
    qint64 m_unit;
    bool m_dotDown = false;
    bool m_dashDown = false;
    bool m_dotMemory = false;
    bool m_dashMemory = false;
    bool m_busy = false;
    bool m_squeezed = false; // both paddles were down during the current element
    Sent m_current;
    qint64 m_spaceEnd = 0; // the element space keeps the unit the element started with
};
