// The fist picture of a sending exercise: marks and gaps in units of the tracked speed, sorted
// into their classes at the sender's own boundaries, and what they tell in words.
#include "practice/FistFindings.h"
#include "practice/FistPicture.h"
#include "practice/PracticeTexts.h"

#include <QtTest>

namespace {

using Units = QList<double>;

// The lengths of a hand keyed at a unit of `unitMs`, marks and gaps in units.
QList<KeyedLength> keyed(const Units &marks, const Units &gaps, double unitMs = 60)
{
    QList<KeyedLength> lengths;
    for (double u : marks)
        lengths.append({true, u * unitMs, unitMs});
    for (double u : gaps)
        lengths.append({false, u * unitMs, unitMs});
    return lengths;
}

// A hand: each class's lengths around its median, a few percent either way.
Units around(double median, int count)
{
    Units units;
    for (int i = 0; i < count; ++i)
        units.append(median * (1 + 0.03 * ((i % 3) - 1)));
    return units;
}

// Lengths repeated from `medians` (dots, dashes, element, character, word gaps), 6 of each.
QList<KeyedLength> hand(double dot, double dash, double elementGap, double charGap, double wordGap)
{
    return keyed(around(dot, 6) + around(dash, 6),
                 around(elementGap, 6) + around(charGap, 6) + around(wordGap, 6));
}

} // namespace

Q_DECLARE_METATYPE(QList<KeyedLength>)
Q_DECLARE_METATYPE(QList<FistFinding>)

class TestPracticeFist : public QObject
{
    Q_OBJECT
private slots:
    void clusters_data();
    void clusters();
    void lengthsInTheUnitOfTheirMoment();
    void spreadIsHalfTheInterquartileRange();
    void findings_data();
    void findings();
    void findingsInWords_data();
    void findingsInWords();
};

void TestPracticeFist::clusters_data()
{
    QTest::addColumn<QList<KeyedLength>>("lengths");
    // Medians of dots, dashes, element, character and word gaps (0: none), then the pauses.
    QTest::addColumn<Units>("medians");
    QTest::addColumn<int>("pauses");

    QTest::newRow("the ideal fist") << hand(1, 3, 1, 3, 7) << Units{1, 3, 1, 3, 7} << 0;
    // A fixed boundary at two units would cut these dashes in half.
    QTest::newRow("dashes two dots long: the boundary follows the hand")
        << keyed({0.9, 1, 1.1, 1.2, 1.8, 1.9, 2, 2.1, 2.2}, {}) << Units{1.05, 2, 0, 0, 0} << 0;
    QTest::newRow("short character gaps beside word gaps")
        << hand(1, 2.6, 1, 2.1, 7) << Units{1, 2.6, 1, 2.1, 7} << 0;
    QTest::newRow("uneven dots, no dashes: not cut in two")
        << keyed({0.6, 0.8, 1, 1.3, 1.5}, {}) << Units{1, 0, 0, 0, 0} << 0;
    QTest::newRow("character gaps hardly longer than element gaps")
        << keyed({}, {0.8, 0.9, 1, 1, 1.6, 1.7, 1.8, 1.9}) << Units{0, 0, 0.95, 1.75, 0} << 0;
    // Only dashes: no split of them into dots and dashes, however they stray.
    QTest::newRow("only dashes, some long ones")
        << keyed({2.6, 2.8, 3, 3, 3.2, 3.9}, {}) << Units{0, 3, 0, 0, 0} << 0;
    // E and T keyed with character and word gaps only.
    QTest::newRow("no element gaps")
        << keyed({1, 3}, {3, 3.2, 2.9, 7, 6.5, 7.5}) << Units{1, 3, 0, 3, 7} << 0;
    // One word: a long character gap is not taken for a word gap.
    QTest::newRow("one word: no word gaps")
        << keyed({}, {1, 1, 2.5, 3, 3, 3.5, 4}) << Units{0, 0, 1, 3, 0} << 0;
    // Farnsworth spacing: at the ideal boundary of 5 units these character gaps would be
    // word gaps.
    QTest::newRow("Farnsworth spacing: long character and word gaps")
        << keyed({}, {1, 1, 1, 5.8, 6, 6.5, 14, 15}) << Units{0, 0, 1, 6, 14.5} << 0;
    QTest::newRow("a pause is not spacing")
        << keyed({}, {1, 3, 7, FistPauseUnits + 1, 60}) << Units{0, 0, 1, 3, 7} << 2;
    QTest::newRow("lengths that cannot be measured are left out")
        << (keyed({1}, {3}) + QList<KeyedLength>{{true, 0, 60}, {true, 60, 0}, {false, -5, 60}})
        << Units{1, 0, 0, 3, 0} << 0;
    QTest::newRow("nothing keyed") << QList<KeyedLength>{} << Units{0, 0, 0, 0, 0} << 0;
}

