// The iambic keyer on a fake clock: single elements, held paddles, squeezes released at
// different moments in both modes, element memory, releases in the element space, and speed
// changes between elements. Every element is checked with its exact start and end.
#include "morse/IambicKeyer.h"

#include <QtTest>

namespace {

constexpr qint64 Ms = 1000000;
using Element = IambicKeyer::Element;

// Runs a script of paddle changes ("<ms> dot|dash down|up", in time order) and returns the
// elements sent as "<. or -><start ms>-<end ms>", space-separated.
QString run(IambicKeyer &keyer, const QStringList &script, qint64 until = 100000)
{
    QList<IambicKeyer::Sent> sent;
    for (const QString &line : script) {
        const QStringList words = line.split(u' ');
        const qint64 at = words[0].toLongLong() * Ms;
        const Element which = words[1] == QLatin1String("dot") ? Element::Dot : Element::Dash;
        sent << keyer.paddle(which, words[2] == QLatin1String("down"), at);
    }
    sent << keyer.advance(until * Ms);
    QStringList out;
    for (const IambicKeyer::Sent &s : sent)
        out << QStringLiteral("%1%2-%3")
                   .arg(QChar(s.element == Element::Dot ? u'.' : u'-'))
                   .arg(s.start / Ms)
                   .arg(s.end / Ms);
    return out.join(u' ');
}

} // namespace

class TestIambicKeyer : public QObject
{
    Q_OBJECT
private slots:
    void keying_data();
    void keying();
    void speedChangesBetweenElements();
    void releaseAllStopsAfterTheElement();
    void decisionsFallDueAtTheEndOfEachSpace();
};

void TestIambicKeyer::keying_data()
{
    QTest::addColumn<bool>("modeB");
    QTest::addColumn<int>("unitMs");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("sent");

    // 20 WPM: a unit of 60 ms, a dash of 180.
    for (const bool b : {false, true}) {
        const char *mode = b ? "B" : "A";
        auto row = [&](const char *name) {
            return &QTest::newRow(qPrintable(QStringLiteral("%1, mode %2").arg(name, mode)));
        };
        *row("single dot") << b << 60 << QStringList{"0 dot down", "10 dot up"} << ".0-60";
        *row("single dash") << b << 60 << QStringList{"0 dash down", "10 dash up"} << "-0-180";
        *row("held dot repeats until released")
            << b << 60 << QStringList{"0 dot down", "250 dot up"} << ".0-60 .120-180 .240-300";
        *row("held dash repeats") << b << 60 << QStringList{"0 dash down", "500 dash up"}
                                  << "-0-180 -240-420 -480-660";
        *row("dash tapped during a dot is remembered")
            << b << 60 << QStringList{"0 dot down", "20 dash down", "30 dot up", "40 dash up"}
            << ".0-60 -120-300";
        *row("dash tapped during the element space is remembered")
            << b << 60 << QStringList{"0 dot down", "30 dot up", "80 dash down", "90 dash up"}
            << ".0-60 -120-300";
        *row("dot tapped again during its own element is remembered")
            << b << 60 << QStringList{"0 dot down", "20 dot up", "40 dot down", "50 dot up"}
            << ".0-60 .120-180";
        *row("a press while idle starts at once")
            << b << 60 << QStringList{"0 dot down", "10 dot up", "500 dash down", "510 dash up"}
            << ".0-60 -500-680";
        *row("both pressed at once while idle: the first press starts")
            << b << 60 << QStringList{"0 dash down", "0 dot down", "5 dash up", "5 dot up"}
            << "-0-180 .240-300";
    }
    // The example at 20 WPM and at the bounds of the speed range: press dot, dash 10 ms later,
    // hold both for 3 units, release both.
    for (const int unit : {60, 240, 20}) {
        const QStringList squeeze{"0 dot down", "10 dash down",
                                  QStringLiteral("%1 dot up").arg(3 * unit),
                                  QStringLiteral("%1 dash up").arg(3 * unit)};
        const QString dot = QStringLiteral(".0-%1").arg(unit);
        const QString dash = QStringLiteral("-%1-%2").arg(2 * unit).arg(5 * unit);
        QTest::addRow("squeeze released in the dash, unit %d ms, mode A", unit)
            << false << unit << squeeze << dot + u' ' + dash;
        QTest::addRow("squeeze released in the dash, unit %d ms, mode B", unit)
            << true << unit << squeeze
            << dot + u' ' + dash + QStringLiteral(" .%1-%2").arg(6 * unit).arg(7 * unit);
    }
    // A long squeeze alternates; released during the fourth element (a dash).
    const QStringList longSqueeze{"0 dot down", "10 dash down", "500 dot up", "500 dash up"};
    QTest::newRow("long squeeze, mode A")
        << false << 60 << longSqueeze << ".0-60 -120-300 .360-420 -480-660";
    QTest::newRow("long squeeze, mode B")
        << true << 60 << longSqueeze << ".0-60 -120-300 .360-420 -480-660 .720-780";
    // Released in the space after the dash: the squeeze held through the whole dash.
    const QStringList spaceRelease{"0 dot down", "10 dash down", "310 dot up", "310 dash up"};
    QTest::newRow("squeeze released in the element space, mode A")
        << false << 60 << spaceRelease << ".0-60 -120-300";
    QTest::newRow("squeeze released in the element space, mode B")
        << true << 60 << spaceRelease << ".0-60 -120-300 .360-420";
    // Only the dash released during the squeeze: the dot goes on alone, in either mode.
    const QStringList dashLetGo{"0 dot down", "10 dash down", "150 dash up", "400 dot up"};
    QTest::newRow("dash let go, dot held, mode A")
        << false << 60 << dashLetGo << ".0-60 -120-300 .360-420";
    QTest::newRow("dash let go, dot held, mode B")
        << true << 60 << dashLetGo << ".0-60 -120-300 .360-420";
}

