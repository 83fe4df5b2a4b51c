// Decoding accuracy of speed tracking on simulated fists: the character error rate (edit
// distance / characters sent) of the real keying protocol and decoder with tracking on
// (keyed on a simulated clock, exactly as keywren-cli decode-timings does), beside two
// references on the same keying: the best fixed thresholds for the condition (searched), and
// the threshold oracle, an element-by-element rule that knows the true unit at every moment
// and puts its dot/dash and gap boundaries where they do best (searched too).
//
// Usage: bench_tracking [--only TEXT] [--seed N] [--errors] [--tracking-only] [DICTIONARY]
//            the table (dictionary: resources/Keywren.dat); --only keeps the conditions whose
//            name holds TEXT, --seed shifts every seed, --errors shows where each decoded text
//            first departs from the text sent, --tracking-only skips the two references
//        bench_tracking --keying TEXT WPM SIGMA SEED [DICTIONARY]
//            the keyed lengths of TEXT, for a test script
#include "FistSimulator.h"

#include "morse/KeyingReplay.h"
#include "morse/MorseDictionary.h"
#include "morse/TextDistance.h"
#include "settings/ParamTable.h"
#include "settings/ProfileFormat.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

struct Session
{
    QString text;
    QList<KeyedInterval> keyed;
    QList<qint64> lengths;
};

struct Condition
{
    QString name;
    FistOptions fist;
    int sessions;
    int characters; // per session
    double target;  // CER the tracking must stay at or below, in percent; < 0: none
};

DecoderSettings settingsFrom(const QString &items)
{
    QStringList values = ParamTable::DefaultValues();
    ProfileFormat::ApplyParameterOverrides(values, items, u'&', u'=');
    ParamTable table;
    table.Refill(values);
    return ReadDecoderSettings(table);
}

double cer(const QList<Session> &sessions, const std::function<QString(const Session &)> &decode)
{
    qint64 errors = 0, sent = 0;
    for (const Session &s : sessions) {
        errors += EditDistance(s.text, decode(s).trimmed());
        sent += s.text.size();
    }
    return 100.0 * errors / sent;
}

bool g_showErrors = false;

QString replay(const Session &s, const DecoderSettings &settings,
               const TMorseCodesArray &dictionary)
{
    KeyingReplay r(settings, dictionary);
    r.start();
    r.key(s.lengths);
    r.finish();
    if (settings.SpeedTracking && g_showErrors) {
        // Where the decoded text first departs from the text sent.
        const QString got = r.text().trimmed();
        qsizetype i = 0;
        while (i < s.text.size() && i < got.size() && s.text[i] == got[i])
            ++i;
        if (i < s.text.size() || i < got.size()) {
            const qsizetype from = std::max<qsizetype>(0, i - 20);
            std::fprintf(stderr, "  sent    %s\n  decoded %s\n", qPrintable(s.text.mid(from, 60)),
                         qPrintable(got.mid(from, 60)));
        }
    }
    return r.text();
}

// Minimises f over each coordinate in turn, on a grid of factors around the current value.
double search(QList<double> &x, const QList<QList<double>> &factors,
              const std::function<double(const QList<double> &)> &f)
{
    double best = f(x);
    for (int round = 0; round < 2; ++round) {
        for (qsizetype i = 0; i < x.size(); ++i) {
            const double centre = x[i];
            for (const double k : factors[i]) {
                QList<double> y = x;
                y[i] = centre * k;
                const double v = f(y);
                if (v < best) {
                    best = v;
                    x = y;
                }
            }
        }
    }
    return best;
}

QList<double> grid(double low, double high, int steps)
{
    QList<double> out;
    for (int i = 0; i < steps; ++i)
        out << low * std::pow(high / low, double(i) / (steps - 1));
    return out;
}

