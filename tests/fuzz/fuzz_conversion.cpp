// Text and Morse conversions: any input converts without failing, and text made of the
// dictionary's single-letter symbols with single spaces comes back from its Morse notation.
#include "FuzzInput.h"
#include "morse/MorseConversion.h"

namespace {
const TMorseCodesArray &international()
{
    static const TMorseCodesArray dictionary = [] {
        TMorseCodesArray d;
        d.loadFromBytes("A .-\nB -...\nC -.-.\nD -..\nE .\nF ..-.\nG --.\nH ....\nI ..\nJ .---\n"
                        "K -.-\nL .-..\nM --\nN -.\nO ---\nP .--.\nQ --.-\nR .-.\nS ...\nT -\n"
                        "U ..-\nV ...-\nW .--\nX -..-\nY -.--\nZ --..\n0 -----\n1 .----\n"
                        "2 ..---\n3 ...--\n4 ....-\n5 .....\n6 -....\n7 --...\n8 ---..\n"
                        "9 ----.\n\xD0\x96 ...-\n");
        return d;
    }();
    return dictionary;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = fuzzParts(data, size, 2);
    // Arbitrary bytes, with the input's own dictionary and with the standard one.
    TMorseCodesArray own;
    own.loadFromBytes(parts[0]);
    for (const TMorseCodesArray *dictionary :
         {static_cast<const TMorseCodesArray *>(&own), &international()}) {
        TextToMorse(parts[1], *dictionary);
        MorseToText(parts[1], *dictionary);
    }

    // Round trip: each byte picks a letter, a digit or a space.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
    QByteArray text;
    for (char c : parts[1]) {
        const char pick = alphabet[quint8(c) % (sizeof alphabet - 1)];
        if (pick == ' ' && (text.isEmpty() || text.endsWith(' ')))
            continue;
        text += pick;
    }
    while (text.endsWith(' '))
        text.chop(1);
    const QByteArray morse = TextToMorse(text, international());
    FUZZ_CHECK(MorseToText(morse, international()) == text);
    return 0;
}
