// The timing classifier: text from the durations of marks and spaces alone, at any speed, with
// an uneven hand, a changing speed and stretched spacing; and the timing estimate under it.
#include "listen/MarkSpaceClassifier.h"
#include "morse/MorseDictionary.h"
#include "morse/TimingModel.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

const QByteArray Dictionary = QByteArrayLiteral("A .-\nB -...\nC -.-.\nD -..\nE .\nF ..-.\n"
                                                "G --.\nH ....\nI ..\nK -.-\nM --\nN -.\nO ---\n"
                                                "P .--.\nQ --.-\nR .-.\nS ...\nT -\nW .--\n"
                                                "U ..-\nY -.--\n3 ...--\n7 --...\n");

struct Sending
{
    double wpm = 20;
    double wpmEnd = 0;    // speed at the end (0: constant)
    double spacing = 1;   // character and word gaps stretched by this (Farnsworth)
    double jitter = 0;    // every duration times 1 +- this, at most
    double markExtra = 0; // added to every mark and taken from every gap, in units
};

// Durations in milliseconds, marks positive and spaces negative, of `text` keyed as `how`.
QList<double> key(const QByteArray &text, const TMorseCodesArray &dictionary, const Sending &how)
{
    QRandomGenerator random(7);
    QList<double> out;
    const double end = how.wpmEnd > 0 ? how.wpmEnd : how.wpm;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const double wpm = how.wpm + (end - how.wpm) * double(i) / double(text.size());
        const double unit = UnitMs(wpm);
        auto add = [&](double units, bool mark) {
            const double wobble = 1 + how.jitter * (2 * random.generateDouble() - 1);
            const double extra = mark ? how.markExtra : -how.markExtra;
            out.append((mark ? 1 : -1) * (units + extra) * unit * wobble);
        };
        if (text[i] == ' ') {
            // the gap after the last character
            out.last() = -StandardRhythm.wordGap * how.spacing * unit;
            continue;
        }
        const QByteArray code = dictionary.FindCodeBySymbol(text.mid(i, 1)).value_or("");
        for (char e : code) {
            add(e == '-' ? StandardRhythm.dash : 1, true);
            add(StandardRhythm.elementGap, false);
        }
        out.last() = -StandardRhythm.charGap * how.spacing * unit;
    }
    return out;
}

QByteArray classify(const QList<double> &durations, const TMorseCodesArray &dictionary)
{
    MarkSpaceClassifier classifier(dictionary, "*");
    QByteArray text;
    for (double d : durations) {
        if (d > 0)
            classifier.mark(d);
        else
            classifier.space(-d);
        text += classifier.takeText();
    }
    classifier.finish();
    return text + classifier.takeText();
}

} // namespace

Q_DECLARE_METATYPE(Sending)

class TestListenTiming : public QObject
{
    Q_OBJECT
private slots:
    void textFromDurations_data();
    void textFromDurations();
    void unknownCodeAndOuterSpaces();
    void estimate_data();
    void estimate();
};

void TestListenTiming::textFromDurations_data()
{
    QTest::addColumn<Sending>("how");
    const QByteArray sent = "CQ CQ DE WE7D PSE K";
    QTest::newRow("20 WPM, exact") << Sending{20};
    QTest::newRow("5 WPM, exact") << Sending{5};
    QTest::newRow("60 WPM, exact") << Sending{60};
    QTest::newRow("18 WPM, hand of +-15%") << Sending{18, 0, 1, 0.15};
    QTest::newRow("from 12 up to 30 WPM") << Sending{12, 30};
    QTest::newRow("from 35 down to 14 WPM") << Sending{35, 14};
    QTest::newRow("Farnsworth: 25 WPM characters, gaps times 2.5") << Sending{25, 0, 2.5};
    QTest::newRow("heavy keying: marks a third of a unit long") << Sending{22, 0, 1, 0, 0.33};
}

void TestListenTiming::textFromDurations()
{
    QFETCH(Sending, how);
    TMorseCodesArray dictionary;
    dictionary.loadFromBytes(Dictionary);
    const QByteArray sent = "CQ CQ DE W3KF TEST HOPE YOU READ ME";
    QCOMPARE(classify(key(sent, dictionary, how), dictionary), sent);
}

void TestListenTiming::unknownCodeAndOuterSpaces()
{
    // A code the dictionary lacks gives the unknown symbol; silence before the first mark and
    // after the last adds no space.
    TMorseCodesArray dictionary;
    dictionary.loadFromBytes(Dictionary);
    QList<double> durations{-5000};
    durations += key("SOS", dictionary, Sending{20});
    durations += key("EEE TTT", dictionary, Sending{20}); // ends the word with a long gap
    durations[durations.size() - 1] = -9000;
    // "........" (eight dots) is in no dictionary here.
    QList<double> eightDots;
    for (int i = 0; i < 8; ++i)
        eightDots << 60 << -60;
    eightDots.last() = -420;
    QCOMPARE(classify(durations + eightDots + key("E", dictionary, Sending{20}), dictionary),
             QByteArray("SOSEEE TTT * E"));
}

void TestListenTiming::estimate_data()
{
    QTest::addColumn<QList<double>>("marks");
    QTest::addColumn<QList<double>>("gaps");
    QTest::addColumn<double>("previousUnit");
    QTest::addColumn<double>("unit");
    QTest::addColumn<double>("charGap");
    QTest::addColumn<double>("wordGap");

    // Marks of 60 and 180 ms, gaps of 60, 180 and 420: 20 WPM.
    const QList<double> marks20{60, 180, 60, 60, 180, 180, 60, 180, 60, 60};
    const QList<double> gaps20{60, 180, 60, 420, 60, 180, 60, 60, 180};
    QTest::newRow("20 WPM: dots, dashes and three kinds of gap")
        << marks20 << gaps20 << 0.0 << 60.0 << 180.0 << 420.0;
    QTest::newRow("dots alone, with the unit known, stay dots")
        << QList<double>{100, 100, 100, 100} << QList<double>{100, 100, 300} << 100.0 << 100.0
        << 300.0 << 700.0;
    QTest::newRow("dashes alone, with the unit known, stay dashes")
        << QList<double>{300, 300, 300} << QList<double>{100, 300} << 100.0 << 100.0 << 300.0
        << 700.0;
    QTest::newRow("Farnsworth: gaps of 6 and 14 units learnt, not assumed")
        << marks20 << QList<double>{60, 360, 60, 840, 60, 360, 60, 60, 360} << 0.0 << 60.0 << 360.0
        << 840.0;
    QTest::newRow("a pause of a minute does not pull the word gap")
        << marks20 << QList<double>{60, 180, 60, 420, 60, 180, 420, 60, 180, 60000, 180} << 0.0
        << 60.0 << 180.0 << 420.0;
}

void TestListenTiming::estimate()
{
    QFETCH(QList<double>, marks);
    QFETCH(QList<double>, gaps);
    QFETCH(double, previousUnit);
    QFETCH(double, unit);
    QFETCH(double, charGap);
    QFETCH(double, wordGap);
    const std::optional<TimingEstimate> e =
        EstimateTiming(std::deque<double>(marks.begin(), marks.end()),
                       std::deque<double>(gaps.begin(), gaps.end()), previousUnit);
    QVERIFY(e);
    QCOMPARE(e->unit, unit);
    QCOMPARE(e->charGap, charGap);
    QCOMPARE(e->wordGap, wordGap);
}

QTEST_GUILESS_MAIN(TestListenTiming)
#include "tst_listen_timing.moc"
