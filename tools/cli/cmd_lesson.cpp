// keywren-cli lesson: a Koch lesson's text on standard output, and its sound in a WAV file, to
// copy away from the computer.
#include "CliCommand.h"

#include "platform/KeywrenError.h"
#include "practice/CourseOrder.h"
#include "practice/LessonGenerator.h"
#include "practice/PracticeSettings.h"
#include "practice/WordList.h"
#include "settings/MorseTiming.h"
#include "settings/ParamIds.h"
#include "settings/ParamTable.h"
#include "sound/MorseRenderer.h"
#include "sound/PlaybackSchedule.h"
#include "sound/ToneBuilder.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

namespace {

// Upper limit of --groups, which counts words instead when --words is given.
constexpr int MaxCount = 500;

// A whole number from `min` to `max` for `option`, or nothing (reported).
std::optional<qint64> number(const QString &option, const QString &text, qint64 min, qint64 max)
{
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    // toLongLong leaves ok false for empty text, trailing letters or a value beyond 64 bits, so
    // "20x" is refused just as an out-of-range number is. Both limits are themselves accepted.
    if (ok && n >= min && n <= max)
        return n;
    // The status that CliFail returns is dropped, since the result has no room for it: callers see
    // the empty optional and return 2 themselves.
    CliFail(QStringLiteral("%1 takes a whole number from %2 to %3").arg(option).arg(min).arg(max));
    return std::nullopt;
}

// The text played as the window plays it, at standard timing with Farnsworth spacing.
QByteArray lessonWav(const QString &text, const TMorseCodesArray &dictionary,
                     const ExerciseSpeeds &speeds)
{
    // The rows start from the defaults, so pitch and volume are not the user's own settings. The
    // speeds must go into the rows before Refill, because the tone images and the timings are both
    // read from the table.
    QStringList values = ParamTable::DefaultValues();
    SetStandardTimingRows(values, speeds.character, speeds.effective);
    ParamTable table;
    table.Refill(values);
    const ToneImageSet images = BuildToneImageSet(table);
    // The false marks the text as plain text rather than Morse notation; render passes its --morse
    // flag in the same place.
    const QList<PlaybackSegment> schedule =
        BuildPlaybackSchedule(text.toUtf8(), false, ReadMorseTimings(table), dictionary);
    return RenderPlaybackWav(schedule, images.dot, images.dash);
}

// Works in stages: read every option, check those that depend on each other, draw the text, write
// the sound if asked, then print. No option is checked against another inside the loop, so their
// order on the command line is free.
int lesson(const QStringList &args)
{
    PracticeSettings settings;
    settings.count = 20;
    QString wavPath, dictionaryPath = QStringLiteral("Keywren.dat");
    // Optionals keep "not given" apart from a real value: --seed 0 is a valid seed and must not be
    // taken for a missing one.
    std::optional<qint64> wpm, effective, seed;
    bool lessonGiven = false;
    // The two flags use continue before the check for a following value, so either may be the last
    // argument. Every other option takes the next argument, and ++i steps over it.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--mixed")) {
            settings.lengths = GroupLengths::Mixed;
            continue;
        }
        if (a == QLatin1String("--words")) {
            settings.content = ExerciseContent::Words;
            continue;
        }
        if (!a.startsWith(QLatin1String("--")))
            return CliFail(QStringLiteral("unexpected argument \"%1\"").arg(a));
        if (i + 1 >= args.size())
            return CliFail(QStringLiteral("option %1 needs a value").arg(a));
        const QString &v = args[++i];
        std::optional<qint64> n;
        if (a == QLatin1String("--lesson")) {
            // The limit of 1000 is only a first bound that keeps the cast to int in range. The
            // real limit depends on the course order, which a later --order may still change, so
            // it is checked after the loop.
            if (!(n = number(a, v, 1, 1000)))
                return 2;
            settings.lesson = int(*n);
            lessonGiven = true;
        } else if (a == QLatin1String("--groups")) {
            if (!(n = number(a, v, 1, MaxCount)))
                return 2;
            settings.count = int(*n);
        } else if (a == QLatin1String("--wpm")) {
            if (!(wpm = number(a, v, MinKeyerSpeed, MaxKeyerSpeed)))
                return 2;
        } else if (a == QLatin1String("--farnsworth")) {
            if (!(effective = number(a, v, 1, MaxKeyerSpeed)))
                return 2;
        } else if (a == QLatin1String("--seed")) {
            if (!(seed = number(a, v, 0, 0xFFFFFFFFLL)))
                return 2;
        } else if (a == QLatin1String("--order")) {
            settings.order = v;
        } else if (a == QLatin1String("--wav")) {
            wavPath = v;
        } else if (a == QLatin1String("--dictionary")) {
            dictionaryPath = v;
        } else {
            return CliFail(QStringLiteral("unexpected argument \"%1\"").arg(a));
        }
    }
    // A separate flag is needed because the number in settings cannot tell whether the option was
    // given.
    if (!lessonGiven)
        return CliFail(QStringLiteral("--lesson N is required"));
    const auto order = CourseOrder::builtIn(settings.order);
    if (!order)
        return CliFail(QStringLiteral("there is no course order \"%1\" (there are: %2)")
                           .arg(settings.order, CourseOrder::builtInNames().join(u' ')));
    // Must follow the lookup of the order, whose lesson count is the limit. Lesson 0 and negative
    // numbers were already refused while reading the option.
    if (settings.lesson > order->lessonCount())
        return CliFail(QStringLiteral("the %1 order has lessons 1 to %2")
                           .arg(order->name())
                           .arg(order->lessonCount()));
    // Only the sound needs a speed; the text can be drawn and printed without one.
    if (!wavPath.isEmpty() && !wpm)
        return CliFail(QStringLiteral("--wav needs the speed: --wpm N"));
    // The missing-speed test comes first so that *wpm is read only when it holds a value. With
    // --wpm 20, an effective speed of 10 or 20 passes and 25 is refused.
    if (effective && (!wpm || *effective > *wpm))
        return CliFail(QStringLiteral("--farnsworth takes an effective speed of 1 to the "
                                      "--wpm speed"));

    // The option's range is exactly that of quint32, so the cast loses nothing: 4294967295 stays
    // 4294967295. Without --seed the number comes from Qt's global generator and differs between
    // runs.
    const quint32 drawn = seed ? quint32(*seed) : QRandomGenerator::global()->generate();
    const LessonText text =
        GenerateLesson(settings.lessonRequest(*order, {}, drawn), BuiltInWords());
    if (!wavPath.isEmpty()) {
        // The dictionary is looked for only when a sound is wanted, so printing a lesson works in
        // a folder without one.
        if (!QFileInfo(dictionaryPath).isFile())
            return CliFail(QStringLiteral("no dictionary file \"%1\"").arg(dictionaryPath));
        try {
            TMorseCodesArray dictionary;
            LoadDictionaryFile(dictionary, dictionaryPath);
            // Only the characters of this lesson are compared with the dictionary. A gap is a
            // warning, not a failure: the file is still written, and the printed text still shows
            // the characters that are not heard.
            const QString missing = order->missingFrom(dictionary, settings.lesson);
            if (!missing.isEmpty())
                CliWarn(
                    QStringLiteral("the dictionary lacks %1: they are not played").arg(missing));
            // wpm holds a value here, because a WAV path without a speed was refused above.
            // Without --farnsworth both speeds are equal: --wpm 20 alone gives 20 and 20.
            const ExerciseSpeeds speeds{int(*wpm), int(effective.value_or(*wpm))};
            const QByteArray wav = lessonWav(text.text(), dictionary, speeds);
            // QSaveFile writes to a temporary file and replaces the target only in commit(), so a
            // failed open or short write leaves an existing file as it was.
            QSaveFile out(wavPath);
            if (!out.open(QIODevice::WriteOnly) || out.write(wav) != wav.size() || !out.commit())
                return CliFail(QStringLiteral("cannot write \"%1\"").arg(wavPath), 1);
        } catch (const KeywrenError &e) {
            return CliFail(e.message(), 1);
        }
    }
    // Printed last, so a failure with the sound leaves standard output empty instead of giving a
    // text with no recording to match.
    CliWrite((text.text() + u'\n').toUtf8());
    return 0;
}

} // namespace

