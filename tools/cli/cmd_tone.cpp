// keywren-cli tone: the bytes of one tone image, exactly as the program builds it.
#include "CliCommand.h"

#include "settings/IntegerText.h"
#include "sound/ToneBuilder.h"

static CliCommand cmd(
    "tone",
    {"--frequency TEXT --volume TEXT --length MS",
     "write one tone image (WAV) to standard output",
     "Writes the WAV file of one tone to standard output, byte for byte as the program builds "
     "its side tone and its dot and dash tones: 11025 samples a second, 8 bits, one channel.",
     {{"--frequency TEXT", "the pitch in Hz (1 to 6615; any other text gives 1200)"},
      {"--volume TEXT", "the volume in percent (0 to 100; any other text gives 60)"},
      {"--length MS", "how long the tone lasts, in milliseconds (at most 194783)"}},
     "keywren-cli tone --frequency 700 --volume 60 --length 500 > tone.wav"},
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
