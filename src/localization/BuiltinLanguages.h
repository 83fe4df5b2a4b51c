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

// The number of lines a language file must have to be accepted: that of the English list.
int LanguageListLineCount();
