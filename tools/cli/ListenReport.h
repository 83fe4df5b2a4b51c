#pragma once

#include "listen/MorseListener.h"

#include <QByteArray>

// What the decode and listen commands report on standard error: a status line (--verbose,
// once a second) and the summary at the end.
void PrintListenStatus(const ListenStatus &status);
void PrintListenSummary(const ListenStatus &status, double averageWpm);

// The decoded text on standard output, each piece written as soon as it is decided, so a pipe
// shows it while the sound plays; or, with `hold`, kept back to the end (a progress line shares
// the terminal and would write over it). On a terminal the text ends its line.
class DecodedTextOut
{
public:
    explicit DecodedTextOut(bool hold) : m_hold(hold) {}
    void write(const QByteArray &text);
    // Ends the text: what was held, and the line break on a terminal.
    void finish();

private:
    bool m_hold;
    bool m_wrote = false;
    QByteArray m_held;
};
