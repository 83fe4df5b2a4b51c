#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <optional>

// The INI text of profiles, read and written by the program itself (QSettings would turn
// backslashes, commas and ";" inside values into something else).
//
// Reading: lines are trimmed (of blanks and byte-order marks), blank lines skipped, lines starting
// with ";" are comments, a UTF-8 byte-order mark is skipped. "[name]" opens a section; other lines
// are "key=value", split at the first "=". Section and key names compare without regard to case. A
// value that begins and ends with the same quote character (double or single) loses those two
// quotes.
//
// Writing: each section is its "[name]" line and one "key=value" line per key, one empty line
// between sections, CR LF after every line. An existing key is replaced in place, a new key
// goes to the end of its section, a new section to the end of the file; keys nobody writes
// stay, and so do comment lines.
//
// Plain value type: no thread affinity.
class IniFile
{
public:
    static IniFile fromBytes(const QByteArray &bytes);
    static IniFile fromText(const QString &text);
    QString toText() const;
    QByteArray toBytes() const { return toText().toUtf8(); }

    // A missing file reads as an empty one; an existing file that cannot be read throws
    // KeywrenError.
    static IniFile load(const QString &path);
    // Writes the whole file atomically (a crash leaves the old file whole); throws KeywrenError
    // when it cannot be written.
    void save(const QString &path) const;

    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    // The value as the reading rule gives it (trimmed, one pair of enclosing quotes removed);
    // nullopt when the key is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &fallback) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // The reading rule for one value text and its inverse for writing: a value that the
    // reading rule would strip of its quotes is wrapped in one more pair of double quotes, so
    // it comes back as it was. Line breaks would cut the file's structure and become blanks.
    static QString decodeValue(const QString &stored);
    static QString encodeValue(const QString &value);

private:
    struct Line
    {
        QString key;  // empty for comments and lines that are not key=value
        QString text; // the value as stored, or the whole line for non-key lines
    };
    // A name that hashes and compares without regard to case; it shares the text it names.
    struct Name
    {
        QString text;
        bool operator==(const Name &other) const
        {
            return text.compare(other.text, Qt::CaseInsensitive) == 0;
        }
        // Qt's seeded string hash of the case-folded text: a file crafted for collisions
        // cannot make lookups slow.
        friend size_t qHash(const Name &name, size_t seed = 0)
        {
            QVarLengthArray<char16_t, 64> folded(name.text.size());
            for (qsizetype i = 0; i < name.text.size(); ++i)
                folded[i] = QChar::toCaseFolded(name.text[i].unicode());
            return qHash(QStringView(folded.data(), folded.size()), seed);
        }
    };
    struct Section
    {
        QString name;
        QList<Line> lines;
        QHash<Name, qsizetype> keyIndex; // key -> its first line
    };

    const Section *findSection(const QString &name) const;
    static const Line *findKey(const Section &section, const QString &key);
    static void appendLine(Section &section, const Line &line);
    Section &appendSection(const QString &name);

    QList<Line> m_preamble; // lines before the first section, kept as they are
    QList<Section> m_sections;
    // Name -> the first section of that name. With the key index of each section, a lookup
    // costs the same in a file of thousands of keys, so reading or writing a whole profile
    // stays linear in its size.
    QHash<Name, qsizetype> m_sectionIndex;
};
