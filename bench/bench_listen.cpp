// Test material and scoring for decoding Morse from sound (bench/listen_cer.sh drives it):
//   text  --dictionary F --seed N --characters K [--qso yes]  random words of the dictionary's
//         symbols, or with --qso a contact's plain text (words, call signs, reports, numbers)
//   noise --snr DB --seed N [--fade DB] IN.wav OUT.wav  a recording with white noise added
//   synth --dictionary F --text FILE OUT.wav            Morse as a receiver gives it (OnAirSynth):
//         the hand:  --wpm W [--wpm-end W] [--wander STEP] [--dash R] [--char-gap U]
//                    [--word-gap U] [--spacing X] [--weight U] [--jitter J] [--lead U] [--tail U]
//         the tone:  --pitch HZ [--pitch-end HZ] [--drift HZ_PER_MINUTE] [--chirp HZ]
//                    [--chirp-ms MS] [--ramp MS]
//         the band:  [--fade DB --fade-period S] [--rayleigh HZ] [--crashes PER_S] [--crash-db DB]
//                    [--neighbours OFFSET:DB:WPM,...] [--snr DB] [--band LOW:HIGH]
//         the file:  [--rate HZ] [--channels 1|2] [--format u8|s16|s24|s32|f32] [--seed N]
//   cer   SENT DECODED                                   character error rate of a decoding
//   spaces SENT DECODED                                  "FOUND SENT EXTRA": the word spaces sent
//         that came as spaces, and the spaces that came where none was sent
//   seconds FILE.wav                                      the length of a recording
//   live --dictionary F --sent SENT --clean CLEAN.wav NOISY.wav
//        decodes NOISY.wav as live sound (20 ms blocks, characters as soon as decided) and
//        prints "CER MEDIAN P95 CPU": the character error rate, how long after the end of its
//        last mark each character sent came (seconds of sound; the marks' ends are read off
//        the clean recording), and the decoding's CPU time over the sound's length
//
// Signal-to-noise ratio: the power of the tone while keyed over the power of the noise within
// 3 kHz. White noise of variance s^2 at sample rate f spreads evenly over f/2 Hz, so 3 kHz
// holds s^2 * 3000 / (f/2) of it; for a ratio SNR the noise's variance is
// s^2 = P_tone / SNR * f / 6000. `noise` measures P_tone on the recording (the mean square of
// the samples that are not silence, silence being the held centre value of a rendered file);
// `synth` knows its tone's amplitude A and uses P_tone = A^2 / 2.
#include "FistSimulator.h"
#include "OnAirSynth.h"
#include "listen/MorseListener.h"
#include "morse/MorseDictionary.h"
#include "morse/TextDistance.h"
#include "sound/SoundFileReader.h"
#include "sound/SoundFileWriter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <numbers>
#include <random>
#include <vector>

namespace {

struct Options
{
    std::map<QString, QString> named;
    QStringList files;

    QString text(const char *name, const QString &fallback = {}) const
    {
        const auto it = named.find(QLatin1String(name));
        return it == named.end() ? fallback : it->second;
    }
    double number(const char *name, double fallback) const
    {
        const QString t = text(name);
        return t.isEmpty() ? fallback : t.toDouble();
    }
};

Options parse(const QStringList &args)
{
    Options o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i].startsWith(QLatin1String("--")) && i + 1 < args.size())
            o.named[args[i].mid(2)] = args[i + 1], ++i;
        else
            o.files << args[i];
    }
    return o;
}

int fail(const char *message)
{
    std::fprintf(stderr, "bench_listen: %s\n", message);
    return 2;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TMorseCodesArray loadDictionary(const Options &o)
{
    TMorseCodesArray dictionary;
    LoadDictionaryFile(dictionary, o.text("dictionary"));
    return dictionary;
}

// The one-byte symbols that come back as themselves from their code.
QByteArray roundTripSymbols(const TMorseCodesArray &dictionary)
{
    QByteArray symbols;
    for (const TMorseCode &e : dictionary.entries())
        if (e.Symbol.size() == 1 && uchar(e.Symbol[0]) < 128 &&
            dictionary.FindSymbolByCode(e.Code) == e.Symbol && !symbols.contains(e.Symbol))
            symbols += e.Symbol;
    return symbols;
}

int makeText(const Options &o)
{
    if (o.text("qso") == QLatin1String("yes")) {
        const QByteArray text =
            FistSimulator::text(int(o.number("characters", 1000)), unsigned(o.number("seed", 1)))
                .toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return 0;
    }
    const QByteArray symbols = roundTripSymbols(loadDictionary(o));
    if (symbols.isEmpty())
        return fail("the dictionary has no symbols");
    SeededRandom random(quint64(o.number("seed", 1)));
    const int characters = int(o.number("characters", 1000));
    QByteArray text;
    int written = 0;
    while (written < characters) {
        if (!text.isEmpty())
            text += ' ';
        const int length = 1 + int(random.uniform() * 7);
        for (int i = 0; i < length && written < characters; ++i, ++written)
            text += symbols[qsizetype(random.uniform() * double(symbols.size()))];
    }
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}

std::vector<float> readMono(const QString &path, SoundFileFormat &format)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    SoundFileReader reader(&f);
    if (!reader.open())
        return {};
    format.sampleRate = reader.sampleRate();
    std::vector<float> samples;
    std::vector<float> block(1 << 16);
    qsizetype n;
    while ((n = reader.read(block.data(), qsizetype(block.size()))) > 0)
        samples.insert(samples.end(), block.begin(), block.begin() + n);
    return samples;
}

