#include "morse/TextDistance.h"

#include <QList>
#include <algorithm>
#include <numeric>

int EditDistance(QStringView a, QStringView b)
{
    // One row of the table at a time: row[j] is the distance of a[0, i) to b[0, j).
    QList<int> row(b.size() + 1);
    std::iota(row.begin(), row.end(), 0);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}
