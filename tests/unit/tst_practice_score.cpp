// The scorer: how a received text is aligned with the text sent, the accuracy, the errors in
// place and the confusions counted per character.
#include "morse/TextDistance.h"
#include "practice/PracticeScore.h"
#include "practice/ScoreReport.h"

#include <QtTest>

namespace {

// Joins the pieces again, so the alignment rows can be compared as whole strings wherever
// ScoreErrorRows() may have broken them. The three rows are joined in step and stay aligned column
// by column.
ErrorRows wholeRows(const PracticeScore &score)
{
    ErrorRows whole;
    for (const ErrorRows &piece : ScoreErrorRows(score, 1000)) {
        whole.sent += piece.sent;
        whole.received += piece.received;
        whole.marks += piece.marks;
    }
    return whole;
}

} // namespace

class TestPracticeScore : public QObject
{
    Q_OBJECT
private slots:
    void alignment_data();
    void alignment();
    void theNinetyPercentLine_data();
    void theNinetyPercentLine();
    void confusions_data();
    void confusions();
    void confusionTexts_data();
    void confusionTexts();
    void longRowsBreakAfterWordSpaces();
};

void TestPracticeScore::alignment_data()
{
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("sentRow");
    QTest::addColumn<QString>("receivedRow");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<int>("errors");
    // Whole tenths of a percent, rounded down: one error in 9 characters is 888.8 and is expected
    // as 888.
    QTest::addColumn<int>("permille");
    // The texts, then the rows of the errors in place, the errors and the accuracy in tenths
    // of a percent.
    auto row = [](const char *name, const QString &sent, const QString &received,
                  const QString &sentRow, const QString &receivedRow, const QString &marks,
                  int errors, int permille) {
        QTest::newRow(name) << sent << received << sentRow << receivedRow << marks << errors
                            << permille;
    };
    // In the marks a blank stands for a right character, ^ for a wrong one, - for a missed one and
    // + for an extra one. An underscore fills the row that has no character at that place.
    row("copied right", "KMRS UAPT", "KMRS UAPT", //
        "KMRS UAPT", "KMRS UAPT", "         ", 0, 1000);
    // The word space counts as a character sent, so this text has 10 and one error costs a tenth.
    row("a wrong character", "KMRSV UAPT", "KMRS4 UAPT", //
        "KMRSV UAPT", "KMRS4 UAPT", "    ^     ", 1, 900);
    row("a missing character", "KMRS UAPT", "KMS UAPT", //
        "KMRS UAPT", "KM_S UAPT", "  -      ", 1, 888);
    // The accuracy is measured against the text sent, here 8 characters, and not against the
    // longer text received: 7 of 8 is 875.
    row("an extra character", "KMS UAPT", "KMRS UAPT", //
        "KM_S UAPT", "KMRS UAPT", "  +      ", 1, 875);
    row("a missing word space runs two groups together", "KMRS UAPT", "KMRSUAPT", //
        "KMRS UAPT", "KMRS_UAPT", "    -    ", 1, 888);
    row("an extra word space splits a group", "KMRS", "KM RS", //
        "KM_RS", "KM RS", "  +  ", 1, 750);
    // Runs of blanks, tabs and line breaks shrink to one word space, and those at either end
    // vanish, before the texts are aligned.
    row("case and blanks do not count", "KMRS  UAPT\n", "  kmrs\tUaPt \r\n", //
        "KMRS UAPT", "KMRS UAPT", "         ", 0, 1000);
    // The word space is missed along with the four letters, which makes five errors.
    row("nothing typed: every character missed", "KM RS", " \n", //
        "KM RS", "_____", "-----", 5, 0);
    // There is no length to divide by here. Any extra character gives 0, while the next row, with
    // both texts empty, counts as fully right.
    row("nothing sent, something typed: every character extra", "", "KM", //
        "__", "KM", "++", 2, 0);
    row("nothing sent, nothing typed", "", "", "", "", "", 0, 1000);
    // One substitution and three extras are 4 errors against a length of 1, so the accuracy is
    // held at 0.
    row("more errors than characters sent: accuracy 0, not below", "K", "MMMM", //
        "K___", "MMMM", "^+++", 4, 0);
    // Of the alignments of equal cost, the one that pairs characters from the start.
    row("a wrong and a missing character in one group", "VVKKM TT", "V4KM TT", //
        "VVKKM TT", "V4K_M TT", " ^ -    ", 2, 750);
    row("Cyrillic without case", QString::fromUtf8("ЖУК"), QString::fromUtf8("жук"),
        QString::fromUtf8("ЖУК"), QString::fromUtf8("ЖУК"), "   ", 0, 1000);
}

void TestPracticeScore::alignment()
{
    QFETCH(QString, sent);
    QFETCH(QString, received);
    QFETCH(QString, sentRow);
    QFETCH(QString, receivedRow);
    QFETCH(QString, marks);
    QFETCH(int, errors);
    QFETCH(int, permille);
    const PracticeScore score(sent, received);
    const ErrorRows rows = wholeRows(score);
    QCOMPARE(rows.sent, sentRow);
    QCOMPARE(rows.received, receivedRow);
    QCOMPARE(rows.marks, marks);
    QCOMPARE(score.errors(), errors);
    // The alignment's errors are the distance of the one edit-distance implementation.
    QCOMPARE(score.errors(), EditDistance(score.sent(), score.received()));
    QCOMPARE(score.accuracyPermille(), permille);
    // The fraction may lie anywhere from the rounded-down permille up to, but not including, the
    // next one, so 8 of 9 fits 888.
    QVERIFY(score.accuracy() * 1000 >= permille && score.accuracy() * 1000 < permille + 1);
}

