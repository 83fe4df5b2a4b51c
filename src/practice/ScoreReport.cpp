#include "practice/ScoreReport.h"

namespace {

QString characterName(QChar c)
{
    return c == u' ' ? QStringLiteral("word space") : QString(c);
}

} // namespace

QList<ErrorRows> ScoreErrorRows(const PracticeScore &score, qsizetype width)
{
    ErrorRows whole;
    for (const AlignmentStep &step : score.steps()) {
        whole.sent += step.sent < 0 ? QChar(ErrorRows::GapMark) : score.sent()[step.sent];
        whole.received +=
            step.received < 0 ? QChar(ErrorRows::GapMark) : score.received()[step.received];
        switch (step.kind) {
        case AlignmentStep::Match:
            whole.marks += u' ';
            break;
        case AlignmentStep::Wrong:
            whole.marks += ErrorRows::WrongMark;
            break;
        case AlignmentStep::Missing:
            whole.marks += ErrorRows::MissingMark;
            break;
        case AlignmentStep::Extra:
            whole.marks += ErrorRows::ExtraMark;
            break;
        }
    }

    QList<ErrorRows> pieces;
    width = std::max<qsizetype>(width, 1);
    for (qsizetype at = 0; at < whole.sent.size();) {
        qsizetype length = std::min(width, whole.sent.size() - at);
        if (at + length < whole.sent.size()) {
            const qsizetype space = whole.sent.lastIndexOf(u' ', at + length - 1);
            if (space >= at)
                length = space + 1 - at;
        }
        pieces.append({whole.sent.mid(at, length), whole.received.mid(at, length),
                       whole.marks.mid(at, length)});
        at += length;
    }
    return pieces;
}

QString ConfusionText(const Confusion &confusion, ExerciseKind kind)
{
    QString what;
    if (confusion.sent.isNull())
        what = QStringLiteral("extra %1").arg(characterName(confusion.received));
    else if (confusion.received.isNull())
        what = QStringLiteral("%1 missed").arg(characterName(confusion.sent));
    else
        what = QStringLiteral("%1 %2 %3")
                   .arg(characterName(confusion.sent),
                        kind == ExerciseKind::Copy ? QStringLiteral("heard as")
                                                   : QStringLiteral("read as"),
                        characterName(confusion.received));
    return QStringLiteral("%1: %2 %3")
        .arg(what)
        .arg(confusion.count)
        .arg(confusion.count == 1 ? QStringLiteral("time") : QStringLiteral("times"));
}