int makeNoisy(const Options &o)
{
    if (o.files.size() != 2)
        return fail("noise needs IN.wav OUT.wav");
    SoundFileFormat format;
    std::vector<float> samples = readMono(o.files[0], format);
    if (samples.empty())
        return fail("cannot read the input");
    // Silence is the most common value, held; everything else is tone.
    std::map<float, qint64> counts;
    for (float x : samples)
        ++counts[x];
    float silence = 0;
    qint64 most = 0;
    for (const auto &[value, count] : counts)
        if (count > most)
            most = count, silence = value;
    double energy = 0;
    qint64 keyed = 0;
    for (size_t i = 0; i < samples.size();) {
        size_t j = i;
        while (j < samples.size() && samples[j] == silence)
            ++j;
        if (j - i >= 8) { // held: silence
            i = j;
            continue;
        }
        // A centre value or two where the sine crosses it, and the tone up to the next one.
        while (j < samples.size() && samples[j] != silence)
            ++j;
        for (; i < j; ++i, ++keyed)
            energy += double(samples[i] - silence) * (samples[i] - silence);
    }
    const double tonePower = keyed > 0 ? energy / double(keyed) : 0;
    const double depth = o.number("fade", 0), period = o.number("fade-period", 7);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float((samples[i] - silence) *
                           SineFading(i / double(format.sampleRate), depth, period));
    if (o.text("snr") != QLatin1String("clean"))
        AddWhiteNoise(samples, tonePower, o.number("snr", 0), format.sampleRate,
                      quint64(o.number("seed", 1)));
    format.channels = 1;
    format.encoding = SampleEncoding::Float32;
    return writeFile(o.files[1], EncodeSoundFile(format, samples))
               ? 0
               : fail("cannot write the output");
}

