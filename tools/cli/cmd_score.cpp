// keywren-cli score: a copied (or decoded) text against the text that was sent, scored as the
// practice window scores an exercise.
#include "CliCommand.h"

#include "practice/PracticeScore.h"
#include "practice/ScoreReport.h"

#include <QFile>

namespace {

// Each text is aligned with the other in a table of one byte for each pair of characters:
// longer texts than an exercise's would take more memory than a score is worth.
constexpr qsizetype MaxCharacters = 5000;
constexpr qsizetype MaxBytes = 1 << 20;
constexpr qsizetype RowWidth = 80 - 7; // after the rows' labels

QString inputName(const QString &path)
{
    return path == QLatin1String("-") ? QStringLiteral("standard input")
                                      : QStringLiteral("\"%1\"").arg(path);
}

// The text of `path`, or a failure's exit status (reported).
int readText(const QString &path, QString &text)
{
    QFile file;
    if (!CliOpenInput(path, file))
        return CliFail(QStringLiteral("cannot read %1").arg(inputName(path)));
    const QByteArray bytes = file.read(MaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return CliFail(
            QStringLiteral("cannot read %1: %2").arg(inputName(path), file.errorString()));
    text = ScoringForm(QString::fromUtf8(bytes));
    if (bytes.size() > MaxBytes || text.size() > MaxCharacters)
        return CliFail(QStringLiteral("%1 holds more than %2 characters: score one exercise at "
                                      "a time")
                           .arg(inputName(path))
                           .arg(MaxCharacters));
    return 0;
}

// A row under its label, without blanks at its end.
QString line(const QString &label, const QString &row)
{
    QString text = label.leftJustified(7, u' ') + row;
    while (text.endsWith(u' '))
        text.chop(1);
    return text + u'\n';
}

int score(const QStringList &args)
{
    QStringList paths;
    for (const QString &a : args) {
        if (a.startsWith(QLatin1String("--")) || paths.size() == 2)
            return CliFail(QStringLiteral("unexpected argument \"%1\"").arg(a));
        paths << a;
    }
    if (paths.size() < 2)
        return CliFail(QStringLiteral("SENT_FILE and TYPED_FILE are required"));
    if (paths[0] == QLatin1String("-") && paths[1] == QLatin1String("-"))
        return CliFail(QStringLiteral("only one of SENT_FILE and TYPED_FILE can be standard "
                                      "input (-)"));
    QString sent, typed;
    if (const int status = readText(paths[0], sent))
        return status;
    if (const int status = readText(paths[1], typed))
        return status;

    const PracticeScore result(sent, typed);
    const int permille = result.accuracyPermille();
    QString out = QStringLiteral("accuracy %1.%2%\n").arg(permille / 10).arg(permille % 10);
    if (result.errors() > 0) {
        for (const ErrorRows &rows : ScoreErrorRows(result, RowWidth))
            out += u'\n' + line(QStringLiteral("sent"), rows.sent) +
                   line(QStringLiteral("typed"), rows.received) + line(QString(), rows.marks);
        out += u'\n';
        for (const Confusion &c : result.confusions())
            out += ConfusionText(c, ExerciseKind::Copy) + u'\n';
    }
    CliWrite(out.toUtf8());
    return 0;
}

} // namespace

static CliCommand scoreCommand(
    "score",
    {"SENT_FILE TYPED_FILE",
     "score a copied text against the text sent",
     "Scores the text in TYPED_FILE (what a learner copied) against the text in SENT_FILE "
     "(what was sent), as the practice window scores an exercise: without case, and with any "
     "blanks between words as one word space. Prints the accuracy on its first line (1 - "
     "errors / characters sent, word spaces included, rounded down), then the errors in "
     "place: the text sent, the text typed under it (_ where one has nothing facing the "
     "other) and a line that marks each error (^ a character typed wrong, - one missed, + one "
     "typed though nothing was sent there), and each confusion with how often it came. One "
     "of the two files may be -, standard input. Each text may have up to 5000 characters.",
     {},
     "keywren-cli score sent.txt - <<< 'KMRS4 UAPT'"},
    score);