void TestIambicKeyer::keying()
{
    QFETCH(bool, modeB);
    QFETCH(int, unitMs);
    QFETCH(QStringList, script);
    QFETCH(QString, sent);
    IambicKeyer keyer(modeB ? IambicKeyer::Mode::B : IambicKeyer::Mode::A, unitMs * Ms);
    QCOMPARE(run(keyer, script), sent);
    QVERIFY(!keyer.busy());
}

void TestIambicKeyer::speedChangesBetweenElements()
{
    // A held dot at 60 ms; the unit halves during the first dot: the dot and its space keep
    // their length, the next elements take the new one.
    IambicKeyer keyer(IambicKeyer::Mode::A, 60 * Ms);
    QList<IambicKeyer::Sent> sent = keyer.paddle(Element::Dot, true, 0);
    keyer.setUnit(30 * Ms);
    QCOMPARE(keyer.nextDecision(), 120 * Ms);
    sent << keyer.advance(200 * Ms);
    sent << keyer.paddle(Element::Dot, false, 200 * Ms);
    sent << keyer.advance(1000 * Ms);
    const QList<IambicKeyer::Sent> expected{{Element::Dot, 0, 60 * Ms},
                                            {Element::Dot, 120 * Ms, 150 * Ms},
                                            {Element::Dot, 180 * Ms, 210 * Ms}};
    QCOMPARE(sent, expected);
}

void TestIambicKeyer::releaseAllStopsAfterTheElement()
{
    // Focus lost in the middle of a squeeze: the element ends as timed, and the dot pressed
    // during the dash is still sent (in mode B it is also the one element that a released
    // squeeze adds); nothing follows it.
    for (const auto mode : {IambicKeyer::Mode::A, IambicKeyer::Mode::B}) {
        IambicKeyer keyer(mode, 60 * Ms);
        keyer.paddle(Element::Dash, true, 0);
        keyer.paddle(Element::Dot, true, 50 * Ms);
        keyer.advance(100 * Ms);
        QVERIFY(keyer.releaseAll(100 * Ms).isEmpty());
        const QList<IambicKeyer::Sent> after = keyer.advance(10000 * Ms);
        QCOMPARE(after.size(), 1);
        QCOMPARE(after[0], (IambicKeyer::Sent{Element::Dot, 240 * Ms, 300 * Ms}));
    }
}

void TestIambicKeyer::decisionsFallDueAtTheEndOfEachSpace()
{
    IambicKeyer keyer(IambicKeyer::Mode::A, 60 * Ms);
    QCOMPARE(keyer.nextDecision(), IambicKeyer::Never);
    keyer.paddle(Element::Dash, true, 7 * Ms);
    QCOMPARE(keyer.nextDecision(), (7 + 180 + 60) * Ms);
    // Nothing is decided before it falls due, even with a release in between.
    QVERIFY(keyer.advance(246 * Ms).isEmpty());
    QVERIFY(keyer.busy());
    keyer.paddle(Element::Dash, false, 246 * Ms);
    QVERIFY(keyer.advance(247 * Ms).isEmpty());
    QVERIFY(!keyer.busy());
    QCOMPARE(keyer.nextDecision(), IambicKeyer::Never);
    // Decisions taken ahead of time: a press given a time before the end of the last element
    // space starts its element when that space ends.
    IambicKeyer early(IambicKeyer::Mode::A, 60 * Ms);
    early.paddle(Element::Dot, true, 10 * Ms);
    early.paddle(Element::Dot, false, 20 * Ms);
    QVERIFY(early.advance(135 * Ms).isEmpty()); // the space ends at 130
    const QList<IambicKeyer::Sent> late = early.paddle(Element::Dash, true, 125 * Ms);
    QCOMPARE(late, (QList<IambicKeyer::Sent>{{Element::Dash, 130 * Ms, 310 * Ms}}));
}

QTEST_GUILESS_MAIN(TestIambicKeyer)
#include "tst_iambic_keyer.moc"
