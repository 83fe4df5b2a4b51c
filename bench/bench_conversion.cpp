// Conversion speed on a 1 MiB memo in both directions (international dictionary).
#include "morse/MorseConversion.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>

// Takes an optional dictionary file as its first argument. Both conversions run once, and the
// second reads the output of the first.
int main(int argc, char *argv[])
{
    TMorseCodesArray dictionary;
    if (argc > 1) {
        LoadDictionaryFile(dictionary, QString::fromLocal8Bit(argv[1]));
    } else {
        // In alphabetical order, since the loop pairs entry i with the letter 'A' + i. Letters are
        // enough for the text generated below.
        const char *codes[] = {".-",   "-...", "-.-.", "-..",  ".",   "..-.", "--.",  "....", "..",
                               ".---", "-.-",  ".-..", "--",   "-.",  "---",  ".--.", "--.-", ".-.",
                               "...",  "-",    "..-",  "...-", ".--", "-..-", "-.--", "--.."};
        for (int i = 0; i < 26; ++i)
            dictionary.append(QByteArray(1, char('A' + i)), codes[i]);
    }
    // Words of 1 to 8 letters, lines of about 60 characters, 1 MiB in all.
    QRandomGenerator random(42);
    QByteArray text;
    int column = 0;
    while (text.size() < (1 << 20)) {
        const int length = 1 + random.bounded(8);
        for (int i = 0; i < length; ++i)
            text += char('A' + random.bounded(26));
        column += length + 1;
        // The line break takes the place of the space after the word that pushed the column past
        // 60.
        if (column > 60) {
            text += "\r\n";
            column = 0;
        } else {
            text += ' ';
        }
    }
    // The last word can overshoot the size, so the text is cut to exactly 1 MiB.
    text.truncate(1 << 20);

    int yields = 0;
    const ConversionYield yield = [&yields] { ++yields; };
    QElapsedTimer clock;
    clock.start();
    const QByteArray morse = TextToMorse(text, dictionary, yield);
    const double toMorseS = clock.nsecsElapsed() / 1e9;
    clock.restart();
    const QByteArray back = MorseToText(morse, dictionary, yield);
    const double toTextS = clock.nsecsElapsed() / 1e9;

    const double mib = text.size() / 1048576.0;
    std::printf("text to Morse: %.2f MiB in %.1f ms = %.1f MiB/s (output %.2f MiB)\n", mib,
                toMorseS * 1e3, mib / toMorseS, morse.size() / 1048576.0);
    // Speed is taken over the notation read, not the text produced, so the two rates have
    // different bases.
    std::printf("Morse to text: %.2f MiB in %.1f ms = %.1f MiB/s of notation\n",
                morse.size() / 1048576.0, toTextS * 1e3, morse.size() / 1048576.0 / toTextS);
    std::printf("event-processing slices offered: %d (one per %d ms of work)\n", yields,
                ConversionSliceMs);
    // Only an empty result fails the run; the text is not compared with the original.
    return back.isEmpty() ? 1 : 0;
}
