#pragma once

#include "morse/MorseDictionary.h"

#include <QByteArray>
#include <functional>

// Called every few milliseconds of work during a conversion, so that a caller on the GUI
// thread can process pending events without paying for it on every character.
using ConversionYield = std::function<void()>;

// The signature of both conversions.
using Conversion = QByteArray (*)(const QByteArray &, const TMorseCodesArray &,
                                  const ConversionYield &);

// The interval between two calls of a ConversionYield.
inline constexpr int ConversionSliceMs = 15;

// Plain text to Morse notation. Words are separated by spaces only; a word the dictionary
// holds whole gives its code, any other word the codes of its characters (one space apart).
// Words are three spaces apart, so a word converted character by character gets four.
// Characters (UTF-8 sequences) the dictionary lacks are dropped.
QByteArray TextToMorse(const QByteArray &text, const TMorseCodesArray &dictionary,
                       const ConversionYield &yield = {});

// Morse notation to plain text: codes one space apart form a word, each run of three spaces
// is one space. Malformed notation never stops the conversion: a code the dictionary lacks is
// dropped, one or two spaces before a code separate codes, and a line break (LF, CR or CR LF)
// separates words like three spaces.
QByteArray MorseToText(const QByteArray &morse, const TMorseCodesArray &dictionary,
                       const ConversionYield &yield = {});
