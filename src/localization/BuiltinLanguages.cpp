#include "localization/BuiltinLanguages.h"

#include "localization/LanguageList.h"
#include "settings/ProgramInfo.h"

#include <QFile>

namespace {

// The resource files are static text; the title lines name the web address through this
// placeholder so that the address is written in one place only.
const QString WebAddressPlaceholder = QStringLiteral("{WebAddress}");

QStringList loadList(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("built-in language list %s is missing", qPrintable(resource));
    QStringList lines = SplitLanguageLines(file.readAll());
    for (QString &line : lines)
        line.replace(WebAddressPlaceholder, ProgramInfo::WebAddress);
    return lines;
}

} // namespace

const QStringList &BuiltinLanguageList(BuiltinLanguage language)
{
    static const QStringList english = loadList(QStringLiteral(":/lang/English.lng"));
    static const QStringList french = loadList(QStringLiteral(":/lang/French.lng"));
    static const QStringList russian = loadList(QStringLiteral(":/lang/Russian.lng"));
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

const QStringList &BuiltinFurtherTexts(BuiltinLanguage language)
{
    static const QStringList english = loadList(QStringLiteral(":/lang/English-further.lng"));
    static const QStringList french = loadList(QStringLiteral(":/lang/French-further.lng"));
    static const QStringList russian = loadList(QStringLiteral(":/lang/Russian-further.lng"));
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

int LanguageListLineCount()
{
    return static_cast<int>(BuiltinLanguageList(BuiltinLanguage::English).size());
}

bool IsAcceptedLanguageFile(const QStringList &lines)
{
    const qsizetype classic = LanguageListLineCount();
    if (lines.size() == classic)
        return true;
    // At least one line of text between the two separators.
    return lines.size() > classic + 1 && lines[classic - 1] == lines.first() &&
           lines.last() == lines.first();
}
