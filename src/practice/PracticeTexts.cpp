/*
 * Looks a practice text up by its id in a table of lines, with built-in English behind it.
 */
#include "practice/PracticeTexts.h"

#include "localization/LanguageList.h"

PracticeTexts PracticeTexts::builtin(BuiltinLanguage language)
{
    return PracticeTexts(BuiltinPracticeTexts(language));
}

PracticeTexts PracticeTexts::fromLanguageList(const QStringList &list)
{
    return PracticeTexts(GetLanguageSection(list, PracticeTextsSection));
}

PracticeTexts PracticeTexts::forLanguage(std::optional<BuiltinLanguage> builtin,
                                         const QStringList &list)
{
    return builtin ? PracticeTexts::builtin(*builtin) : fromLanguageList(list);
}

QString PracticeTexts::text(int id) const
{
    if (id < 1 || id > PracticeTextCount)
        return {};
    // Ids count from 1 and lines from 0. A line past the end reads as empty, so a default table is
    // English throughout.
    const QString own = m_lines.value(id - 1);
    return own.isEmpty() ? BuiltinPracticeTexts(BuiltinLanguage::English).value(id - 1) : own;
}
