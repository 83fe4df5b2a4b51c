/*
 * Keeps the entries in one list, with two hashes that map a code or a symbol to the position of
 * its first entry. Loading splits the bytes into lines and passes each usable pair to append,
 * which updates list and hashes together. Lookups go through a hash to the list, so the three must
 * change as one, and each change takes a new stamp.
 */
#include "morse/MorseDictionary.h"

#include "platform/KeywrenError.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>

void TMorseCodesArray::changed()
{
    // One count for every dictionary, so two that differ never share a stamp.
    static std::atomic<quint64> changes{0};
    // Counting starts at 1, so 0 stays with a dictionary that was never changed.
    m_stamp = ++changes;
}

void TMorseCodesArray::clear()
{
    m_entries.clear();
    m_firstByCode.clear();
    m_firstBySymbol.clear();
    changed();
}

void TMorseCodesArray::append(const QByteArray &symbol, const QByteArray &code)
{
    // Taken before the append, this is the new entry's position; it holds until clear, since
    // entries are only added at the end.
    const qsizetype index = m_entries.size();
    m_entries.append({symbol, code});
    if (!m_firstByCode.contains(code))
        m_firstByCode.insert(code, index);
    if (!m_firstBySymbol.contains(symbol))
        m_firstBySymbol.insert(symbol, index);
    changed();
}

std::optional<QByteArray> TMorseCodesArray::FindSymbolByCode(const QByteArray &code) const
{
    const auto it = m_firstByCode.constFind(code);
    if (it == m_firstByCode.constEnd())
        return std::nullopt;
    return m_entries[*it].Symbol;
}

std::optional<QByteArray> TMorseCodesArray::FindCodeBySymbol(const QByteArray &symbol) const
{
    const auto it = m_firstBySymbol.constFind(symbol);
    if (it == m_firstBySymbol.constEnd())
        return std::nullopt;
    return m_entries[*it].Code;
}

void TMorseCodesArray::loadFromBytes(const QByteArray &bytes)
{
    clear();
    qsizetype pos = 0;
    const qsizetype n = bytes.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        const QByteArray line = bytes.mid(pos, end - pos);
        // A line ends at CR LF, LF or CR.
        pos = end;
        if (pos < n && bytes[pos] == '\r')
            ++pos;
        // Takes the LF of a CR LF pair or a lone LF, but not a second LF: in "\n\n" that one ends
        // an empty line, which yields no entry.
        if (pos < n && bytes[pos] == '\n' && (pos == end || bytes[end] == '\r'))
            ++pos;

        QByteArray words[2];
        int found = 0;
        qsizetype i = 0;
        while (found < 2 && i < line.size()) {
            while (i < line.size() && line[i] == ' ')
                ++i;
            const qsizetype start = i;
            while (i < line.size() && line[i] != ' ')
                ++i;
            // Trailing spaces leave i == start, so no empty word is counted.
            if (i > start)
                words[found++] = line.mid(start, i - start);
        }
        if (found == 2)
            append(words[0], words[1]);
    }
}

void LoadDictionaryFile(TMorseCodesArray &dictionary, const QString &path)
{
    dictionary.clear();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KeywrenError(QStringLiteral("Unable to open file \"%1\"").arg(path));
    dictionary.loadFromBytes(file.readAll());
}
