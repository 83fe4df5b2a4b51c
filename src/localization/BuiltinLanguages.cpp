/*
 * Serves the interface texts compiled into the program and judges whether a language file has an
 * acceptable shape. Each getter owns one static set holding all three languages of its kind,
 * loaded at the first call, so the references it returns stay valid until the program exits.
 * Asking for one language therefore loads the other two as well.
 */
#include "localization/BuiltinLanguages.h"

#include "localization/LanguageList.h"
#include "settings/ProgramInfo.h"

#include <QFile>

namespace {

// The resource files are static text; the title lines name the web address through this
// placeholder so that the address is written in one place only.
const QString WebAddressPlaceholder = QStringLiteral("{WebAddress}");

// A list that cannot be opened ends the program through qFatal, so callers never have to handle a
// failed load.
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

// One kind of built-in list in the three languages, ":/lang/<Language><suffix>.lng".
class BuiltinLists
{
public:
    explicit BuiltinLists(const QString &suffix)
        : m_english(load(u"English", suffix)), m_french(load(u"French", suffix)),
          m_russian(load(u"Russian", suffix))
    {
    }
    // English leaves the switch and shares the final return, which also serves a value outside the
    // enumeration.
    const QStringList &of(BuiltinLanguage language) const
    {
        switch (language) {
        case BuiltinLanguage::French:
            return m_french;
        case BuiltinLanguage::Russian:
            return m_russian;
        case BuiltinLanguage::English:
            break;
        }
        return m_english;
    }

private:
    static QStringList load(QStringView language, const QString &suffix)
    {
        // French with the suffix "-listen" gives ":/lang/French-listen.lng".
        return loadList(QStringLiteral(":/lang/%1%2.lng").arg(language, suffix));
    }

    QStringList m_english, m_french, m_russian;
};

} // namespace

const QStringList &BuiltinLanguageList(BuiltinLanguage language)
{
    // A local static is initialised once even if several threads make the first call together.
    static const BuiltinLists lists{QString()};
    return lists.of(language);
}

const QStringList &BuiltinFurtherTexts(BuiltinLanguage language)
{
    static const BuiltinLists lists{QStringLiteral("-further")};
    return lists.of(language);
}

const QStringList &BuiltinPracticeTexts(BuiltinLanguage language)
{
    static const BuiltinLists lists{QStringLiteral("-practice")};
    return lists.of(language);
}

const QStringList &BuiltinListenTexts(BuiltinLanguage language)
{
    static const BuiltinLists lists{QStringLiteral("-listen")};
    return lists.of(language);
}

int LanguageListLineCount()
{
    // The English list sets the count, its separator lines included.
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