int synthesize(const Options &o)
{
    if (o.files.size() != 1)
        return fail("synth needs OUT.wav");
    const TMorseCodesArray dictionary = loadDictionary(o);
    QFile textFile(o.text("text"));
    if (!textFile.open(QIODevice::ReadOnly))
        return fail("cannot read --text");
    const QByteArray text = textFile.readAll();
    const double rate = o.number("rate", 8000);
    const auto seed = quint64(o.number("seed", 1));

    HandOptions hand;
    hand.wpm = o.number("wpm", hand.wpm);
    hand.wpmEnd = o.number("wpm-end", hand.wpmEnd);
    hand.wander = o.number("wander", hand.wander);
    hand.dash = o.number("dash", hand.dash);
    hand.charGap = o.number("char-gap", hand.charGap);
    hand.wordGap = o.number("word-gap", hand.wordGap);
    hand.spacing = o.number("spacing", hand.spacing);
    hand.weight = o.number("weight", hand.weight);
    hand.jitter = o.number("jitter", hand.jitter);
    hand.leadUnits = o.number("lead", hand.leadUnits);
    hand.tailUnits = o.number("tail", hand.tailUnits);
    ToneOptions tone;
    tone.pitch = o.number("pitch", tone.pitch);
    tone.pitchEnd = o.number("pitch-end", tone.pitchEnd);
    tone.driftHzPerMinute = o.number("drift", tone.driftHzPerMinute);
    tone.chirpHz = o.number("chirp", tone.chirpHz);
    tone.chirpMs = o.number("chirp-ms", tone.chirpMs);
    tone.rampMs = o.number("ramp", tone.rampMs);
    BandOptions band;
    band.fadeDb = o.number("fade", band.fadeDb);
    band.fadePeriod = o.number("fade-period", band.fadePeriod);
    band.rayleighHz = o.number("rayleigh", band.rayleighHz);
    band.crashesPerSecond = o.number("crashes", band.crashesPerSecond);
    band.crashDb = o.number("crash-db", band.crashDb);
    band.noise = o.text("snr", QStringLiteral("clean")) != QLatin1String("clean");
    band.snrDb = o.number("snr", band.snrDb);
    const QStringList edges = o.text("band").split(u':', Qt::SkipEmptyParts);
    if (edges.size() == 2)
        band.bandLowHz = edges[0].toDouble(), band.bandHighHz = edges[1].toDouble();
    std::vector<Neighbour> neighbours;
    for (const QString &n : o.text("neighbours").split(u',', Qt::SkipEmptyParts)) {
        const QStringList f = n.split(u':');
        if (f.size() != 3)
            return fail("--neighbours takes OFFSET:DB:WPM,...");
        neighbours.push_back({f[0].toDouble(), f[1].toDouble(), f[2].toDouble()});
    }

    std::vector<float> samples;
    AddTone(samples, KeyText(dictionary, text, hand, seed), tone, rate);
    ApplyBand(samples, band, neighbours, dictionary, roundTripSymbols(dictionary), tone, rate,
              seed);

    SoundFileFormat format;
    format.sampleRate = int(rate);
    format.channels = int(o.number("channels", 1));
    const QString encoding = o.text("format", QStringLiteral("f32"));
    format.encoding = encoding == QLatin1String("u8")    ? SampleEncoding::UInt8
                      : encoding == QLatin1String("s16") ? SampleEncoding::Int16
                      : encoding == QLatin1String("s24") ? SampleEncoding::Int24
                      : encoding == QLatin1String("s32") ? SampleEncoding::Int32
                                                         : SampleEncoding::Float32;
    if (format.channels == 2) {
        std::vector<float> stereo;
        stereo.reserve(samples.size() * 2);
        for (float x : samples)
            stereo.push_back(x), stereo.push_back(x);
        samples.swap(stereo);
    }
    return writeFile(o.files[0], EncodeSoundFile(format, samples))
               ? 0
               : fail("cannot write the output");
}

int errorRate(const Options &o)
{
    if (o.files.size() != 2)
        return fail("cer needs SENT DECODED");
    QFile a(o.files[0]), b(o.files[1]);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return fail("cannot read the texts");
    const QString sent = QString::fromUtf8(a.readAll().trimmed());
    const QString got = QString::fromUtf8(b.readAll().trimmed());
    const int distance = EditDistance(sent, got);
    std::printf("%.4f %d %lld\n", sent.isEmpty() ? 0.0 : double(distance) / double(sent.size()),
                distance, static_cast<long long>(sent.size()));
    return 0;
}

int wordSpaces(const Options &o)
{
    if (o.files.size() != 2)
        return fail("spaces needs SENT DECODED");
    QFile a(o.files[0]), b(o.files[1]);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return fail("cannot read the texts");
    const QString sent = QString::fromUtf8(a.readAll().trimmed());
    const QString got = QString::fromUtf8(b.readAll().trimmed());
    int found = 0, extra = 0;
    for (const AlignmentStep &step : EditAlignment(sent, got)) {
        const bool sentSpace = step.sent >= 0 && sent[step.sent] == u' ';
        const bool gotSpace = step.received >= 0 && got[step.received] == u' ';
        found += sentSpace && gotSpace;
        extra += gotSpace && !sentSpace;
    }
    std::printf("%d %lld %d\n", found, static_cast<long long>(sent.count(u' ')), extra);
    return 0;
}

int seconds(const Options &o)
{
    if (o.files.size() != 1)
        return fail("seconds needs FILE.wav");
    QFile f(o.files[0]);
    SoundFileReader reader(&f);
    if (!f.open(QIODevice::ReadOnly) || !reader.open() || reader.frameCount() < 0)
        return fail("cannot read the recording");
    std::printf("%.3f\n", double(reader.frameCount()) / reader.sampleRate());
    return 0;
}

bool readSamples(const QString &path, std::vector<float> &samples, double &rate)
{
    QFile f(path);
    SoundFileReader reader(&f);
    if (!f.open(QIODevice::ReadOnly) || !reader.open())
        return false;
    rate = reader.sampleRate();
    std::vector<float> block(4096);
    for (qsizetype n; (n = reader.read(block.data(), qsizetype(block.size()))) > 0;)
        samples.insert(samples.end(), block.begin(), block.begin() + n);
    return true;
}

