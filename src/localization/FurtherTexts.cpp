/*
 * Looks up interface texts by id among the lines last set, with the built-in English standing in
 * for each one that is lacking.
 */
#include "localization/FurtherTexts.h"

#include "localization/BuiltinLanguages.h"

void FurtherTexts::setLines(const QStringList &lines)
{
    m_lines = lines;
}

QString FurtherTexts::text(int id) const
{
    if (id < 1)
        return {};
    // Ids count from 1 and lines from 0. Past the end value() gives an empty string, so short
    // lists and empty lines fall back alike.
    const QString own = m_lines.value(id - 1);
    return own.isEmpty() ? BuiltinFurtherTexts(BuiltinLanguage::English).value(id - 1) : own;
}

FurtherTexts &FurtherTexts::instance()
{
    static FurtherTexts table;
    return table;
}

QString GetFurtherText(int id)
{
    return FurtherTexts::instance().text(id);
}
