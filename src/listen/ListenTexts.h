#pragma once

#include "localization/BuiltinLanguages.h"

#include <QStringList>
#include <optional>

// The interface texts of the listening window. Each built-in language comes with them; a
// language file may carry them in an eighth section, after the practice texts of its seventh:
// one text a line in the order of the ids below, the section closed by the separator. A file
// without that section, or with fewer or empty lines, keeps the built-in English for the texts
// it lacks. The language dump leaves them out.
enum ListenTextId : int
{
    ltWindowTitle = 1,
    ltStart,
    ltStop,
    ltSave,
    ltClear,
    ltSpeed,        // %1 words per minute
    ltSnr,          // %1 dB
    ltPitch,        // %1 Hz
    ltFindingPitch, // no signal found yet
    ltPickHint,     // how to pick a signal in the waterfall
    ltLevel,        // the input level meter's name
    ltDefaultSource,
    ltNoLive,
    ltSaveFailed, // %1 the file, %2 why
    ltSaveTitle,
    ltListeningTo, // %1 the source
    ltStopped,
    ListenTextCount = ltStopped,
};

// The section of a language file that holds the listening texts.
inline constexpr int ListenTextsSection = 8;

// A table of the listening texts. Copied into the window that shows them; no global.
class ListenTexts
{
public:
    // The built-in English.
    ListenTexts() = default;
    static ListenTexts builtin(BuiltinLanguage language);
    // The texts of the language in force: a built-in language's own, else those of the
    // language file's `list`.
    static ListenTexts forLanguage(std::optional<BuiltinLanguage> builtin, const QStringList &list);

    QString text(int id) const;

private:
    explicit ListenTexts(QStringList lines) : m_lines(std::move(lines)) {}
    QStringList m_lines;
};
