/*
 * Turns text into the key-down and key-up intervals an uneven hand would produce, and makes the
 * sample text to feed it. key() walks the words character by character, takes the speed from
 * wpmAt(), looks up the code, and scales each mark and gap by jitter() before recording it beside
 * its true timing. The random generator is a member that key() and jitter() share and never
 * reseed, so a second key() call on the same object continues the sequence and gives different
 * lengths. lengths() and text() are static and leave that state alone.
 */
#include "FistSimulator.h"

#include "morse/MorseDictionary.h"
#include "morse/TimingModel.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numbers>

FistSimulator::FistSimulator(const TMorseCodesArray &dictionary, const FistOptions &options)
    : m_dictionary(dictionary), m_options(options), m_random(options.seed)
{
}

// Drift wins over sweep when both are set. Drift from 20 to 30 over 200 characters gives 25 at
// character 100 and stays at 30 from character 200 on. A sweep starts at wpm, reaches sweepLowWpm
// at half of sweepChars and is back at wpm after the whole of it.
double FistSimulator::wpmAt(int character) const
{
    const FistOptions &o = m_options;
    if (o.endWpm > 0)
        return o.wpm + (o.endWpm - o.wpm) * std::min(1.0, double(character) / o.driftChars);
    if (o.sweepLowWpm > 0) {
        const double phase = 2 * std::numbers::pi * character / o.sweepChars;
        return o.sweepLowWpm + (o.wpm - o.sweepLowWpm) * (1 + std::cos(phase)) / 2;
    }
    return o.wpm;
}

double FistSimulator::jitter()
{
    // Returning early draws nothing from m_random, so switching sigma on also shifts the draws
    // that decide the bounces.
    if (m_options.sigma <= 0)
        return 1;
    std::normal_distribution<double> normal(0, m_options.sigma);
    // The normal distribution has no lower bound; the floor of 0.05 keeps a wide sigma from giving
    // a zero or negative length.
    return std::max(0.05, 1 + normal(m_random));
}

QList<KeyedInterval> FistSimulator::key(const QString &text)
{
    QList<KeyedInterval> out;
    std::uniform_real_distribution<double> uniform(0, 1);
    std::uniform_int_distribution<int> blip(1, 4);
    // Position in the text as wpmAt() counts it: characters without a code and the space between
    // words count too.
    int index = 0;
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    for (qsizetype w = 0; w < words.size(); ++w) {
        const QString &word = words[w];
        for (qsizetype c = 0; c < word.size(); ++c, ++index) {
            const double wpm = wpmAt(index);
            const double unit = UnitMs(wpm);
            const MorseRhythm rhythm = m_options.farnsworthWpm > 0
                                           ? FarnsworthRhythm(wpm, m_options.farnsworthWpm)
                                           : StandardRhythm;
            const double charGap = rhythm.charGap * unit, wordGap = rhythm.wordGap * unit;
            // Lengths are rounded to whole milliseconds and never fall below 1, which lengths()
            // relies on to carry the direction in the sign. The unit and gaps stored alongside are
            // the nominal ones, before jitter.
            auto add = [&](KeyedInterval::Kind kind, double ms, bool down) {
                out.append(
                    {kind, std::max<qint64>(1, std::llround(ms)), down, unit, charGap, wordGap});
            };
            const auto code = m_dictionary.FindCodeBySymbol(word.mid(c, 1).toUtf8());
            // A character without a code adds no mark and no gap; the gap before it was already
            // laid down by the character ahead of it.
            if (!code)
                continue;
            for (qsizetype e = 0; e < code->size(); ++e) {
                const bool dash = code->at(e) == '-';
                double mark = (dash ? rhythm.dash : 1) * unit * jitter();
                // The rate is tested first, so a run without bounces uses up no draws here.
                if (m_options.bounceRate > 0 && uniform(m_random) < m_options.bounceRate) {
                    const double a = blip(m_random), b = blip(m_random);
                    if (uniform(m_random) < 0.5) {
                        // Bouncing at the make: a short close and open before the mark.
                        add(KeyedInterval::Bounce, a, true);
                        add(KeyedInterval::Bounce, b, false);
                        // The bounce is taken out of the mark, so the press keeps its total
                        // length: a 60 ms dot with a = 3 and b = 2 is keyed as 3 down, 2 up, 55
                        // down.
                        mark = std::max(1.0, mark - a - b);
                    } else if (mark > 4 * b) {
                        // Opening for a moment in the middle of the mark.
                        const double first = std::floor(mark / 3);
                        // The mark is split into two intervals of the same kind around the
                        // opening: 60 ms with b = 2 becomes 20 down, 2 up, 38 down. A mark of at
                        // most 4 * b is left whole, as the pieces would be too short.
                        add(dash ? KeyedInterval::Dash : KeyedInterval::Dot, first, true);
                        add(KeyedInterval::Bounce, b, false);
                        mark -= first + b;
                    }
                }
                add(dash ? KeyedInterval::Dash : KeyedInterval::Dot, mark, true);
                // Each mark is followed by exactly one gap, whose kind depends on what comes next:
                // another element, another character, another word, or the end, where an
                // unjittered silence of at least five seconds closes the text.
                const bool lastOfChar = e + 1 == code->size();
                if (!lastOfChar)
                    add(KeyedInterval::ElementGap, rhythm.elementGap * unit * jitter(), false);
                else if (c + 1 < word.size())
                    add(KeyedInterval::CharGap, charGap * jitter(), false);
                else if (w + 1 < words.size())
                    add(KeyedInterval::WordGap, wordGap * jitter(), false);
                else
                    add(KeyedInterval::WordGap, std::max(5000.0, 3 * wordGap), false);
            }
        }
        ++index; // the space
    }
    return out;
}

