// keywren-cli tone: the bytes of one tone image, exactly as the program builds it.
#include "CliCommand.h"

#include "settings/IntegerText.h"
#include "sound/ToneBuilder.h"

static CliCommand cmd(
    "tone", "tone --frequency TEXT --volume TEXT --length MS   write a tone image (WAV) to stdout",
    [](const QStringList &args) -> int {
        QString frequency, volume, length;
        bool haveLength = false;
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString &a = args[i];
            if (i + 1 >= args.size())
                return CliFail(QStringLiteral("option %1 needs a value").arg(a));
            if (a == QLatin1String("--frequency"))
                frequency = args[++i];
            else if (a == QLatin1String("--volume"))
                volume = args[++i];
            else if (a == QLatin1String("--length")) {
                length = args[++i];
                haveLength = true;
            } else
                return CliFail(QStringLiteral("unknown option \"%1\"").arg(a));
        }
        if (!haveLength)
            return CliFail(QStringLiteral("--length MS is required"));
        // The frequency and volume texts go to the builder as they are: it applies its own
        // fall-backs. The length must be a number; the builder clamps it to 0..194783 ms.
        const std::optional<qint32> ms = ParseIntegerText(length);
        if (!ms)
            return CliFail(QStringLiteral("\"%1\" is not a length in milliseconds").arg(length));
        CliWrite(MakeToneImage(frequency, volume, *ms));
        return 0;
    });
