// The fist picture as painted: each class's bars stand where its lengths lie on the row's
// scale, the ideal lengths are drawn in where they belong, so a hand off the ideal is seen
// off the dashed line. KEYWREN_SCREENSHOTS=DIR keeps a picture of each case there.
#include "practice/FistFindings.h"
#include "practice/app/FistPictureView.h"

#include <QtTest>

namespace {

using Units = QList<double>;

// Six lengths around `median` of a class, a few percent either way.
void add(QList<KeyedLength> &lengths, bool mark, double median, int count = 8)
{
    for (int i = 0; i < count; ++i)
        lengths.append({mark, 60 * median * (1 + 0.04 * ((i % 3) - 1)), 60});
}

QList<KeyedLength> hand(const Units &medians)
{
    QList<KeyedLength> lengths;
    for (int c = 0; c < FistClassCount; ++c)
        add(lengths, c < 2, medians[c], c == int(FistClass::WordGap) ? 4 : 8);
    return lengths;
}

// The columns of `row`'s bars painted in `color`: first and last, or -1 when none.
QPair<int, int> columnsOf(const QImage &image, const QRectF &area, const QColor &color)
{
    int first = -1, last = -1;
    const QRect cells = area.toAlignedRect();
    for (int x = cells.left(); x <= cells.right(); ++x)
        for (int y = cells.top(); y < cells.bottom(); ++y)
            if (image.pixelColor(x, y) == color) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    return {first, last};
}

} // namespace

class TestPracticeFistView : public QObject
{
    Q_OBJECT
private slots:
    void barsStandWhereTheLengthsLie_data();
    void barsStandWhereTheLengthsLie();
};

void TestPracticeFistView::barsStandWhereTheLengthsLie_data()
{
    QTest::addColumn<Units>("medians"); // dots, dashes, element, character, word gaps
    QTest::newRow("the ideal fist") << Units{1, 3, 1, 3, 7};
    QTest::newRow("short dashes, short character gaps") << Units{1, 2.2, 1, 2.1, 7};
    QTest::newRow("heavy dots, long word gaps") << Units{1.3, 3, 1, 3, 12};
}

void TestPracticeFistView::barsStandWhereTheLengthsLie()
{
    QFETCH(Units, medians);
    FistPictureView view{PracticeTexts()};
    view.resize(600, 320);
    view.setPicture(DrawFistPicture(hand(medians)));
    const QImage image = view.grab().toImage();
    QCOMPARE(image.size(), QSize(600, 320));
    if (const QByteArray dir = qgetenv("KEYWREN_SCREENSHOTS"); !dir.isEmpty())
        image.save(
            QStringLiteral("%1/fist-%2.png")
                .arg(
                    QString::fromLocal8Bit(dir),
                    QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u',')));

    for (int c = 0; c < FistClassCount; ++c) {
        const auto row = c < 2 ? FistPictureView::Marks : FistPictureView::Gaps;
        const QRectF area = view.plotArea(row);
        QVERIFY(area.height() > 50);
        // The bars of the class stand around its lengths: within a bin of their median.
        const auto [first, last] =
            columnsOf(image, area, FistPictureView::classColor(FistClass(c)));
        QVERIFY2(first >= 0, qPrintable(QStringLiteral("class %1 not painted").arg(c)));
        const double bin = area.width() / 48;
        const double at = view.xOf(row, medians[c]);
        const double spread = view.xOf(row, medians[c] * 1.04) - at;
        QVERIFY2(first >= at - spread - 2 * bin && last <= at + spread + 2 * bin,
                 qPrintable(QStringLiteral("class %1 painted from %2 to %3, its lengths at %4")
                                .arg(c)
                                .arg(first)
                                .arg(last)
                                .arg(at)));
        // Its ideal length is drawn in over the bars, dashed, down most of the row.
        const int ideal = qRound(view.xOf(row, FistIdealUnits(FistClass(c))));
        int dashes = 0;
        for (int y = int(area.top()); y < int(area.bottom()); ++y)
            for (int x = ideal - 1; x <= ideal + 1; ++x)
                if (image.pixelColor(x, y) == FistPictureView::idealColor()) {
                    ++dashes;
                    break;
                }
        QVERIFY2(dashes > area.height() / 3,
                 qPrintable(QStringLiteral("ideal line of class %1: %2 px").arg(c).arg(dashes)));
    }
}

QTEST_MAIN(TestPracticeFistView)
#include "tst_practice_fist_view.moc"
