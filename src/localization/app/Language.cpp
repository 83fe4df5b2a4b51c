/*
 * Switches the interface language by spreading the sections of one list of lines over the windows,
 * the grid labels and the text tables, and gathers the texts in force back into such a list.
 * SetLanguage and LoadLanguageFile both record the current list, run apply and only then store the
 * outcome in the parameter table. The dump takes the opposite path and applies nothing. Windows
 * are held by QPointer, so one that was never offered or has been destroyed is passed over.
 */
#include "localization/app/Language.h"

#include "localization/BuiltinLanguages.h"
#include "localization/FurtherTexts.h"
#include "localization/LanguageList.h"
#include "localization/UIStrings.h"
#include "localization/app/CaptionWalk.h"
#include "platform/KeywrenError.h"
#include "platform/app/BusyCursor.h"
#include "settings/ParamTable.h"
#include "settings/ProfilePaths.h"
#include "settings/app/SharedFileDialog.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QSaveFile>
#include <QWidget>

Language::Language(ParamTable &params) : m_params(params) {}

void Language::followLanguage(std::function<void()> applied)
{
    // A follower cannot be withdrawn, so what it captures must stay alive as long as languages are
    // applied.
    m_followers.push_back(std::move(applied));
}

void Language::offerCaptions(CaptionSection section, QWidget *window)
{
    (section == MainWindowCaptions ? m_mainWindow : m_settingsWindow) = window;
}

QWidget *Language::window(CaptionSection section) const
{
    return section == MainWindowCaptions ? m_mainWindow.data() : m_settingsWindow.data();
}

QStringList Language::buildDumpLines()
{
    // Section 2 starts empty and gets one label per parameter row below.
    QList<QStringList> sections{UIStrings::instance().lines(), {}};
    for (int row = 0; row < m_params.count(); ++row)
        sections[1] << m_params.label(row);
    QStringList mainCaptions, settingsCaptions;
    CollectCaptions(window(MainWindowCaptions), mainCaptions);
    CollectCaptions(window(SettingsWindowCaptions), settingsCaptions);
    // The fifth section, which no window reads, as in the built-in lists: two empty lines, the
    // title again and the note to translators.
    const QStringList free = GetLanguageSection(BuiltinLanguageList(BuiltinLanguage::English), 5);
    // value() gives an empty text for an absent line, so this section has four lines even when
    // there is no main window to take the title from.
    sections << mainCaptions << settingsCaptions
             << QStringList{QString(), QString(), mainCaptions.value(0), free.value(3)};
    return JoinLanguageSections(sections);
}

QString Language::LanguageDumpPath()
{
    return DefaultProfileFolder() + QDir::separator() + QStringLiteral("CurrentLanguage.lng");
}

void Language::ApplyLanguage(const QStringList &list)
{
    // A list that ends after its fifth section, as a dump does, yields no further texts here.
    apply(list, GetLanguageSection(list, 6));
}

void Language::apply(const QStringList &list, const QStringList &furtherTexts)
{
    // The caption walks let events run, so a window may go away in the middle.
    const QPointer<QWidget> main = window(MainWindowCaptions);
    const QPointer<QWidget> settings = window(SettingsWindowCaptions);
    ApplyCaptions(main, GetLanguageSection(list, MainWindowCaptions));
    ApplyCaptions(settings, GetLanguageSection(list, SettingsWindowCaptions));

    const QStringList labels = GetLanguageSection(list, 2);
    // An empty section leaves the labels in force, and the same goes for the interface texts
    // below; the further texts are replaced without such a check.
    if (!labels.isEmpty()) {
        m_params.SetLabels(labels);
        m_params.SetCurrentLabelsList(labels);
    }

    const QStringList texts = GetLanguageSection(list, 1);
    if (!texts.isEmpty())
        UIStrings::instance().setLines(texts);
    // Before the windows set what they show: some of it comes from the further texts.
    FurtherTexts::instance().setLines(furtherTexts);

    // Comes after the caption walks because a window overwrites some captions from its own state:
    // the main window sets Start or Stop by whether the telegraph runs.
    for (QWidget *w : {main.data(), settings.data()})
        if (auto *captioned = dynamic_cast<CaptionedWindow *>(w))
            captioned->languageApplied();
    for (const auto &follower : m_followers)
        follower();
}

void Language::SetLanguage(const QString &name)
{
    BusyCursor busy;
    // A relative name is looked up in the current folder, so a file called "Fre" there wins over
    // built-in French. If that file is then refused, language and parameter stay as they were;
    // there is no fall back to English.
    if (QFileInfo(name).isFile()) {
        LoadLanguageFile(name);
        return;
    }
    // An unknown name such as "Deu" fails all three comparisons, so English is applied and "Eng"
    // stored.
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
    // The current list and the built-in language are set before apply, because its followers may
    // read both to choose their texts.
    m_localization = chosen;
    m_builtin = language;
    apply(chosen, BuiltinFurtherTexts(language));
    m_params.SetParam(prmLanguageFile, outcome);
}

void Language::LoadLanguageFile(const QString &path)
{
    BusyCursor busy;
    if (!QFileInfo(path).isFile())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KeywrenError(QStringLiteral("Unable to open file \"%1\"").arg(path));
    QStringList lines = SplitLanguageLines(file.readAll());
    // readAll returns the bytes it got and cannot report a failure itself, hence this check before
    // the lines are used.
    if (file.error() != QFileDevice::NoError)
        throw KeywrenError(QStringLiteral("Unable to read file \"%1\"").arg(path));
    // Must precede the split into sections, or a separator line padded with spaces would be taken
    // for a text.
    NormalizeSeparatorLines(lines);
    if (!IsAcceptedLanguageFile(lines))
        return;
    m_localization = lines;
    // Tells followers that no built-in language is in force, which leaves them the list to go by.
    m_builtin.reset();
    ApplyLanguage(lines);
    m_params.SetParam(prmLanguageFile, path);
}

void Language::ChooseLanguageFile(SharedFileDialog &dialog)
{
    // The settings window's open dialog, shared with the grid's file editor: no filter, no
    // title, and it opens on the file name it last held, whichever use set it.
    if (dialog.Execute())
        LoadLanguageFile(dialog.FileName);
}

QString Language::BuildLanguageDump()
{
    const QStringList lines = buildDumpLines();
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

void Language::DumpCurrentLanguage()
{
    BusyCursor busy;
    const QString text = BuildLanguageDump();
    // Splitting the joined text again gives the list that reading the file back would give: a
    // caption "A\nB" becomes two lines here too.
    m_localization = SplitLanguageLines(text.toUtf8());
    const QString path = LanguageDumpPath();
    // QSaveFile replaces the target only at commit, so a failed write leaves an earlier dump
    // intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw KeywrenError(QStringLiteral("Unable to create file \"%1\"").arg(path));
    QByteArray bytes;
    for (const QString &line : m_localization)
        bytes += line.toUtf8() + "\r\n";
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw KeywrenError(QStringLiteral("Unable to write file \"%1\"").arg(path));
}
