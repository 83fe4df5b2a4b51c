#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// One dictionary entry: the text side and the Morse side, both without spaces.
struct TMorseCode
{
    QByteArray Symbol;
    QByteArray Code;
};

// The Morse dictionary: entries in file order, duplicates kept. Both lookups return the first
// entry in file order; two hash indexes keep that rule while avoiding linear scans.
// Start-up makes the program's one dictionary (MorseCodes) and hands it to those that use
// it. Written on the GUI thread only; the decoder and playback threads work on their own
// copies.
class TMorseCodesArray
{
public:
    void clear();
    void append(const QByteArray &symbol, const QByteArray &code);
    qsizetype size() const { return m_entries.size(); }
    const QList<TMorseCode> &entries() const { return m_entries; }

    // Changes with every change of the entries, and only then (copies share it): what is
    // worked out from the entries can be kept until it changes.
    quint64 stamp() const { return m_stamp; }

    std::optional<QByteArray> FindSymbolByCode(const QByteArray &code) const;
    std::optional<QByteArray> FindCodeBySymbol(const QByteArray &symbol) const;

    // Replaces the entries by those of a dictionary file's bytes: lines end with CR LF, LF or
    // CR; words are split at spaces only; word 1 is the symbol, word 2 the code, the rest a
    // remark; lines with fewer than two words are skipped.
    void loadFromBytes(const QByteArray &bytes);

private:
    void changed();

    QList<TMorseCode> m_entries;
    QHash<QByteArray, qsizetype> m_firstByCode;
    QHash<QByteArray, qsizetype> m_firstBySymbol;
    quint64 m_stamp = 0;
};

// Empties `dictionary`, then fills it from the file at `path` when that names an existing
// regular file. A file that exists but cannot be read throws KeywrenError
// ("Unable to open file "path""), leaving the dictionary empty.
void LoadDictionaryFile(TMorseCodesArray &dictionary, const QString &path);
