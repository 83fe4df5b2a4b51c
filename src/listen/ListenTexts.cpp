/*
 * Picks a language's table of listening texts and fills its gaps with English only at lookup.
 */
#include "listen/ListenTexts.h"

#include "localization/LanguageList.h"

ListenTexts ListenTexts::builtin(BuiltinLanguage language)
{
    return ListenTexts(BuiltinListenTexts(language));
}

ListenTexts ListenTexts::forLanguage(std::optional<BuiltinLanguage> builtin,
                                     const QStringList &list)
{
    return builtin ? ListenTexts::builtin(*builtin)
                   : ListenTexts(GetLanguageSection(list, ListenTextsSection));
}

QString ListenTexts::text(int id) const
{
    if (id < 1 || id > ListenTextCount)
        return {};
    // Ids start at 1, rows at 0; value() gives an empty string past the end, so short tables fall
    // back too.
    const QString own = m_lines.value(id - 1);
    return own.isEmpty() ? BuiltinListenTexts(BuiltinLanguage::English).value(id - 1) : own;
}
