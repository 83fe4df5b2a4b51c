/*
 * Converts the parameter list to and from the settings section of an ini file and patches it from
 * an override text. Overrides are cut twice by SplitOverrideText, first into items and then into
 * row and value, and the patching and checking functions share these cuts. Patching goes on past
 * an item it cannot use, while checking stops at the first bad one and changes nothing.
 */
#include "settings/ProfileFormat.h"

#include "settings/IniFile.h"
#include "settings/IntegerText.h"
#include "settings/ParamTable.h"

namespace ProfileFormat {

QString ParameterItemKey(int index)
{
    return QStringLiteral("ParameterItem") + QString::number(index + 1);
}

QStringList ReadParameterList(const IniFile &ini)
{
    const QString countText = ini.value(SettingsSection, ParameterCountKey, QString());
    // A missing or empty count gives the 53 defaults, but a count of "0" gives an empty list, and
    // "5000" is cut to 4096.
    if (countText.isEmpty())
        return ParamTable::DefaultValues();
    const int count = qBound(0, ParseIntegerText(countText).value_or(0), MaxParameterCount);
    QStringList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list << ini.value(SettingsSection, ParameterItemKey(i), QString());
    return list;
}

void WriteParameterList(IniFile &ini, const QStringList &values)
{
    ini.setValue(SettingsSection, ParameterCountKey, QString::number(values.size()));
    // Items beyond the new count are not removed here; ReadParameterList stops at the count and so
    // ignores them.
    for (int i = 0; i < values.size(); ++i)
        ini.setValue(SettingsSection, ParameterItemKey(i), values[i]);
}

QStringList SplitOverrideText(const QString &text, QChar separator)
{
    QStringList pieces;
    QString piece;
    QChar openQuote;
    auto flush = [&] {
        if (!piece.isEmpty())
            pieces << piece;
        piece.clear();
    };
    for (QChar c : text) {
        // Inside quotes this branch takes each character, separators and line ends included, until
        // the same quote character returns; the other kind is plain text there.
        if (!openQuote.isNull()) {
            piece += c;
            if (c == openQuote)
                openQuote = QChar();
        } else if (c == u'"' || c == u'\'') {
            openQuote = c;
            piece += c;
        } else if (c == separator || c == u'\r' || c == u'\n') {
            flush();
        } else {
            piece += c;
        }
    }
    flush();
    return pieces;
}

void ApplyParameterOverrides(QStringList &list, const QString &overrides, QChar itemSeparator,
                             QChar pairSeparator)
{
    for (const QString &item : SplitOverrideText(overrides, itemSeparator)) {
        // With ; and = as separators, 7="a;b" stays one item, and the quotes that survive the
        // first cut also protect the value in this one. An item such as 24= yields a single piece,
        // so it is skipped and does not empty the row.
        const QStringList pair = SplitOverrideText(item, pairSeparator);
        if (pair.size() != 2)
            continue;
        const int index = ParseIntegerText(pair[0]).value_or(0);
        if (index > 0 && index < list.size())
            list[index] = pair[1];
    }
}

QString ParameterOverrideProblem(const QString &overrides, QChar itemSeparator, QChar pairSeparator)
{
    const QStringList items = SplitOverrideText(overrides, itemSeparator);
    for (qsizetype i = 0; i < items.size(); ++i) {
        // The user's text is inserted last, so a %1 or %2 within it is not taken for a place
        // marker.
        const QString item = QStringLiteral("item %1 (\"%2\")").arg(i + 1).arg(items[i].left(40));
        const QStringList pair = SplitOverrideText(items[i], pairSeparator);
        if (pair.size() != 2)
            return QStringLiteral("%1 is not ROW%2VALUE").arg(item, pairSeparator);
        const std::optional<qint32> row = ParseIntegerText(pair[0]);
        if (!row)
            return QStringLiteral("%1: \"%2\" is not a row number").arg(item, pair[0]);
        const QString problem = ParamTable::ValueProblem(*row, pair[1]);
        if (!problem.isEmpty())
            return QStringLiteral("%1: %2").arg(item, problem);
    }
    return {};
}

QByteArray DefaultProfileText()
{
    IniFile ini;
    ini.setValue(MainSection, QStringLiteral("fMain_Height"), QStringLiteral("240"));
    ini.setValue(MainSection, QStringLiteral("fMain_Left"), QStringLiteral("0"));
    ini.setValue(MainSection, QStringLiteral("fMain_Top"), QStringLiteral("0"));
    ini.setValue(MainSection, QStringLiteral("fMain_Width"), QStringLiteral("400"));
    WriteParameterList(ini, ParamTable::DefaultValues());
    ini.setValue(SettingsSection, ColumnWidthKey, QStringLiteral("100"));
    ini.setValue(SettingsSection, QStringLiteral("FormSettings_Height"), QStringLiteral("425"));
    ini.setValue(SettingsSection, QStringLiteral("FormSettings_Left"), QStringLiteral("420"));
    ini.setValue(SettingsSection, QStringLiteral("FormSettings_Top"), QStringLiteral("0"));
    ini.setValue(SettingsSection, QStringLiteral("FormSettings_Width"), QStringLiteral("660"));
    return ini.toBytes();
}

} // namespace ProfileFormat
