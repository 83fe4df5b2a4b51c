#include "morse/TextDistance.h"

#include <QByteArray>
#include <algorithm>
#include <numeric>

namespace {

// The one table of the distance, a row at a time: row[j] is the distance of a[0, i) to
// b[0, j). `choose(i, j, kind)` learns which step reaches each cell at least cost.
template <typename Choose> int distanceTable(QStringView a, QStringView b, Choose &&choose)
{
    QList<int> row(b.size() + 1);
    std::iota(row.begin(), row.end(), 0);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            const bool same = a[i - 1] == b[j - 1];
            const int replace = diagonal + !same;
            row[j] = std::min({replace, above + 1, row[j - 1] + 1});
            choose(i, j,
                   row[j] == replace     ? (same ? AlignmentStep::Match : AlignmentStep::Wrong)
                   : row[j] == above + 1 ? AlignmentStep::Missing
                                         : AlignmentStep::Extra);
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

int EditDistance(QStringView a, QStringView b)
{
    return distanceTable(a, b, [](qsizetype, qsizetype, AlignmentStep::Kind) {});
}

QList<AlignmentStep> EditAlignment(QStringView a, QStringView b)
{
    // The table is filled for the reversed texts and followed back from their ends, that is
    // from the texts' starts: where costs tie, the characters pair up from the start and a
    // character missed or added lies as late as it can ("VVKKM" received as "V4KM" has the
    // second V heard as 4 and the second K missed, not the first V missed).
    QString ra = a.toString(), rb = b.toString();
    std::reverse(ra.begin(), ra.end());
    std::reverse(rb.begin(), rb.end());
    const qsizetype columns = rb.size() + 1;
    // The first row is reached by Extra steps, the first column by Missing ones.
    QByteArray steps((ra.size() + 1) * columns, char(AlignmentStep::Extra));
    for (qsizetype i = 1; i <= ra.size(); ++i)
        steps[i * columns] = char(AlignmentStep::Missing);
    distanceTable(ra, rb, [&](qsizetype i, qsizetype j, AlignmentStep::Kind kind) {
        steps[i * columns + j] = char(kind);
    });

    QList<AlignmentStep> path;
    qsizetype i = ra.size(), j = rb.size();
    while (i > 0 || j > 0) {
        const auto kind = AlignmentStep::Kind(steps[i * columns + j]);
        const qsizetype sent = kind == AlignmentStep::Extra ? -1 : a.size() - i--;
        const qsizetype received = kind == AlignmentStep::Missing ? -1 : b.size() - j--;
        path.append({kind, sent, received});
    }
    return path;
}
