#pragma once

#include <QStringList>

// The three language lists compiled into the program (":/lang/*.lng"), 133 lines each.
enum class BuiltinLanguage
{
    English,
    French,
    Russian
};

// The built-in list, read once; the web-address placeholder of the title lines is filled in
// with the program's web address. Fixed data: never changed after loading.
const QStringList &BuiltinLanguageList(BuiltinLanguage language);

// The further interface texts of the built-in language (see FurtherTexts.h), one a line.
const QStringList &BuiltinFurtherTexts(BuiltinLanguage language);

// The practice window's texts of the built-in language (see PracticeTexts.h), one a line.
const QStringList &BuiltinPracticeTexts(BuiltinLanguage language);

// The listening window's texts of the built-in language (see ListenTexts.h), one a line.
const QStringList &BuiltinListenTexts(BuiltinLanguage language);

// The number of lines of the built-in lists' five sections: a language file has them all.
int LanguageListLineCount();
// Whether a language file of these lines is taken: exactly as many as the built-in lists, or
// more when what follows them is one or more further sections, each closed by the file's
// separator (its first line), the one before them included.
bool IsAcceptedLanguageFile(const QStringList &lines);