// Where the last mark of each character ends in a clean recording, in seconds: marks are where
// the samples leave silence (short zero crossings inside a tone do not end it), and a gap
// longer than twice the shortest gap ends a character.
std::vector<double> characterEnds(const std::vector<float> &samples, double rate)
{
    std::vector<std::pair<double, double>> marks;
    const qsizetype bridge = qsizetype(0.003 * rate);
    qsizetype start = -1, last = -1;
    for (qsizetype i = 0; i < qsizetype(samples.size()); ++i) {
        if (std::abs(samples[size_t(i)]) < 0.02f)
            continue;
        if (start >= 0 && i - last > bridge) {
            marks.emplace_back(double(start) / rate, double(last + 1) / rate);
            start = -1;
        }
        if (start < 0)
            start = i;
        last = i;
    }
    if (start >= 0)
        marks.emplace_back(double(start) / rate, double(last + 1) / rate);
    double shortestGap = 1e9;
    for (size_t i = 1; i < marks.size(); ++i)
        shortestGap = std::min(shortestGap, marks[i].first - marks[i - 1].second);
    std::vector<double> ends;
    for (size_t i = 0; i < marks.size(); ++i)
        if (i + 1 == marks.size() || marks[i + 1].first - marks[i].second > 2 * shortestGap)
            ends.push_back(marks[i].second);
    return ends;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    return values[size_t(
        std::min<double>(double(values.size() - 1), std::floor(share * double(values.size()))))];
}

int live(const Options &o)
{
    if (o.files.size() != 1)
        return fail("live needs --dictionary F --sent SENT --clean CLEAN.wav NOISY.wav");
    const TMorseCodesArray dictionary = loadDictionary(o);
    QFile sentFile(o.text("sent"));
    if (!sentFile.open(QIODevice::ReadOnly))
        return fail("cannot read the text sent");
    const QString sent = QString::fromUtf8(sentFile.readAll().trimmed());
    std::vector<float> clean, noisy;
    double cleanRate = 0, rate = 0;
    if (!readSamples(o.text("clean"), clean, cleanRate) || !readSamples(o.files[0], noisy, rate))
        return fail("cannot read the recordings");
    const std::vector<double> ends = characterEnds(clean, cleanRate);
    if (qsizetype(ends.size()) != sent.size() - sent.count(QLatin1Char(' ')))
        return fail("the clean recording's characters do not match the text sent");

    MorseListener listener(dictionary, "*", rate, MorseListener::Decisions::Characters,
                           MorseListener::Pace::Live);
    QString got;
    std::vector<double> arrived; // by character of `got`
    const qsizetype block = qsizetype(0.02 * rate);
    const std::clock_t cpuStart = std::clock();
    auto take = [&](double at) {
        for (const QChar c : QString::fromUtf8(listener.takeText())) {
            got += c;
            arrived.push_back(at);
        }
    };
    for (qsizetype at = 0; at < qsizetype(noisy.size()); at += block) {
        const qsizetype n = std::min(block, qsizetype(noisy.size()) - at);
        listener.push(noisy.data() + at, n);
        take(double(at + n) / rate);
    }
    listener.finish();
    take(double(noisy.size()) / rate);
    const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;

    // The characters sent, by their place among those that are not spaces.
    std::vector<qsizetype> sentIndex(size_t(sent.size()), -1);
    for (qsizetype i = 0, k = 0; i < sent.size(); ++i)
        if (sent[i] != QLatin1Char(' '))
            sentIndex[size_t(i)] = k++;
    std::vector<double> latencies;
    for (const AlignmentStep &step : EditAlignment(sent, got))
        if (step.kind == AlignmentStep::Match && sentIndex[size_t(step.sent)] >= 0)
            latencies.push_back(arrived[size_t(step.received)] -
                                ends[size_t(sentIndex[size_t(step.sent)])]);
    std::printf("%.4f %.3f %.3f %.4f\n", double(EditDistance(sent, got)) / double(sent.size()),
                percentile(latencies, 0.5), percentile(latencies, 0.95),
                cpu / (double(noisy.size()) / rate));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return fail("usage: bench_listen text|noise|synth|cer|spaces|seconds|live ...");
    const QString command = args.takeFirst();
    const Options o = parse(args);
    if (command == QLatin1String("text"))
        return makeText(o);
    if (command == QLatin1String("noise"))
        return makeNoisy(o);
    if (command == QLatin1String("synth"))
        return synthesize(o);
    if (command == QLatin1String("cer"))
        return errorRate(o);
    if (command == QLatin1String("spaces"))
        return wordSpaces(o);
    if (command == QLatin1String("seconds"))
        return seconds(o);
    if (command == QLatin1String("live"))
        return live(o);
    return fail("unknown command");
}
