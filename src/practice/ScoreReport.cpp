/*
 * Puts a score into readable form: ScoreErrorRows lays the alignment out as three rows of equal
 * length and cuts them into pieces, and ConfusionText words a single confusion.
 */
#include "practice/ScoreReport.h"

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
    // A width of 0 would give pieces of no length, and the loop below would never end.
    width = std::max<qsizetype>(width, 1);
    for (qsizetype at = 0; at < whole.sent.size();) {
        qsizetype length = std::min(width, whole.sent.size() - at);
        if (at + length < whole.sent.size()) {
            // With width 5, "AB CDEF" is cut after the space at index 2, into "AB " and "CDEF". A
            // space before `at` belongs to an earlier piece; then a word longer than the width is
            // cut at the width.
            const qsizetype space = whole.sent.lastIndexOf(u' ', at + length - 1);
            if (space >= at)
                length = space + 1 - at;
        }
        // One cut serves the three rows, which keeps their columns facing each other.
        pieces.append({whole.sent.mid(at, length), whole.received.mid(at, length),
                       whole.marks.mid(at, length)});
        at += length;
    }
    return pieces;
}

QString ConfusionText(const Confusion &confusion, ExerciseKind kind, const PracticeTexts &texts)
{
    auto name = [&texts](QChar c) { return c == u' ' ? texts.text(ptWordSpace) : QString(c); };
    const QString often =
        confusion.count == 1 ? texts.text(ptOnce) : texts.text(ptTimes).arg(confusion.count);
    // A null side tells the kind of error, so it is tested before a name is made of it.
    if (confusion.sent.isNull())
        return texts.text(ptExtra).arg(name(confusion.received), often);
    if (confusion.received.isNull())
        return texts.text(ptMissed).arg(name(confusion.sent), often);
    return texts.text(kind == ExerciseKind::Copy ? ptHeardAs : ptReadAs)
        .arg(name(confusion.sent), name(confusion.received), often);
}
