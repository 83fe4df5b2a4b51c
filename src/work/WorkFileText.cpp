#include "work/WorkFileText.h"

#include <QByteArrayView>
#include <QStringDecoder>

QByteArray EncodeWorkText(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace("\n", "\r\n");
    return bytes;
}

QString DecodeWorkText(const QByteArray &bytes)
{
    // A byte-order mark is kept as a character, so that saving writes back what was loaded.
    // Stateless: the bytes are the whole file, so a character cut off at its end is an error
    // (U+FFFD for each of its bytes) rather than the start of a next chunk that never comes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                     QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

bool IsValidUtf8(const QByteArray &bytes)
{
    return QByteArrayView(bytes).isValidUtf8();
}