void TestPracticeFist::clusters()
{
    QFETCH(QList<KeyedLength>, lengths);
    QFETCH(Units, medians);
    QFETCH(int, pauses);
    const FistPicture picture = DrawFistPicture(lengths);
    int counted = 0;
    for (int i = 0; i < FistClassCount; ++i) {
        const FistCluster &c = picture.clusters[size_t(i)];
        QVERIFY2(qAbs(c.median - medians[i]) < 1e-9,
                 qPrintable(QStringLiteral("class %1: median %2").arg(i).arg(c.median)));
        QVERIFY(std::is_sorted(c.units.cbegin(), c.units.cend()));
        counted += int(c.units.size());
    }
    QCOMPARE(picture.pauses, pauses);
    // Every measurable length is in exactly one class or a pause.
    const auto measurable = std::count_if(lengths.cbegin(), lengths.cend(),
                                          [](const auto &l) { return l.ms > 0 && l.unitMs > 0; });
    QCOMPARE(counted + pauses, int(measurable));
    QCOMPARE(picture.isEmpty(), counted == 0);
}

void TestPracticeFist::lengthsInTheUnitOfTheirMoment()
{
    // The hand speeds up from 10 to 20 WPM: in the unit of their moment all are dots and
    // dashes of one length each, though in milliseconds the fast dash is the slow dot's.
    const QList<KeyedLength> lengths = {
        {true, 120, 120}, {true, 360, 120}, {true, 120, 120},
        {true, 60, 60},   {true, 180, 60},  {true, 60, 60},
    };
    const FistPicture picture = DrawFistPicture(lengths);
    QCOMPARE(picture.cluster(FistClass::Dot).units, (Units{1, 1, 1, 1}));
    QCOMPARE(picture.cluster(FistClass::Dash).units, (Units{3, 3}));
}

void TestPracticeFist::spreadIsHalfTheInterquartileRange()
{
    const FistPicture picture = DrawFistPicture(keyed({0.6, 0.8, 1, 1.2, 1.4, 3, 3, 3}, {}));
    QCOMPARE(picture.cluster(FistClass::Dot).median, 1.0);
    QVERIFY(qAbs(picture.cluster(FistClass::Dot).spread - 0.2) < 1e-9);
    QCOMPARE(picture.cluster(FistClass::Dash).spread, 0.0);
}

