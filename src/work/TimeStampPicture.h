#pragma once

#include <QDateTime>
#include <QString>

// Formats a local date and time with a file-name picture: YYYY the year, MM the month, DD the
// day, HH the hour (24-hour clock), NN the minutes, SS the seconds, ZZZ the milliseconds, all
// zero-padded and recognised in either letter case; every other character is copied as it
// stands. The picture is read from left to right, taking the first field that matches.
QString FormatTimeStamp(const QDateTime &when, const QString &picture);
