/*
 * Parses INI text into an ordered list of sections and lines, answers lookups from it and writes
 * it back in the same order. Lines without a key, comments among them, are kept with an empty key,
 * so they survive a save but cannot be looked up. The indexes hold list positions, not pointers,
 * so they stay valid as the lists grow; inserting or removing in the middle would break them.
 * Values are kept as stored, decoded when read and encoded when set.
 */
#include "settings/IniFile.h"

#include "platform/KeywrenError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// The length check keeps a lone quote from serving as its own closing quote. Mixed quotes, as in
// "a', do not count as a pair.
bool isQuoted(const QString &text)
{
    return text.size() >= 2 && isQuote(text.front()) && text.back() == text.front();
}

// A byte-order mark inside the text (a file pasted into another) is trimmed like a blank from
// lines, keys and values: kept, it would hide a section header until a save moved the line to
// the top of the file.
bool isBlank(QChar c)
{
    return c.isSpace() || c == QChar(0xFEFF);
}

QString trimmedBlanks(const QString &line)
{
    qsizetype begin = 0, end = line.size();
    while (begin < end && isBlank(line[begin]))
        ++begin;
    // A line of blanks only has begin at end by now, so this loop does not run and the result is
    // empty.
    while (end > begin && isBlank(line[end - 1]))
        --end;
    return line.mid(begin, end - begin);
}

} // namespace

IniFile IniFile::fromBytes(const QByteArray &bytes)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    return fromText(QString::fromUtf8(data));
}

IniFile IniFile::fromText(const QString &text)
{
    IniFile ini;
    // Appending a section can move the others in memory, so this pointer holds only until the next
    // append, which is exactly where it is set again.
    Section *current = nullptr;
    QString body = text;
    // The pair goes first, so that CR LF counts as one line break and not two.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(u'\r', u'\n');
    const QStringList lines = body.split(u'\n');
    for (const QString &raw : lines) {
        const QString line = trimmedBlanks(raw);
        if (line.isEmpty())
            continue;
        // Tested before the "=" split, so "[a=b]" opens a section named "a=b". Blanks just inside
        // the brackets stay part of the name.
        if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
            current = &ini.appendSection(line.mid(1, line.size() - 2));
            continue;
        }
        Line entry;
        const qsizetype eq = line.indexOf(u'=');
        // "Path = a=b" gives the key "Path" and the text "a=b". A line starting with "=" would
        // have an empty key, the mark of a non-key line, so it is kept whole instead.
        if (!line.startsWith(u';') && eq > 0) {
            entry.key = trimmedBlanks(line.left(eq));
            entry.text = trimmedBlanks(line.mid(eq + 1));
        } else {
            entry.text = line;
        }
        if (current)
            appendLine(*current, entry);
        else
            ini.m_preamble.append(entry);
    }
    return ini;
}

QString IniFile::toText() const
{
    QStringList out;
    auto emitLine = [&out](const Line &line) {
        // Blanks around the "=" were dropped in reading, so "Path = x" is written back as
        // "Path=x".
        out << (line.key.isEmpty() ? line.text : line.key + u'=' + line.text);
    };
    for (const Line &line : m_preamble)
        emitLine(line);
    for (const Section &section : m_sections) {
        // Nothing precedes a section that opens the file; after preamble lines the first section
        // gets its empty line too.
        if (!out.isEmpty())
            out << QString();
        out << u'[' + section.name + u']';
        for (const Line &line : section.lines)
            emitLine(line);
    }
    QString text;
    for (const QString &line : out)
        text += line + QStringLiteral("\r\n");
    return text;
}

IniFile IniFile::load(const QString &path)
{
    // A path that names a folder also reads as an empty file.
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KeywrenError(QStringLiteral("Unable to open file \"%1\"").arg(path));
    return fromBytes(file.readAll());
}

void IniFile::save(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw KeywrenError(QStringLiteral("Unable to create file \"%1\"").arg(path));
    const QByteArray bytes = toBytes();
    // A short write throws before commit(), so the temporary file is discarded and the old content
    // of the path stays.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw KeywrenError(QStringLiteral("Unable to write file \"%1\"").arg(path));
}

// The pointer leads into the section list and must not be kept across an append.
const IniFile::Section *IniFile::findSection(const QString &name) const
{
    const auto found = m_sectionIndex.constFind(Name{name});
    return found == m_sectionIndex.cend() ? nullptr : &m_sections[*found];
}

const IniFile::Line *IniFile::findKey(const Section &section, const QString &key)
{
    const auto found = section.keyIndex.constFind(Name{key});
    return found == section.keyIndex.cend() ? nullptr : &section.lines[*found];
}

void IniFile::appendLine(Section &section, const Line &line)
{
    // A key that appears twice reads from its first line, as a scan from the top would.
    if (!line.key.isEmpty() && !section.keyIndex.contains(Name{line.key}))
        section.keyIndex.insert(Name{line.key}, section.lines.size());
    section.lines.append(line);
}

IniFile::Section &IniFile::appendSection(const QString &name)
{
    // The size before the append is the new section's position. A second section of the same name
    // is stored and written back, but lookups keep going to the first.
    if (!m_sectionIndex.contains(Name{name}))
        m_sectionIndex.insert(Name{name}, m_sections.size());
    m_sections.append(Section{name, {}, {}});
    return m_sections.last();
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && findKey(*s, key);
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return std::nullopt;
    const Line *line = findKey(*s, key);
    if (!line)
        return std::nullopt;
    // A key with nothing after its "=" gives an empty string, not nullopt, so the overload with a
    // fallback returns that empty string as well.
    return decodeValue(line->text);
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    return value(section, key).value_or(fallback);
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString stored = encodeValue(value);
    Section *target = const_cast<Section *>(findSection(section));
    if (!target)
        target = &appendSection(section);
    if (Line *line = const_cast<Line *>(findKey(*target, key))) {
        line->text = stored;
        return;
    }
    // Reached only when the section lacks the key, so the line added here becomes the one its
    // index entry points to.
    appendLine(*target, Line{key, stored});
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &section : m_sections)
        names << section.name;
    return names;
}

// Keys come in file order, and one that appears twice is listed twice. Only the first section of
// the given name is read.
QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = findSection(section))
        for (const Line &line : s->lines)
            if (!line.key.isEmpty())
                names << line.key;
    return names;
}

QString IniFile::decodeValue(const QString &stored)
{
    const QString text = trimmedBlanks(stored);
    // Blanks inside the quotes survive, because trimming happens before the quotes come off and
    // not again after.
    return isQuoted(text) ? text.mid(1, text.size() - 2) : text;
}

QString IniFile::encodeValue(const QString &value)
{
    QString text = value;
    // Replaced ahead of the single characters, so that a CR LF becomes one blank and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    // Only a value the reading rule would strip gets the extra pair: files written this way
    // read the same with the plain rule, and every other value is written as it is.
    return isQuoted(trimmedBlanks(text)) ? u'"' + text + u'"' : text;
}
