// Dictionary files: every entry read has a symbol and a code without blanks or line breaks, and
// both indexed lookups agree with a scan of the entries in file order.
#include "FuzzInput.h"
#include "morse/MorseDictionary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TMorseCodesArray dictionary;
    dictionary.loadFromBytes(fuzzBytes(data, size));
    const QList<TMorseCode> &entries = dictionary.entries();
    for (const TMorseCode &entry : entries) {
        FUZZ_CHECK(!entry.Symbol.isEmpty() && !entry.Code.isEmpty());
        for (const QByteArray &word : {entry.Symbol, entry.Code})
            FUZZ_CHECK(!word.contains(' ') && !word.contains('\r') && !word.contains('\n'));
        const TMorseCode *firstByCode = nullptr, *firstBySymbol = nullptr;
        for (const TMorseCode &other : entries) {
            if (!firstByCode && other.Code == entry.Code)
                firstByCode = &other;
            if (!firstBySymbol && other.Symbol == entry.Symbol)
                firstBySymbol = &other;
        }
        FUZZ_CHECK(dictionary.FindSymbolByCode(entry.Code) == firstByCode->Symbol);
        FUZZ_CHECK(dictionary.FindCodeBySymbol(entry.Symbol) == firstBySymbol->Code);
    }
    return 0;
}
