/*
 * Reduces an interval to less than a day, then prints it as whole dots or as a clock text built
 * from the seconds leftwards.
 */
#include "morse/HoldTime.h"

#include "settings/MorseTiming.h"

QString FormatHoldTime(qint32 timeMode, qint64 intervalMs, qint64 dotTime)
{
    constexpr qint64 day = 24 * 3600 * 1000;
    const qint64 total = (intervalMs < 0 ? -intervalMs : intervalMs) % day;
    if (timeMode == 0) {
        const qint64 dot = dotTime > 0 ? dotTime : DefaultDotTime;
        // Integer division drops a started dot: 250 ms at a dot time of 100 gives "2".
        return QString::number(total / dot);
    }
    const qint64 hours = total / 3600000;
    const qint64 minutes = total / 60000 % 60;
    const qint64 seconds = total / 1000 % 60;
    const qint64 millis = total % 1000;
    QString text = QStringLiteral("%1'%2").arg(seconds).arg(millis, 3, 10, QLatin1Char('0'));
    if (minutes != 0)
        text.prepend(QStringLiteral("%1:").arg(minutes));
    if (hours != 0)
        text.prepend(QStringLiteral("%1:").arg(hours));
    return text;
}