// The best fixed thresholds (milliseconds mode): dash, character gap and word gap searched
// from the textbook 2, 2 and 5 units at the condition's mean unit; presses shorter than a
// quarter unit are too short for a dot.
double fixedBest(const QList<Session> &sessions, const TMorseCodesArray &dictionary)
{
    double unitSum = 0, charGapSum = 0, wordGapSum = 0;
    int n = 0;
    for (const Session &s : sessions)
        for (const KeyedInterval &k : s.keyed) {
            unitSum += k.unit;
            charGapSum += k.charGap;
            wordGapSum += k.wordGap;
            ++n;
        }
    const double unit = unitSum / n, charGap = charGapSum / n, wordGap = wordGapSum / n;
    QList<double> x = {2 * unit, std::sqrt(unit * charGap), std::sqrt(charGap * wordGap)};
    const QList<double> f = grid(0.5, 2, 15);
    return search(x, {f, f, f}, [&](const QList<double> &t) {
        const DecoderSettings settings =
            settingsFrom(QStringLiteral("10=1&11=%1&12=%2&13=100000&14=%3&15=%4")
                             .arg(std::max(10.0, unit / 4), 0, 'f', 0)
                             .arg(t[0], 0, 'f', 0)
                             .arg(t[1], 0, 'f', 0)
                             .arg(t[2], 0, 'f', 0));
        return cer(sessions, [&](const Session &s) { return replay(s, settings, dictionary); });
    });
}

// The oracle: every boundary a fixed fraction of the way between the true lengths of the two
// classes at that moment; presses and openings shorter than a quarter of the true unit are
// bounces.
QString oracleDecode(const Session &s, const QList<double> &at, const TMorseCodesArray &dictionary)
{
    QString text, code;
    auto endChar = [&] {
        if (code.isEmpty())
            return;
        const auto symbol = dictionary.FindSymbolByCode(code.toUtf8());
        text += symbol ? QString::fromUtf8(*symbol) : QStringLiteral("*");
        code.clear();
    };
    double mark = -1, gap = 0;
    const KeyedInterval *gapInfo = nullptr;
    const KeyedInterval *markInfo = nullptr;
    auto commitMark = [&] {
        if (mark < 0)
            return;
        const double u = markInfo->unit;
        code += mark >= u + at[0] * 2 * u ? u'-' : u'.';
        mark = -1;
    };
    auto commitGap = [&] {
        if (!gapInfo)
            return;
        const double u = gapInfo->unit;
        if (gap >= gapInfo->charGap + at[2] * (gapInfo->wordGap - gapInfo->charGap)) {
            endChar();
            if (!text.isEmpty() && !text.endsWith(u' '))
                text += u' ';
        } else if (gap >= u + at[1] * (gapInfo->charGap - u)) {
            endChar();
        }
        gap = 0;
        gapInfo = nullptr;
    };
    for (const KeyedInterval &k : s.keyed) {
        const double floor = std::max(10.0, k.unit / 4);
        if (!k.down) {
            gap += k.ms;
            if (!gapInfo || k.kind != KeyedInterval::Bounce)
                gapInfo = &k;
            continue;
        }
        if (k.ms < floor) { // a bounce press: the silence goes on
            gap += k.ms;
            continue;
        }
        if (mark >= 0 && gap < floor) { // a bounce opening: the mark goes on
            mark += gap + k.ms;
            gap = 0;
            gapInfo = nullptr;
            continue;
        }
        commitMark();
        commitGap();
        mark = k.ms;
        markInfo = &k;
    }
    commitMark();
    endChar();
    return text;
}

double oracleBest(const QList<Session> &sessions, const TMorseCodesArray &dictionary)
{
    QList<double> at = {0.4, 0.4, 0.4};
    const QList<double> f = grid(0.4, 2.2, 19);
    const double best = search(at, {f, f, f}, [&](const QList<double> &a) {
        for (const double v : a)
            if (v <= 0 || v >= 1)
                return 1e9;
        return cer(sessions, [&](const Session &s) { return oracleDecode(s, a, dictionary); });
    });
    return best;
}

