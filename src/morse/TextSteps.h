#pragma once

#include <QByteArray>
#include <QList>

// Splits UTF-8 text into characters: each well-formed UTF-8 sequence is one step, and every
// byte that does not start one is a step of its own. For ASCII text every byte is one step,
// so conversions and playback behave exactly byte by byte there, while a Cyrillic letter is
// looked up whole instead of as two meaningless bytes.
QList<QByteArray> SplitCharacters(const QByteArray &text);

// Length in bytes of the character starting at byte i of `text` (i < text.size()): the length
// of a well-formed UTF-8 sequence, or 1. Lets long texts be stepped without a list of pieces.
qsizetype CharacterLength(const QByteArray &text, qsizetype i);
