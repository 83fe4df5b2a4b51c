#pragma once

#include <QString>

// Applies the language that a value of parameter row 1 names ("Eng", "Fre", "Rus" or the path
// of a language file) and stores the outcome in row 1.
void SetLanguage(const QString &name);
// Writes the texts in force to "CurrentLanguage.lng" beside the profile and makes them the
// current language list.
void DumpCurrentLanguage();
