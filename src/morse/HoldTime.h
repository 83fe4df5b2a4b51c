#pragma once

#include <QString>

// The text of the hold-time display for an interval of `intervalMs` milliseconds. The length
// is taken as a time of day (its absolute value, wrapping at one day). Time mode 0 gives the
// number of whole dots ("%d"); any other mode gives [h:][m:]s'mmm, where a zero hour or minute
// is left out ("2'007", "1:5'432", "1:0'500").
QString FormatHoldTime(qint32 timeMode, qint64 intervalMs, qint64 dotTime);