QList<Condition> conditions()
{
    QList<Condition> list;
    auto add = [&list](const QString &name, FistOptions o, int sessions, int characters,
                       double target) {
        list.append({name, o, sessions, characters, target});
    };
    for (const double wpm : {5.0, 12.0, 20.0, 30.0, 45.0, 60.0}) {
        FistOptions o;
        o.wpm = wpm;
        o.sigma = 0.10;
        add(QStringLiteral("%1 WPM, sigma 0.10").arg(wpm), o, 1, 2000, 0.5);
    }
    for (const auto &[sigma, target] : {std::pair{0.15, 1.0}, {0.20, 4.0}, {0.25, 14.0}}) {
        FistOptions o;
        o.sigma = sigma;
        // More text here: the three decoders differ by less than 2000 characters resolve.
        add(QStringLiteral("20 WPM, sigma %1").arg(sigma, 0, 'f', 2), o, 1, 10000, target);
    }
    {
        FistOptions o;
        o.wpm = 12;
        o.endWpm = 30;
        o.sigma = 0.15;
        add(QStringLiteral("drift 12 -> 30 WPM over 200 chars, sigma 0.15 (10 starts)"), o, 10, 200,
            2.0);
    }
    {
        FistOptions o;
        o.wpm = 60;
        o.sweepLowWpm = 4;
        o.sweepChars = 500;
        add(QStringLiteral("sweep 60 -> 4 -> 60 WPM every 500 chars, no jitter"), o, 1, 2000, 0);
    }
    {
        FistOptions o;
        o.wpm = 25;
        o.farnsworthWpm = 10;
        o.sigma = 0.10;
        add(QStringLiteral("Farnsworth 25/10 WPM, sigma 0.10"), o, 1, 2000, 1.0);
    }
    {
        FistOptions o;
        o.sigma = 0.10;
        o.bounceRate = 0.05;
        add(QStringLiteral("20 WPM, sigma 0.10, 5% of presses bounce"), o, 1, 2000, -1);
    }
    return list;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    TMorseCodesArray dictionary;
    const QString shippedDictionary = QStringLiteral(KEYWREN_SOURCE_DIR "/resources/Keywren.dat");

    if (!args.isEmpty() && args[0] == QLatin1String("--keying")) {
        if (args.size() < 5)
            return 2;
        LoadDictionaryFile(dictionary, args.value(5, shippedDictionary));
        FistOptions o;
        o.wpm = args[2].toDouble();
        o.sigma = args[3].toDouble();
        o.seed = args[4].toUInt();
        FistSimulator fist(dictionary, o);
        QStringList out;
        for (const qint64 ms : FistSimulator::lengths(fist.key(args[1])))
            out << QString::number(ms);
        std::printf("%s\n", qPrintable(out.join(u' ')));
        return 0;
    }

    QString only, dictionaryPath = shippedDictionary;
    unsigned seedOffset = 0;
    bool references = true;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--only") && i + 1 < args.size())
            only = args[++i];
        else if (args[i] == QLatin1String("--seed") && i + 1 < args.size())
            seedOffset = args[++i].toUInt();
        else if (args[i] == QLatin1String("--errors"))
            g_showErrors = true;
        else if (args[i] == QLatin1String("--tracking-only"))
            references = false;
        else
            dictionaryPath = args[i];
    }
    LoadDictionaryFile(dictionary, dictionaryPath);
    const DecoderSettings tracking = settingsFrom(QStringLiteral("18=1"));
    std::printf("| condition | characters | tracking | best fixed | oracle | goal |\n"
                "|---|---:|---:|---:|---:|---|\n");
    bool met = true;
    QElapsedTimer timer;
    qint64 trackingMs = 0, trackingChars = 0;
    for (const Condition &c : conditions()) {
        if (!c.name.contains(only))
            continue;
        QList<Session> sessions;
        int characters = 0;
        for (int i = 0; i < c.sessions; ++i) {
            FistOptions o = c.fist;
            o.seed = 1000 * (i + 1) + static_cast<unsigned>(c.name.size()) + seedOffset;
            FistSimulator fist(dictionary, o);
            Session s;
            s.text = FistSimulator::text(c.characters, o.seed);
            s.keyed = fist.key(s.text);
            s.lengths = FistSimulator::lengths(s.keyed);
            characters += s.text.size();
            sessions << s;
        }
        timer.start();
        const double t =
            cer(sessions, [&](const Session &s) { return replay(s, tracking, dictionary); });
        trackingMs += timer.elapsed();
        trackingChars += characters;
        const QString fixed =
            references ? QString::asprintf("%.2f%%", fixedBest(sessions, dictionary)) : "-";
        const QString oracle =
            references ? QString::asprintf("%.2f%%", oracleBest(sessions, dictionary)) : "-";
        const bool ok = c.target < 0 || t <= c.target + 1e-9;
        met = met && ok;
        const QString goal = c.target < 0    ? QStringLiteral("-")
                             : c.target == 0 ? QStringLiteral("no errors")
                                             : QStringLiteral("<= %1%").arg(c.target);
        std::printf("| %s | %d | %.2f%% | %s | %s | %s%s |\n", qPrintable(c.name), characters, t,
                    qPrintable(fixed), qPrintable(oracle), qPrintable(goal), ok ? "" : " MISSED");
        std::fflush(stdout);
    }
    std::printf("\ntracking decoded %lld characters in %lld ms on a simulated clock\n",
                static_cast<long long>(trackingChars), static_cast<long long>(trackingMs));
    return met ? 0 : 1;
}