void TestPracticeFist::findings_data()
{
    QTest::addColumn<QList<KeyedLength>>("lengths");
    QTest::addColumn<QList<FistFinding>>("expected");
    using F = FistFinding;

    QTest::newRow("the ideal fist")
        << hand(1, 3, 1, 3, 7)
        << QList<F>{{F::DashRatio, FistClass::Dash, 3}, {F::CloseToIdeal, FistClass::Dot, 0}};
    QTest::newRow("short dashes and short character gaps")
        << hand(1, 2.6, 1, 2.1, 7)
        << QList<F>{{F::DashRatio, FistClass::Dash, 2.6}, {F::Short, FistClass::CharacterGap, 2.1}};
    QTest::newRow("dashes a little short still read as dashes")
        << hand(1, 2.6, 1, 3, 7)
        << QList<F>{{F::DashRatio, FistClass::Dash, 2.6}, {F::CloseToIdeal, FistClass::Dot, 0}};
    QTest::newRow("long element gaps and word gaps")
        << hand(1, 3, 1.4, 3, 9.5)
        << QList<F>{{F::DashRatio, FistClass::Dash, 3},
                    {F::Long, FistClass::ElementGap, 1.4},
                    {F::Long, FistClass::WordGap, 9.5}};
    QTest::newRow("overlong dashes")
        << hand(1, 4, 1, 3, 7) << QList<F>{{F::DashRatio, FistClass::Dash, 4}};
    QTest::newRow("uneven dots") << keyed({0.6, 0.8, 1, 1.3, 1.5, 3, 3, 3}, {})
                                 << QList<F>{{F::DashRatio, FistClass::Dash, 3},
                                             {F::Uneven, FistClass::Dot, 25}};
    QTest::newRow("too few dashes to judge the ratio")
        << keyed({1, 1, 1, 3, 3}, {3, 3, 3}) << QList<F>{{F::CloseToIdeal, FistClass::Dot, 0}};
    QTest::newRow("too few gaps to call them short")
        << keyed({1, 1, 1, 3, 3, 3}, {2, 2})
        << QList<F>{{F::DashRatio, FistClass::Dash, 3}, {F::CloseToIdeal, FistClass::Dot, 0}};
    QTest::newRow("nothing keyed") << QList<KeyedLength>{} << QList<F>{};
}

void TestPracticeFist::findings()
{
    QFETCH(QList<KeyedLength>, lengths);
    QFETCH(QList<FistFinding>, expected);
    const QList<FistFinding> found = FistFindings(DrawFistPicture(lengths));
    QCOMPARE(found.size(), expected.size());
    for (qsizetype i = 0; i < found.size(); ++i) {
        QCOMPARE(found[i].kind, expected[i].kind);
        QCOMPARE(found[i].what, expected[i].what);
        QVERIFY2(qAbs(found[i].value - expected[i].value) < 1e-9,
                 qPrintable(QString::number(found[i].value)));
    }
}

void TestPracticeFist::findingsInWords_data()
{
    QTest::addColumn<BuiltinLanguage>("language");
    QTest::addColumn<QList<KeyedLength>>("lengths");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("English: dashes and short character gaps")
        << BuiltinLanguage::English << hand(1, 2.6, 1, 2.1, 7)
        << QStringList{QStringLiteral("Your dashes are 2.6 dots long."),
                       QStringLiteral("Your character gaps are short, 2.1 units.")};
    QTest::newRow("English: long word gaps and uneven dots")
        << BuiltinLanguage::English << keyed({0.6, 0.8, 1, 1.3, 1.5}, {9.4, 9.5, 9.6})
        << QStringList{QStringLiteral("Your word gaps are long, 9.5 units."),
                       QStringLiteral("Your dots stray by ±25 %.")};
    QTest::newRow("French: close to the ideal")
        << BuiltinLanguage::French << hand(1, 3, 1, 3, 7)
        << QStringList{QStringLiteral("Vos traits durent 3.0 points."),
                       QStringLiteral("Votre rythme est proche de l'idéal.")};
}

void TestPracticeFist::findingsInWords()
{
    QFETCH(BuiltinLanguage, language);
    QFETCH(QList<KeyedLength>, lengths);
    QFETCH(QStringList, expected);
    const PracticeTexts texts = PracticeTexts::builtin(language);
    QStringList words;
    for (const FistFinding &f : FistFindings(DrawFistPicture(lengths)))
        words << FistFindingText(f, texts);
    QCOMPARE(words, expected);
}

QTEST_GUILESS_MAIN(TestPracticeFist)
#include "tst_practice_fist.moc"