// The constructor enters this object in the command list before main runs. The list keeps its
// address, so the object needs static lifetime.
static CliCommand lessonCommand(
    "lesson",
    {"--lesson N [--groups G] [--mixed | --words] [--order NAME] [--seed S] [--wpm C "
     "[--farnsworth E] --wav FILE.wav] [--dictionary FILE]",
     "print a Koch lesson's groups and write their sound",
     "Draws the text of a Koch lesson as the practice window does: lesson N uses the first N + "
     "1 characters of the course order, the character it adds drawn more often. Prints the "
     "text on standard output and, with --wav, writes its sound at C words per minute, the "
     "gaps between characters and words stretched to an effective speed of E (Farnsworth), to "
     "copy away from the computer and check against the text afterwards. The same seed gives "
     "the same text; without one each run draws another.",
     {{"--lesson N", "the lesson: 1 uses the order's first two characters"},
      {"--groups G", "how many groups (or words) to draw, 20 unless given"},
      {"--mixed", "groups of 2 to 7 characters rather than 5"},
      {"--words", "words made of the lesson's characters (groups when fewer than 5 fit)"},
      {"--order NAME", "the course order: koch (the default) or english-frequency"},
      {"--seed S", "a whole number from 0 to 4294967295 that fixes the text"},
      {"--wpm C", "the characters' speed in words per minute (5 to 60)"},
      {"--farnsworth E", "the effective speed: the gaps stretched so that the text takes as "
                         "long as at E words per minute"},
      {"--wav FILE.wav", "the sound file to write (11025 samples a second, 8 bits, one channel)"},
      {"--dictionary FILE", "the Morse dictionary the sound is made with, Keywren.dat in the "
                            "current folder unless given"}},
     "keywren-cli lesson --lesson 5 --wpm 20 --farnsworth 10 --seed 7 --wav lesson5.wav"},
    lesson);
