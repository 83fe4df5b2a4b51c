/*
 * Computes one FistPicture from the keyed lengths and gives it to the drawing, to the findings
 * written below it, one per line, and to the figures returned for the record, so all three rest on
 * the same data.
 */
#include "practice/app/FistReport.h"

#include "practice/FistFindings.h"
#include "practice/FistPicture.h"
#include "practice/app/FistPictureView.h"

#include <QLabel>
#include <QVBoxLayout>

FistReport::FistReport(PracticeTexts texts, QWidget *parent)
    : QWidget(parent), m_texts(std::move(texts))
{
    m_picture = new FistPictureView(m_texts);
    m_picture->setObjectName(QStringLiteral("fist"));
    m_findings = new QLabel;
    m_findings->setObjectName(QStringLiteral("findings"));
    m_findings->setTextFormat(Qt::PlainText);
    m_findings->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_picture, 1);
    layout->addWidget(m_findings);
}

QJsonObject FistReport::showFist(const QList<KeyedLength> &lengths)
{
    const FistPicture picture = DrawFistPicture(lengths);
    m_picture->setPicture(picture);
    QStringList findings;
    for (const FistFinding &finding : FistFindings(picture))
        findings << FistFindingText(finding, m_texts);
    m_findings->setText(findings.join(u'\n'));
    // PracticeWindow hides the report when it clears a result, so each new picture has to show it
    // again.
    show();
    return FistFigures(picture);
}
