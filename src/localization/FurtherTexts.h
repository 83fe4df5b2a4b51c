#pragma once

#include <QStringList>

// Interface texts beyond the sixteen numbered ones: status messages and the labels of newer
// windows. Each built-in language comes with them; a language file may carry them in a sixth
// section, after the closing separator of its five: one text a line, in the order of the ids
// below, the section closed by the separator again. A file without that section (every older
// one), or with fewer or empty lines, keeps the built-in English for the texts it lacks. The
// language dump leaves them out: it keeps its five sections.
enum FurtherTextId : int
{
    ftNoSound = 1,      // status bar: the program runs without a sound device
    ftShortPresses = 2, // status bar: presses too short for a dot; %1 is the dot time in ms
    ftPractice = 3,     // main menu: opens the practice window
    ftListen = 4,       // main menu: opens the listening window
    FurtherTextCount = 4,
};

// The texts in force. GUI thread only.
class FurtherTexts
{
public:
    // Line n of `lines` becomes text n; the built-in English fills in what it lacks.
    void setLines(const QStringList &lines);
    QString text(int id) const;

    static FurtherTexts &instance();

private:
    QStringList m_lines;
};

// Text `id` of the process-wide table; the built-in English before any language is applied.
QString GetFurtherText(int id);
