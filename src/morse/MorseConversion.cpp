#include "morse/MorseConversion.h"

#include "morse/TextSteps.h"

#include <QElapsedTimer>

namespace {

// Calls the yield function once per slice of work; the clock is read only every few hundred
// characters, so a byte-sized step stays cheap.
class TimeSlicer
{
public:
    explicit TimeSlicer(const ConversionYield &yield) : m_yield(yield)
    {
        if (m_yield)
            m_clock.start();
    }

    void step()
    {
        if (!m_yield || ++m_count < 256)
            return;
        m_count = 0;
        if (m_clock.elapsed() >= ConversionSliceMs) {
            m_yield();
            m_clock.restart();
        }
    }

private:
    const ConversionYield &m_yield;
    QElapsedTimer m_clock;
    int m_count = 0;
};

// A view of part of `text` as a key for the dictionary's hash lookups, without a copy.
QByteArray slice(const QByteArray &text, qsizetype start, qsizetype length)
{
    return QByteArray::fromRawData(text.constData() + start, length);
}

void convertWord(const QByteArray &text, qsizetype start, qsizetype end,
                 const TMorseCodesArray &dictionary, QByteArray &result, TimeSlicer &slicer)
{
    if (!result.isEmpty())
        result.append("   ");
    if (const auto code = dictionary.FindCodeBySymbol(slice(text, start, end - start))) {
        result.append(*code);
        return;
    }
    for (qsizetype i = start; i < end;) {
        slicer.step();
        const qsizetype len = CharacterLength(text, i);
        if (const auto code = dictionary.FindCodeBySymbol(slice(text, i, len))) {
            if (!result.isEmpty())
                result.append(' ');
            result.append(*code);
        }
        i += len;
    }
}

} // namespace

QByteArray TextToMorse(const QByteArray &text, const TMorseCodesArray &dictionary,
                       const ConversionYield &yield)
{
    TimeSlicer slicer(yield);
    QByteArray result;
    qsizetype wordStart = -1;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        slicer.step();
        if (text[i] == ' ') {
            if (wordStart >= 0)
                convertWord(text, wordStart, i, dictionary, result, slicer);
            wordStart = -1;
        } else if (wordStart < 0) {
            // A word runs to the next space; multi-byte characters never contain one.
            wordStart = i;
        }
    }
    if (wordStart >= 0)
        convertWord(text, wordStart, n, dictionary, result, slicer);
    return result;
}

namespace {

// The state of MorseToText: `pending` holds the characters gathered since the last symbol or
// space was written: a run of spaces, or a run of spaces followed by a code.
class MorseReader
{
public:
    MorseReader(const TMorseCodesArray &dictionary, QByteArray &result)
        : m_dictionary(dictionary), m_result(result)
    {
    }

    // Writes the symbol of the code gathered in `pending`, if any: a code the dictionary
    // lacks is dropped. A pending run of spaces alone stays, to be counted on.
    void resolveCode()
    {
        const qsizetype codeStart = leadingSpaces();
        if (codeStart == m_pending.size())
            return;
        if (const auto symbol = m_dictionary.FindSymbolByCode(m_pending.mid(codeStart)))
            m_result.append(*symbol);
        m_pending.clear();
    }

    void lineBreak()
    {
        m_pending.clear();
        m_result.append(' ');
    }

    void character(const QByteArray &text, qsizetype i, qsizetype len)
    {
        const char c = text[i];
        const bool isSpace = len == 1 && c == ' ';
        // One or two spaces before a code separate it from the previous code of the word.
        if (!isSpace && !m_pending.isEmpty() && leadingSpaces() == m_pending.size())
            m_pending.clear();
        m_pending.append(text.constData() + i, len);
        if (m_pending == "   ") {
            m_result.append(' ');
            m_pending.clear();
        }
    }

private:
    qsizetype leadingSpaces() const
    {
        qsizetype k = 0;
        while (k < m_pending.size() && m_pending[k] == ' ')
            ++k;
        return k;
    }

    const TMorseCodesArray &m_dictionary;
    QByteArray &m_result;
    QByteArray m_pending;
};

} // namespace

QByteArray MorseToText(const QByteArray &morse, const TMorseCodesArray &dictionary,
                       const ConversionYield &yield)
{
    TimeSlicer slicer(yield);
    QByteArray result;
    MorseReader reader(dictionary, result);
    const qsizetype n = morse.size();
    for (qsizetype i = 0; i < n;) {
        slicer.step();
        const char c = morse[i];
        const qsizetype len = CharacterLength(morse, i);
        if (c != '.' && c != '-')
            reader.resolveCode();
        if (c == '\r' || c == '\n') {
            reader.lineBreak();
            // CR LF is one line break.
            i += (c == '\r' && i + 1 < n && morse[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        reader.character(morse, i, len);
        i += len;
    }
    reader.resolveCode();
    return result;
}
