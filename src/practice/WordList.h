#pragma once

#include <QString>
#include <QStringList>

// The built-in words of word exercises: common English words, and the words, abbreviations
// and Q codes of amateur radio contacts, in upper case.
const QStringList &BuiltInWords();

// The words of `words` made only of `characters`, in their order, each once.
QStringList WordsOf(const QStringList &words, const QString &characters);
