// Placing a keyer's elements on a player's time line: exact lengths and spaces within a run of
// elements whatever the jitter of the read-position estimate, a fresh anchor after a pause or
// drift, and never a start behind what the output can still change.
#include "sound/ElementTimeline.h"

#include <QtTest>

namespace {
constexpr int Rate = 48000;
constexpr qint64 Ms = 1000000;
constexpr qint64 Unit = 48 * Ms; // 25 WPM: 2304 samples
constexpr qint64 Margin = 5 * Ms;
} // namespace

class TestElementTimeline : public QObject
{
    Q_OBJECT
private slots:
    void runOfElementsIsExactDespiteJitter();
    void pauseDriftAndLateCommandsTakeAFreshAnchor_data();
    void pauseDriftAndLateCommandsTakeAFreshAnchor();
    void elementMovedByTheOutputMovesTheRun();
};

void TestElementTimeline::runOfElementsIsExactDespiteJitter()
{
    ElementTimeline timeline(Margin);
    // An idle press: the element starts now, so it goes a margin after the read position.
    const qint64 t0 = 1000 * Ms;
    auto [start, end] = timeline.place(t0, t0 + Unit, 2 * Unit, Rate, 50000, t0);
    QCOMPARE(start, 50000 + 240);
    QCOMPARE(end - start, 2304);
    // Dot, dash, dot... each decided 10 ms ahead, the estimate off by up to +-1 ms each time.
    const qint64 lengths[] = {3 * Unit, Unit, 3 * Unit, 3 * Unit, Unit};
    const qint64 jitter[] = {48, -31, 12, -48, 40}; // samples
    qint64 elementStart = t0 + 2 * Unit;
    for (int i = 0; i < 5; ++i) {
        const qint64 now = elementStart - 10 * Ms;
        const qint64 read = 50000 + (now - t0) * Rate / 1000000000 + jitter[i];
        const auto [s, e] =
            timeline.place(elementStart, elementStart + lengths[i], 2 * Unit, Rate, read, now);
        QCOMPARE(s, start + (elementStart - t0) * Rate / 1000000000);
        QCOMPARE(e - s, lengths[i] * Rate / 1000000000);
        elementStart += lengths[i] + Unit;
    }
}

void TestElementTimeline::pauseDriftAndLateCommandsTakeAFreshAnchor_data()
{
    // After an element [0, 48 ms) anchored at read position 10000 + margin at time 0, the
    // next element starts at `next` ms, decided at `now` ms with the estimate `read`.
    QTest::addColumn<qint64>("next");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<qint64>("read");
    QTest::addColumn<qint64>("expected");
    const qint64 anchored = 10240; // start of the first element
    // Within the run: from the anchor (96 ms = 4608 samples on), the estimate ignored.
    QTest::newRow("follows") << qint64(96) << qint64(86) << qint64(10000 + 4128 + 60)
                             << anchored + 4608;
    // A silence longer than the gap allowed: placed where the estimate says.
    QTest::newRow("after a pause") << qint64(200) << qint64(190) << qint64(10000 + 9120 + 60)
                                   << qint64(10000 + 9120 + 60 + 480);
    // The estimate 4 ms early or late (a sink block of jitter): still the anchor's place.
    QTest::newRow("estimate 4 ms late")
        << qint64(96) << qint64(86) << qint64(10000 + 4128 - 192) << anchored + 4608;
    QTest::newRow("estimate 4 ms early")
        << qint64(96) << qint64(86) << qint64(10000 + 4128 + 192) << anchored + 4608;
    // The sample clock has drifted so far that the anchor runs 15 ms ahead of the estimate:
    // a fresh anchor, or the latency would keep growing.
    QTest::newRow("drifted ahead") << qint64(96) << qint64(86) << qint64(10000 + 4128 - 720)
                                   << qint64(10000 + 4128 - 720 + 480);
    // Decided so late that the anchored start is already read: a margin after the estimate.
    QTest::newRow("late") << qint64(96) << qint64(104) << qint64(10000 + 4992)
                          << qint64(10000 + 4992 + 240);
}

void TestElementTimeline::pauseDriftAndLateCommandsTakeAFreshAnchor()
{
    QFETCH(qint64, next);
    QFETCH(qint64, now);
    QFETCH(qint64, read);
    QFETCH(qint64, expected);
    ElementTimeline timeline(Margin);
    QCOMPARE(timeline.place(0, Unit, 2 * Unit, Rate, 10000, 0).first, 10240);
    const auto [s, e] = timeline.place(next * Ms, next * Ms + Unit, 2 * Unit, Rate, read, now * Ms);
    QCOMPARE(s, expected);
    QCOMPARE(e - s, 2304);
}

void TestElementTimeline::elementMovedByTheOutputMovesTheRun()
{
    // The output took the first element late and moved it 300 samples: the next element of the
    // run keeps its exact space after it instead of starting 300 samples early.
    ElementTimeline timeline(Margin);
    const qint64 e1 = timeline.place(0, Unit, 2 * Unit, Rate, 10000, 0, 0).second;
    const auto [s2, e2] =
        timeline.place(2 * Unit, 3 * Unit, 2 * Unit, Rate, 10000 + 4128, 86 * Ms, 300);
    QCOMPARE(s2 - (e1 + 300), 2304);
    QCOMPARE(e2 - s2, 2304);
}

QTEST_GUILESS_MAIN(TestElementTimeline)
#include "tst_element_timeline.moc"
