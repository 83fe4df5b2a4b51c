// keywren-cli render: the memo text (stdin) as the WAV file that playback would sound.
#include "CliCommand.h"

#include "morse/MorseDictionary.h"
#include "platform/KeywrenError.h"
#include "settings/MorseTiming.h"
#include "settings/ParamTable.h"
#include "sound/MorseRenderer.h"
#include "sound/PlaybackSchedule.h"
#include "sound/ToneBuilder.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <optional>

namespace {

// An empty schedule gives false too, so empty input and input that yields only pauses are both
// treated as having nothing to sound.
bool sounds(const QList<PlaybackSegment> &schedule)
{
    return std::any_of(schedule.cbegin(), schedule.cend(),
                       [](const PlaybackSegment &s) { return s.kind != PlaybackSegment::Silence; });
}

// Checks all options before it reads standard input, so a mistake on the command line is reported
// without waiting for text to be typed or piped in.
int render(const QStringList &args)
{
    QString dictionaryPath, parameters, outputPath;
    // Kept as optional text until the loop is over, because the limit of --farnsworth depends on
    // --wpm and the two may come in either order. An empty value still counts as given and is
    // refused as not being a number.
    std::optional<QString> wpmText, overallText;
    bool isMorse = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--morse")) {
            isMorse = true;
            continue;
        }
        // Every argument other than --morse needs a value, and this test comes before the names
        // are compared. An unknown word at the very end is therefore reported as lacking a value.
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
    // Both flags start true so that an option left out does not look like a failed conversion.
    bool wpmOk = true, overallOk = true;
    const int wpm = wpmText ? wpmText->toInt(&wpmOk) : 0;
    // Without --farnsworth the overall speed equals the character speed, so --wpm 20 alone gives
    // 20 and 20. With neither option both are 0, which below means that the parameters' own timing
    // is kept.
    const int overall = overallText ? overallText->toInt(&overallOk) : wpm;
    if (wpmText && (!wpmOk || wpm < MinKeyerSpeed || wpm > MaxKeyerSpeed))
        return CliFail(QStringLiteral("--wpm takes a speed of %1 to %2 words per minute")
                           .arg(MinKeyerSpeed)
                           .arg(MaxKeyerSpeed));
    // The text of --wpm is tested first, so --farnsworth alone is refused. With --wpm 20, overall
    // speeds of 1 to 20 pass and 21 is refused.
    if (overallText && (!wpmText || !overallOk || overall < 1 || overall > wpm))
        return CliFail(QStringLiteral("--farnsworth takes an overall speed of 1 to the "
                                      "--wpm speed"));
    QStringList values;
    // Fills values with the defaults and then the user's items. A non-zero status means the
    // problem has already been reported.
    if (const int status = CliParameterValues(parameters, values))
        return status;

    QByteArray text;
    // The empty path selects standard input. The bytes go to the schedule without any conversion
    // here.
    if (!CliReadInput(QString(), text))
        return CliFail(QStringLiteral("cannot read standard input"));

    try {
        // The speeds are written over rows that already hold the --parameters items, so --wpm wins
        // over timing given there. Done the other way round, the items would undo it.
        if (wpm > 0)
            SetStandardTimingRows(values, wpm, overall);
        ParamTable table;
        table.Refill(values);
        // The images and the timings must come from the same table: the schedule is laid out with
        // one and sounded with the other.
        const ToneImageSet images = BuildToneImageSet(table);
        const MorseTimings times = ReadMorseTimings(table);

        TMorseCodesArray dictionary;
        LoadDictionaryFile(dictionary, dictionaryPath);
        const QList<PlaybackSegment> schedule =
            BuildPlaybackSchedule(text, isMorse, times, dictionary);
        // An empty recording is no answer to a text that was meant to sound.
        if (!sounds(schedule))
            return CliFail(isMorse ? QStringLiteral("nothing to render: the input holds no dots "
                                                    "or dashes")
                                   : QStringLiteral("nothing to render: no character of the "
                                                    "input is in the dictionary"));
        // Reached only when the schedule holds at least one tone. The whole recording is built in
        // memory before the output file is opened.
        const QByteArray wav = RenderPlaybackWav(schedule, images.dot, images.dash);
        QSaveFile out(outputPath);
        // The three steps run left to right and stop at the first failure. The target file changes
        // only in commit(), so an earlier recording survives a failed write.
        if (!out.open(QIODevice::WriteOnly) || out.write(wav) != wav.size() || !out.commit())
            return CliFail(QStringLiteral("cannot write \"%1\"").arg(outputPath), 1);
    } catch (const KeywrenError &e) {
        // Errors thrown while the dictionary is loaded or the sound is built must be caught here,
        // because main calls the command without a handler and an escaping exception would end the
        // program abruptly.
        return CliFail(e.message(), 1);
    }
    return 0;
}

} // namespace

// Every command file defines such an object. Being static, it is private to its file, so the name
// cmd can be used again in others.
static CliCommand
    cmd("render",
        {"--dictionary FILE [--morse] [--parameters ITEMS] [--wpm N [--farnsworth M]] "
         "--output FILE.wav",
         "render text or Morse notation as a WAV file of Morse tones",
         "Renders standard input as the Morse tones that playback in the window sounds, into a "
         "WAV file (11025 samples a second, 8 bits, one channel). Without --wpm the timing comes "
         "from the dot, dash and gap lengths of the parameters. Input that would give no tone at "
         "all is refused.",
         {{"--dictionary FILE", "the Morse dictionary: a symbol and its code on each line"},
          {"--morse", "the input is Morse notation rather than text: . and -, each space a "
                      "pause as long as a word gap"},
          {"--parameters ITEMS",
           "settings as ROW=VALUE items joined by &, as the window's -parameters= option takes "
           "them, but an item the window would ignore is refused: 4=700 sets the pitch to "
           "700 Hz, 5=80 the volume to 80 %, 11=60 the dot time to 60 ms"},
          {"--wpm N", "standard timing at N words per minute (5 to 60) in place of the dot, dash "
                      "and gap lengths of the parameters"},
          {"--farnsworth M", "characters at the --wpm speed, the gaps between them stretched to an "
                             "overall speed of M words per minute"},
          {"--output FILE.wav", "the file to write"}},
         "echo CQ | keywren-cli render --dictionary Keywren.dat --wpm 20 --output cq.wav"},
        render);
