#pragma once

#include "localization/BuiltinLanguages.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class ParamTable;
class QWidget;
class SharedFileDialog;

// Switching the interface language: the built-in lists, language files and the language dump.
// The windows whose captions a list sets offer themselves (as CaptionedWindow) for their
// section when they are made. Everything here runs on the GUI thread.
class Language
{
public:
    // The sections of a language list that caption a window.
    enum CaptionSection
    {
        MainWindowCaptions = 3,
        SettingsWindowCaptions = 4
    };

    explicit Language(ParamTable &params);

    // `applied` runs whenever a language has been applied, once its texts are all in force.
    void followLanguage(std::function<void()> applied);

    // A window (a CaptionedWindow) takes its captions from `section` of every list applied.
    void offerCaptions(CaptionSection section, QWidget *window);

    // Applies the language that a value of parameter row 1 names ("Eng", "Fre", "Rus" or the
    // path of a language file) and stores the outcome in row 1. An existing file wins over a
    // built-in name; any other value applies English and row 1 becomes "Eng".
    void SetLanguage(const QString &name);
    // Reads a language file and applies it when it has as many lines as the built-in lists;
    // then row 1 holds `path`. A missing file or a file of another length changes nothing. A
    // file that cannot be read throws KeywrenError.
    void LoadLanguageFile(const QString &path);
    // Lets the user pick a language file in `dialog`, then LoadLanguageFile.
    void ChooseLanguageFile(SharedFileDialog &dialog);
    // Applies sections 1 to 4 of a language list: captions of both windows, the grid labels
    // and the interface texts; then each window sets again what it shows from its own state.
    void ApplyLanguage(const QStringList &list);
    // A language list of the texts in force, every line followed by CR LF: the interface
    // texts, the grid labels, the captions of both windows and a fifth section, so that it
    // loads back as a language file.
    QString BuildLanguageDump();
    // Writes the dump to "CurrentLanguage.lng" beside the profile and makes it the current
    // list. Nothing is re-applied. A failed write throws KeywrenError.
    void DumpCurrentLanguage();
    // Where DumpCurrentLanguage writes.
    static QString LanguageDumpPath();
    // The current language list ("mLocalization"): the list or file applied last, or the last
    // dump; empty until the first language is applied.
    const QStringList &CurrentLanguageList() const { return m_localization; }
    // The built-in language applied last; none once a language file has been applied.
    std::optional<BuiltinLanguage> CurrentBuiltinLanguage() const { return m_builtin; }

private:
    QStringList buildDumpLines();
    QWidget *window(CaptionSection section) const;
    // ApplyLanguage with the further texts given apart (a built-in list has none of its own).
    void apply(const QStringList &list, const QStringList &furtherTexts);

    ParamTable &m_params;
    QPointer<QWidget> m_mainWindow;
    QPointer<QWidget> m_settingsWindow;
    QStringList m_localization;
    std::optional<BuiltinLanguage> m_builtin;
    std::vector<std::function<void()>> m_followers;
};