QList<qint64> FistSimulator::lengths(const QList<KeyedInterval> &intervals)
{
    QList<qint64> out;
    for (const KeyedInterval &i : intervals)
        out << (i.down ? i.ms : -i.ms);
    return out;
}

QString FistSimulator::text(int characters, unsigned seed)
{
    // The pieces are joined and then split at every single space, so each piece but the last must
    // end in one space: without it two words merge, and a doubled space would put an empty word in
    // the list.
    static const QStringList common =
        QStringLiteral(
            "THE OF AND TO IN IS YOU THAT IT HE WAS FOR ON ARE AS WITH HIS THEY AT BE THIS HAVE "
            "FROM "
            "OR ONE HAD BY WORD BUT NOT WHAT ALL WERE WE WHEN YOUR CAN SAID THERE USE AN EACH "
            "WHICH "
            "SHE DO HOW THEIR IF WILL UP OTHER ABOUT OUT MANY THEN THEM THESE SO SOME HER WOULD "
            "MAKE "
            "LIKE HIM INTO TIME HAS LOOK TWO MORE WRITE GO SEE NUMBER NO WAY COULD PEOPLE MY THAN "
            "FIRST WATER BEEN CALL WHO OIL ITS NOW FIND LONG DOWN DAY DID GET COME MADE MAY PART "
            "OVER NEW SOUND TAKE ONLY LITTLE WORK KNOW PLACE YEAR LIVE ME BACK GIVE MOST VERY "
            "AFTER "
            "THING OUR JUST NAME GOOD SENTENCE MAN THINK SAY GREAT WHERE HELP THROUGH MUCH BEFORE "
            "LINE RIGHT TOO MEAN OLD ANY SAME TELL BOY FOLLOW CAME WANT SHOW ALSO AROUND FORM "
            "THREE "
            "SMALL SET PUT END DOES ANOTHER WELL LARGE MUST BIG EVEN SUCH BECAUSE TURN HERE WHY "
            "ASK "
            "WENT MEN READ NEED LAND DIFFERENT HOME US MOVE TRY KIND HAND PICTURE AGAIN CHANGE OFF "
            "PLAY SPELL AIR AWAY ANIMAL HOUSE POINT PAGE LETTER MOTHER ANSWER FOUND STUDY STILL "
            "LEARN SHOULD WORLD HIGH EVERY NEAR ADD FOOD BETWEEN OWN BELOW COUNTRY PLANT LAST "
            "SCHOOL FATHER KEEP TREE NEVER START CITY EARTH EYE LIGHT THOUGHT HEAD UNDER STORY SAW "
            "LEFT FEW WHILE ALONG MIGHT CLOSE SOMETHING SEEM NEXT HARD OPEN EXAMPLE BEGIN LIFE "
            "ALWAYS QUICK JUMP FOX LAZY DOG ZERO QUIZ JAZZ EXTRA")
            .split(u' ');
    static const QStringList contact =
        QStringLiteral(
            "CQ DE K RST 599 579 TNX FER QSO QTH NAME WX HR ES UR OP RIG ANT PSE AGN 73 BK SK")
            .split(u' ');
    // A local generator makes the text depend on the seed alone. The standard distributions may
    // differ between library implementations, so the same seed need not give the same text
    // everywhere.
    std::mt19937 random(seed);
    auto pick = [&random](const QStringList &list) {
        return list[std::uniform_int_distribution<qsizetype>(0, list.size() - 1)(random)];
    };
    // One or two letters, a digit, then one to three letters.
    auto callSign = [&random] {
        static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        auto letter = [&] { return letters[std::uniform_int_distribution<int>(0, 25)(random)]; };
        QString s;
        s += letter();
        if (random() % 2)
            s += letter();
        s += QString::number(random() % 10);
        for (unsigned n = 1 + random() % 3; n > 0; --n)
            s += letter();
        return s;
    };
    QString out;
    // Whole words are added until the length is reached, so the result can run past the requested
    // count by part of a word; a count of zero gives an empty text.
    while (out.size() < characters) {
        if (!out.isEmpty())
            out += u' ';
        // Out of 100 rolls about 80 give a common word, 10 a contact abbreviation, 6 a call sign
        // and 4 a number from 0 to 999.
        const unsigned roll = random() % 100;
        if (roll < 80)
            out += pick(common);
        else if (roll < 90)
            out += pick(contact);
        else if (roll < 96)
            out += callSign();
        else
            out += QString::number(random() % 1000);
    }
    return out;
}
