#include "localization/app/Language.h"

#include "localization/BuiltinLanguages.h"
#include "localization/FurtherTexts.h"
#include "localization/LanguageList.h"
#include "localization/UIStrings.h"
#include "localization/app/CaptionWalk.h"
#include "main/TfMain.h"
#include "platform/KeywrenError.h"
#include "platform/app/BusyCursor.h"
#include "settings/ParamTable.h"
#include "settings/ProfilePaths.h"
#include "settings/app/SharedFileDialog.h"
#include "settings/app/TFormSettings.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QSaveFile>

namespace {

// The current language list ("mLocalization").
QStringList g_localization;

QStringList buildDumpLines()
{
    QList<QStringList> sections{UIStrings::instance().lines(), {}};
    if (ParamTable *table = ParamTable::instance())
        for (int row = 0; row < table->count(); ++row)
            sections[1] << table->label(row);
    QStringList mainCaptions, settingsCaptions;
    CollectCaptions(TfMain::instance(), mainCaptions);
    CollectCaptions(TFormSettings::instance(), settingsCaptions);
    // The fifth section, which no window reads, as in the built-in lists: two empty lines, the
    // title again and the note to translators.
    const QStringList free = GetLanguageSection(BuiltinLanguageList(BuiltinLanguage::English), 5);
    sections << mainCaptions << settingsCaptions
             << QStringList{QString(), QString(), mainCaptions.value(0), free.value(3)};
    return JoinLanguageSections(sections);
}

} // namespace

const QStringList &CurrentLanguageList()
{
    return g_localization;
}

QString LanguageDumpPath()
{
    return DefaultProfileFolder() + QDir::separator() + QStringLiteral("CurrentLanguage.lng");
}

void ApplyLanguage(const QStringList &list)
{
    // The caption walks let events run, so a window may go away in the middle.
    const QPointer<TfMain> main = TfMain::instance();
    const QPointer<TFormSettings> settings = TFormSettings::instance();
    ApplyCaptions(main, GetLanguageSection(list, 3));
    ApplyCaptions(settings, GetLanguageSection(list, 4));

    const QStringList labels = GetLanguageSection(list, 2);
    if (!labels.isEmpty()) {
        if (ParamTable *table = ParamTable::instance()) {
            table->SetLabels(labels);
            table->SetCurrentLabelsList(labels);
        }
        if (settings)
            settings->FitLabelColumn();
    }

    const QStringList texts = GetLanguageSection(list, 1);
    if (!texts.isEmpty())
        UIStrings::instance().setLines(texts);
    FurtherTexts::instance().setLines(GetLanguageSection(list, 6));

    // The Start/Stop caption tells whether the telegraph runs; the list's own line for it
    // cannot know.
    if (main && main->miStart)
        main->miStart->setText(GetUIString(main->keying.running() ? uiStop : uiStart));

    if (settings) {
        settings->ShowAllRows();
        settings->HideUnlabeledRows();
    }
}

void SetLanguage(const QString &name)
{
    BusyCursor busy;
    if (QFileInfo(name).isFile()) {
        LoadLanguageFile(name);
        return;
    }
    QString outcome = name;
    BuiltinLanguage language = BuiltinLanguage::English;
    if (name == QStringLiteral("Fre"))
        language = BuiltinLanguage::French;
    else if (name == QStringLiteral("Rus"))
        language = BuiltinLanguage::Russian;
    else if (name != QStringLiteral("Eng"))
        outcome = QStringLiteral("Eng");
    // Applied from a list of its own: events run during the caption walks may replace the
    // current list.
    const QStringList &chosen = BuiltinLanguageList(language);
    g_localization = chosen;
    ApplyLanguage(chosen);
    FurtherTexts::instance().setLines(BuiltinFurtherTexts(language));
    SetParam(prmLanguageFile, outcome);
}

void LoadLanguageFile(const QString &path)
{
    BusyCursor busy;
    if (!QFileInfo(path).isFile())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KeywrenError(QStringLiteral("Unable to open file \"%1\"").arg(path));
    QStringList lines = SplitLanguageLines(file.readAll());
    if (file.error() != QFileDevice::NoError)
        throw KeywrenError(QStringLiteral("Unable to read file \"%1\"").arg(path));
    NormalizeSeparatorLines(lines);
    if (!IsAcceptedLanguageFile(lines))
        return;
    g_localization = lines;
    ApplyLanguage(lines);
    SetParam(prmLanguageFile, path);
}

void ChooseLanguageFile()
{
    // The settings window's open dialog, shared with the grid's file editor: no filter, no
    // title, and it opens on the file name it last held, whichever use set it.
    TFormSettings *settings = TFormSettings::instance();
    if (!settings || !settings->OpenDialog1)
        return;
    if (settings->OpenDialog1->Execute())
        LoadLanguageFile(settings->OpenDialog1->FileName);
}

QString BuildLanguageDump()
{
    const QStringList lines = buildDumpLines();
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

void DumpCurrentLanguage()
{
    BusyCursor busy;
    const QString text = BuildLanguageDump();
    g_localization = SplitLanguageLines(text.toUtf8());
    const QString path = LanguageDumpPath();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw KeywrenError(QStringLiteral("Unable to create file \"%1\"").arg(path));
    QByteArray bytes;
    for (const QString &line : g_localization)
        bytes += line.toUtf8() + "\r\n";
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw KeywrenError(QStringLiteral("Unable to write file \"%1\"").arg(path));
}
