// The help of keywren-cli and of each command, wrapped to a terminal's 80 columns.
#include "CliCommand.h"

namespace {

constexpr qsizetype Width = 80;
constexpr qsizetype OptionColumn = 24; // where the options' texts begin

// `text` in lines of at most Width columns: the first begins with `first`, the others with
// `indent` spaces. A word longer than a line stands alone.
QString wrap(const QString &first, const QString &text, qsizetype indent)
{
    QString out = first;
    qsizetype column = first.size() - (first.lastIndexOf(u'\n') + 1);
    bool wordOnLine = false;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (wordOnLine && column + 1 + word.size() > Width) {
            out += u'\n' + QString(indent, u' ');
            column = indent;
            wordOnLine = false;
        }
        if (wordOnLine) {
            out += u' ';
            ++column;
        }
        out += word;
        column += word.size();
        wordOnLine = true;
    }
    return out + u'\n';
}

QString usage(const CliCommand &c)
{
    const QString head = QStringLiteral("Usage: keywren-cli %1 ").arg(QLatin1String(c.name));
    return wrap(head, QString::fromUtf8(c.help.arguments), head.size());
}

} // namespace

QString CliGeneralHelp()
{
    QString out = QStringLiteral("Usage: keywren-cli COMMAND [OPTIONS]\n"
                                 "       keywren-cli COMMAND --help\n"
                                 "       keywren-cli --version\n\n");
    out += wrap(QString(),
                QStringLiteral("The Morse workbench of Keywren from the command line. A "
                               "command's --help, or \"keywren-cli help COMMAND\", tells what it "
                               "does, its options and an example."),
                0);
    out += QStringLiteral("\nCommands:\n");
    for (const CliCommand *c : CliCommands()) {
        const QString name = QStringLiteral("  %1").arg(QLatin1String(c->name));
        out += wrap(name.leftJustified(18, u' '), QString::fromUtf8(c->help.summary), 18);
    }
    return out;
}

QString CliCommandHelp(const CliCommand &c)
{
    QString out = usage(c) + u'\n' + wrap(QString(), QString::fromUtf8(c.help.description), 0);
    if (!c.help.options.isEmpty()) {
        out += QStringLiteral("\nOptions:\n");
        for (const CliHelp::Option &o : c.help.options) {
            QString name = QStringLiteral("  ") + QString::fromUtf8(o.name);
            // A name that reaches the texts' column gets a line of its own.
            name = name.size() + 2 > OptionColumn ? name + u'\n' + QString(OptionColumn, u' ')
                                                  : name.leftJustified(OptionColumn, u' ');
            out += wrap(name, QString::fromUtf8(o.text), OptionColumn);
        }
    }
    out += QStringLiteral("\nExample:\n") +
           wrap(QStringLiteral("  "), QString::fromUtf8(c.help.example), 4);
    return out;
}
