#pragma once

#include <QString>
#include <QtGlobal>

// What the window shows or does for the keying: decided on the decoder thread, carried out on
// the GUI thread in the order given.
struct DisplayStep
{
    enum Kind
    {
        KeyDown,             // a keyer element began: the key closed, ON, `text` in the element box
        KeyUp,               // a keyer element ended: the key open, OFF, hold time "0", no element
        ClearElement,        // empty the element box
        ShowElement,         // `text` ("." "-" or empty) in the element box
        ShowCollectedCode,   // `text` is the code collected for the current character
        AppendText,          // a decoded character: `text` goes to the memo
        AppendWordSpace,     // the word ended: one space unless the memo is empty or ends in one
        ShowHoldTime,        // `text` is the length of the interval
        RunCommand,          // start the program of `text`
        ShowSpeed,           // `text` the tracked speed, `detail` the fist figures
        ExplainShortPresses, // three presses in a row were too short for a dot
    };
    Kind kind = ClearElement;
    QString text;
    QString detail;
    // The key event that began the interval the step is about (0: the silence after Start):
    // an element or a clear decided just before the key changed is out of date once it runs.
    quint64 interval = 0;
    // The last key event taken in when the step was made: a step made before the code box was
    // rewritten does not undo that.
    quint64 seen = 0;
    qint64 dueAt = 0; // when the decision fell due (monotonic ns)
};
