#pragma once

#include "practice/ExerciseRecord.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The practice file's format: a JSON object with the format's number, the settings and the
// exercises, oldest first.
namespace PracticeJson {

inline constexpr int Format = 1;

QByteArray toBytes(const PracticeData &data);

// The data of a practice file's bytes. Nothing, with `problem` saying what is wrong, when the
// bytes are not JSON, or not of this format: a value of the wrong type or out of its range, or
// an exercise without one of its values. Settings that are not there take their defaults;
// names that are not the format's are passed over.
std::optional<PracticeData> fromBytes(const QByteArray &bytes, QString *problem);

} // namespace PracticeJson