void TestPracticeScore::theNinetyPercentLine_data()
{
    QTest::addColumn<QString>("received");
    QTest::addColumn<bool>("passes");
    // 20 characters sent, word space included.
    QTest::newRow("no error") << "KMRSU APTLO WIKMR SU" << true;
    // O is taken for 4 and the last U is missed. 18 of 20 is exactly 90 %, and the limit itself
    // passes.
    QTest::newRow("two errors: 90 %, passes") << "KMRSU APTL4 WIKMR S" << true;
    QTest::newRow("three errors: 85 %, does not") << "KMRSU APTL4 W KMR S" << false;
}

void TestPracticeScore::theNinetyPercentLine()
{
    QFETCH(QString, received);
    QFETCH(bool, passes);
    const PracticeScore score(QStringLiteral("KMRSU APTLO WIKMR SU"), received);
    QCOMPARE(score.length(), 20);
    QCOMPARE(score.passes(), passes);
    // passes() and the floating-point accuracy have to agree even for 18 of 20, which falls right
    // on the limit.
    QCOMPARE(score.accuracy() >= 0.9, passes);
}

void TestPracticeScore::confusions_data()
{
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QList<Confusion>>("confusions");
    // A null QChar stands for the side that has no character: as the second member it means
    // missed, as the first it means extra. The expected list runs from the highest count to the
    // lowest, and the comparison depends on that order.
    QTest::newRow("V heard as 4 three times, K missed twice, an extra G")
        << "AVBKC VDKEVF"
        << "A4BC 4DE4FG"
        << QList<Confusion>{{u'V', u'4', 3}, {u'K', QChar(), 2}, {QChar(), u'G', 1}};
    // A word space has its own entry here, unlike in the history per character, which leaves it
    // out.
    QTest::newRow("a missed word space") << "AB CD"
                                         << "ABCD" << QList<Confusion>{{u' ', QChar(), 1}};
    QTest::newRow("no errors, no confusions") << "AB CD"
                                              << "ab cd" << QList<Confusion>{};
}

void TestPracticeScore::confusions()
{
    QFETCH(QString, sent);
    QFETCH(QString, received);
    QFETCH(QList<Confusion>, confusions);
    const PracticeScore score(sent, received);
    QCOMPARE(score.confusions(), confusions);
    // Every error must belong to exactly one confusion, so the counts add up to the total; in the
    // first row 3 + 2 + 1 = 6.
    qint64 counted = 0;
    for (const Confusion &c : score.confusions())
        counted += c.count;
    QCOMPARE(counted, score.errors());
}

void TestPracticeScore::confusionTexts_data()
{
    QTest::addColumn<Confusion>("confusion");
    // The exercise kind travels through the table as an int and is cast back in the test. It
    // decides between the wordings heard as and read as.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    const int copy = int(ExerciseKind::Copy), send = int(ExerciseKind::Send);
    QTest::newRow("heard as, copying")
        << Confusion{u'V', u'4', 3} << copy << "V heard as 4: 3 times";
    QTest::newRow("read as, sending") << Confusion{u'V', u'4', 3} << send << "V read as 4: 3 times";
    // A count of 1 takes the singular, time instead of times.
    QTest::newRow("missed, once") << Confusion{u'K', QChar(), 1} << copy << "K missed: 1 time";
    QTest::newRow("missed twice") << Confusion{u'K', QChar(), 2} << copy << "K missed: 2 times";
    QTest::newRow("extra") << Confusion{QChar(), u'E', 4} << copy << "extra E: 4 times";
    // A blank would be invisible in the sentence, so the word space is spelled out on either side
    // of it.
    QTest::newRow("a word space missed")
        << Confusion{u' ', QChar(), 1} << copy << "word space missed: 1 time";
    QTest::newRow("a word space heard for a character")
        << Confusion{u'T', u' ', 2} << copy << "T heard as word space: 2 times";
}

void TestPracticeScore::confusionTexts()
{
    QFETCH(Confusion, confusion);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QCOMPARE(ConfusionText(confusion, ExerciseKind(kind)), text);
}

void TestPracticeScore::longRowsBreakAfterWordSpaces()
{
    const QString sent = QStringLiteral("KMRSU APTLO WIKMR SUAPT LOWIK MRSUAPTLOWIKMRSU");
    // Replacing one letter by another keeps both texts the same length, so the sent row gets no
    // filler and its pieces can be compared with the original text.
    const PracticeScore score(sent, QString(sent).replace(u'W', u'M'));
    // With a width of 14 the first two groups and their spaces take 12, and the third group no
    // longer fits. LOWIK stands alone because the run of 16 after it does not fit in the 8 columns
    // left; that run is then cut into 14 and 2.
    const QList<ErrorRows> pieces = ScoreErrorRows(score, 14);
    QStringList sentPieces;
    for (const ErrorRows &piece : pieces) {
        sentPieces << piece.sent;
        // The rows are shown under each other, so all three must be cut at the same columns.
        QCOMPARE(piece.received.size(), piece.sent.size());
        QCOMPARE(piece.marks.size(), piece.sent.size());
    }
    // Two groups a piece where they fit; a run longer than a piece is cut at its width.
    QCOMPARE(sentPieces,
             QStringList({"KMRSU APTLO ", "WIKMR SUAPT ", "LOWIK ", "MRSUAPTLOWIKMR", "SU"}));
    // The second piece starts with the W that was changed to M, hence one mark followed by 11
    // blanks. The trailing word space belongs to the piece it ends.
    QCOMPARE(pieces[1].marks, QStringLiteral("^           "));
    QCOMPARE(pieces[1].received, QStringLiteral("MIKMR SUAPT "));
}

QTEST_GUILESS_MAIN(TestPracticeScore)
#include "tst_practice_score.moc"
