/*
 * Formats listening results for standard error and passes decoded text to standard output. Keeping
 * the two streams apart lets the text be piped without status lines in it.
 */
#include "ListenReport.h"

#include "CliCommand.h"

#include <QString>
#include <cmath>
#include <cstdio>

void PrintListenStatus(const ListenStatus &s)
{
    // Rounded down because %.0f rounds to nearest: 59.7 would otherwise show as 60.
    const double second = std::floor(s.seconds);
    if (s.pitch <= 0)
        std::fprintf(stderr, "%6.0f s  listening for a tone\n", second);
    else if (s.wpm <= 0)
        std::fprintf(stderr, "%6.0f s  pitch %.1f Hz  timing not known yet\n", second, s.pitch);
    else
        std::fprintf(stderr,
                     "%6.0f s  pitch %.1f Hz  level %.1f dB  noise %.1f dB  speed %.1f WPM\n",
                     second, s.pitch, s.levelDb, s.noiseDb, s.wpm);
}

void PrintListenSummary(const ListenStatus &s, double averageWpm)
{
    QString line;
    if (s.pitch <= 0)
        line = QStringLiteral("no tone found, 0 characters");
    else if (s.characters == 0 && s.carrierSeconds > 0)
        line =
            QStringLiteral("pitch %1 Hz, carrier, no keying, 0 characters").arg(s.pitch, 0, 'f', 0);
    else
        line = QStringLiteral("pitch %1 Hz, speed %2 WPM, %3 characters")
                   .arg(s.pitch, 0, 'f', 0)
                   .arg(averageWpm, 0, 'f', 1)
                   .arg(s.characters);
    // Carrier under one second is left out; 0.4 would print as "0 s".
    if (s.characters > 0 && s.carrierSeconds >= 1)
        line += QStringLiteral(", %1 s of carrier").arg(s.carrierSeconds, 0, 'f', 0);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

void DecodedTextOut::write(const QByteArray &text)
{
    if (text.isEmpty())
        return;
    // Set for held text too, so finish() knows whether there is a line to end.
    m_wrote = true;
    if (m_hold)
        m_held += text;
    else
        CliWrite(text);
}

void DecodedTextOut::finish()
{
    // Call once, after the last write: m_wrote stays set, so another call would add a second line
    // break on a terminal.
    if (m_wrote && CliStdoutIsTerminal())
        m_held += '\n';
    CliWrite(std::exchange(m_held, {}));
}
