#pragma once

#include <QByteArray>
#include <QString>

// The format of the current-work file and of the autosave files: the memo's whole text as
// UTF-8, line breaks written as CR LF, no byte-order mark added, nothing appended.

// Memo text (lines separated by "\n") to the bytes of a work file.
QByteArray EncodeWorkText(const QString &text);
// Bytes of a work file to memo text: CR LF, LF and lone CR all end a line. Byte sequences that
// are not UTF-8 become U+FFFD (check IsValidUtf8 first where that matters).
QString DecodeWorkText(const QByteArray &bytes);
// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, no truncation).
bool IsValidUtf8(const QByteArray &bytes);
