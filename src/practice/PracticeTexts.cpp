#include "practice/PracticeTexts.h"

#include "localization/LanguageList.h"

#include <QFile>

namespace {

QStringList load(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("built-in practice texts %s are missing", qPrintable(resource));
    return SplitLanguageLines(file.readAll());
}

} // namespace

const QStringList &BuiltinPracticeTexts(BuiltinLanguage language)
{
    static const QStringList english = load(QStringLiteral(":/lang/English-practice.lng"));
    static const QStringList french = load(QStringLiteral(":/lang/French-practice.lng"));
    static const QStringList russian = load(QStringLiteral(":/lang/Russian-practice.lng"));
    switch (language) {
    case BuiltinLanguage::French:
        return french;
    case BuiltinLanguage::Russian:
        return russian;
    case BuiltinLanguage::English:
        break;
    }
    return english;
}

PracticeTexts PracticeTexts::builtin(BuiltinLanguage language)
{
    return PracticeTexts(BuiltinPracticeTexts(language));
}

PracticeTexts PracticeTexts::fromLanguageList(const QStringList &list)
{
    return PracticeTexts(GetLanguageSection(list, PracticeTextsSection));
}

QString PracticeTexts::text(int id) const
{
    if (id < 1 || id > PracticeTextCount)
        return {};
    const QString own = m_lines.value(id - 1);
    return own.isEmpty() ? BuiltinPracticeTexts(BuiltinLanguage::English).value(id - 1) : own;
}
