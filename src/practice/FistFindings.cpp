/*
 * Turns the clusters of a fist picture into findings, and a finding into words. FistFindings()
 * compares dashes with dots, then the gap classes with their ideal lengths, then looks at the
 * spread of the classes; it reports the timing as close to ideal when none of these adds a fault.
 * The text functions compute ids from enum values, so the order of the text ids is tied to
 * FistClass.
 */
#include "practice/FistFindings.h"

#include "practice/PracticeTexts.h"

#include <cmath>

namespace {

bool judged(const FistCluster &c)
{
    return c.units.size() >= FistMinLengths;
}

int nameId(FistClass c)
{
    // Needs the five name ids to be consecutive and in the order of FistClass, starting with the
    // dots.
    return ptFistDots + int(c);
}

// The text of a short or long gap class.
int lengthId(FistClass c, FistFinding::Kind kind)
{
    const int shortId = c == FistClass::ElementGap     ? ptFistElementGapsShort
                        : c == FistClass::CharacterGap ? ptFistCharacterGapsShort
                                                       : ptFistWordGapsShort;
    // Needs each long text's id to follow directly after its short one.
    return kind == FistFinding::Short ? shortId : shortId + 1;
}

QString number(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

QList<FistFinding> FistFindings(const FistPicture &picture)
{
    QList<FistFinding> findings;
    const FistCluster &dots = picture.cluster(FistClass::Dot);
    const FistCluster &dashes = picture.cluster(FistClass::Dash);
    bool off = false;
    if (judged(dots) && judged(dashes)) {
        const double ratio = dashes.median / dots.median;
        findings.append({FistFinding::DashRatio, FistClass::Dash, ratio});
        off = ratio < FistDashRatioLow || ratio > FistDashRatioHigh;
    }
    // The dash ratio is listed whether good or bad, so it must not count as a fault. Comparing
    // with this size later shows whether a gap or spread finding was added; `off` covers the
    // ratio.
    const qsizetype figures = findings.size();
    for (const FistClass c : {FistClass::ElementGap, FistClass::CharacterGap, FistClass::WordGap}) {
        const FistCluster &gaps = picture.cluster(c);
        if (!judged(gaps))
            continue;
        const double ratio = gaps.median / FistIdealUnits(c);
        // A character gap median of 2.2 gives 2.2 / 3 = 0.73, times 1.25 is 0.92, so it is short;
        // 4.2 gives 1.4, so it is long. The finding carries the median, not the ratio.
        if (ratio * FistLengthTolerance < 1)
            findings.append({FistFinding::Short, c, gaps.median});
        else if (ratio > FistLengthTolerance)
            findings.append({FistFinding::Long, c, gaps.median});
    }
    for (int i = 0; i < FistClassCount; ++i) {
        const FistCluster &c = picture.clusters[size_t(i)];
        if (judged(c) && c.spread > FistSpreadTolerance)
            findings.append({FistFinding::Uneven, FistClass(i), 100 * c.spread});
    }
    if (!off && findings.size() == figures && !picture.isEmpty())
        findings.append({FistFinding::CloseToIdeal, FistClass::Dot, 0});
    return findings;
}

QString FistClassName(FistClass c, const PracticeTexts &texts)
{
    return texts.text(nameId(c));
}

QString FistFindingText(const FistFinding &finding, const PracticeTexts &texts)
{
    switch (finding.kind) {
    case FistFinding::DashRatio:
        return texts.text(ptFistDashRatio).arg(number(finding.value));
    case FistFinding::Short:
    case FistFinding::Long:
        return texts.text(lengthId(finding.what, finding.kind)).arg(number(finding.value));
    case FistFinding::Uneven:
        return texts.text(ptFistUneven)
            .arg(FistClassName(finding.what, texts), QString::number(std::lround(finding.value)));
    case FistFinding::CloseToIdeal:
        break;
    }
    return texts.text(ptFistCloseToIdeal);
}
