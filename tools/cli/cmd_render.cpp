// keywren-cli render: the memo text (stdin) as the WAV file that playback would sound.
#include "CliCommand.h"

#include "morse/MorseDictionary.h"
#include "platform/KeywrenError.h"
#include "settings/MorseTiming.h"
#include "settings/ParamTable.h"
#include "settings/ProfileFormat.h"
#include "sound/MorseRenderer.h"
#include "sound/PlaybackSchedule.h"
#include "sound/ToneBuilder.h"

#include <QFileInfo>
#include <QSaveFile>

static CliCommand cmd(
    "render",
    "render --dictionary FILE [--morse] [--parameters ITEMS] [--wpm N [--farnsworth M]] "
    "--output FILE.wav   render stdin as Morse tones (--wpm: standard timing at N words per "
    "minute in place of rows 10-15; --farnsworth: characters at N, spacing for M overall)",
    [](const QStringList &args) -> int {
        QString dictionaryPath, parameters, outputPath, wpmText, overallText;
        bool isMorse = false;
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString &a = args[i];
            if (a == QLatin1String("--morse")) {
                isMorse = true;
                continue;
            }
            if (i + 1 >= args.size())
                return CliFail(QStringLiteral("option %1 needs a value").arg(a));
            if (a == QLatin1String("--dictionary"))
                dictionaryPath = args[++i];
            else if (a == QLatin1String("--parameters"))
                parameters = args[++i];
            else if (a == QLatin1String("--output"))
                outputPath = args[++i];
            else if (a == QLatin1String("--wpm"))
                wpmText = args[++i];
            else if (a == QLatin1String("--farnsworth"))
                overallText = args[++i];
            else
                return CliFail(QStringLiteral("unknown option \"%1\"").arg(a));
        }
        if (dictionaryPath.isEmpty() || outputPath.isEmpty())
            return CliFail(QStringLiteral("--dictionary FILE and --output FILE.wav are required"));
        if (!QFileInfo(dictionaryPath).isFile())
            return CliFail(QStringLiteral("no dictionary file \"%1\"").arg(dictionaryPath));
        bool wpmOk = true, overallOk = true;
        const int wpm = wpmText.isEmpty() ? 0 : wpmText.toInt(&wpmOk);
        const int overall = overallText.isEmpty() ? wpm : overallText.toInt(&overallOk);
        if (!wpmOk || (!wpmText.isEmpty() && (wpm < MinKeyerSpeed || wpm > MaxKeyerSpeed)))
            return CliFail(QStringLiteral("--wpm takes a speed of %1 to %2 words per minute")
                               .arg(MinKeyerSpeed)
                               .arg(MaxKeyerSpeed));
        if (!overallText.isEmpty() && (wpmText.isEmpty() || !overallOk || overall < 1 ||
                                       overall > wpm))
            return CliFail(QStringLiteral("--farnsworth takes an overall speed of 1 to the "
                                          "--wpm speed"));

        QByteArray text;
        if (!CliReadInput(QString(), text))
            return CliFail(QStringLiteral("cannot read standard input"));

        try {
            // The built-in defaults patched by the items, as "-parameters=" does it.
            QStringList values = ParamTable::DefaultValues();
            ProfileFormat::ApplyParameterOverrides(values, parameters, u'&', u'=');
            if (wpm > 0) {
                const MorseTimings t = StandardTimings(wpm, overall);
                values[prmTimeMode] = QStringLiteral("1");
                const qint64 lengths[] = {t.dot, t.dash, t.reject, t.charGap, t.wordGap};
                for (int row = prmDotOnTime; row <= prmWordGapOffTime; ++row)
                    values[row] = QString::number(lengths[row - prmDotOnTime]);
            }
            ParamTable table;
            table.Refill(values);
            const ToneImageSet images = BuildToneImageSet(table);
            const PlaybackTimes times = ReadPlaybackTimes(table);

            TMorseCodesArray dictionary;
            LoadDictionaryFile(dictionary, dictionaryPath);
            const QByteArray wav = RenderPlaybackWav(
                BuildPlaybackSchedule(text, isMorse, times, dictionary), images.dot, images.dash);
            QSaveFile out(outputPath);
            if (!out.open(QIODevice::WriteOnly) || out.write(wav) != wav.size() || !out.commit())
                return CliFail(QStringLiteral("cannot write \"%1\"").arg(outputPath), 1);
        } catch (const KeywrenError &e) {
            return CliFail(e.message(), 1);
        }
        return 0;
    });
