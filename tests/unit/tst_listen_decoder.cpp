// Decoding Morse from sound, from the WAV file's bytes to the text: rendered and hand-keyed
// snippets at any pitch, speed, rate and format, in noise and fading, with nothing given in
// advance but the dictionary.
#include "listen/MorseListener.h"
#include "morse/MorseDictionary.h"
#include "morse/TextDistance.h"
#include "morse/TimingModel.h"
#include "sound/MorseRenderer.h"
#include "sound/PlaybackSchedule.h"
#include "sound/SoundFileReader.h"
#include "sound/SoundFileWriter.h"
#include "sound/ToneBuilder.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <numbers>

Q_DECLARE_METATYPE(MorseListener::Decisions)
Q_DECLARE_METATYPE(SoundContainer)
Q_DECLARE_METATYPE(SampleEncoding)

namespace {

TMorseCodesArray dictionary()
{
    TMorseCodesArray codes;
    LoadDictionaryFile(codes, QStringLiteral(KEYWREN_TEST_DATA "/tst_morse_international.dat"));
    return codes;
}

// The rhythm of `text` at `wpm`, with character and word gaps of
// the given number of units, as playback and keywren-cli render give it.
QList<PlaybackSegment> rhythm(const QByteArray &text, double wpm, int charGap = 3, int wordGap = 7)
{
    const qint64 unit = qRound64(UnitMs(wpm));
    const MorseTimings times{unit, 3 * unit, unit, (charGap - 1) * unit,
                             (wordGap - charGap) * unit};
    return BuildPlaybackSchedule(text, false, times, dictionary());
}

// What keywren-cli render writes: 11025 Hz, 8-bit, every tone starting at phase 0.
QByteArray rendered(const QList<PlaybackSegment> &schedule, int pitch)
{
    qint64 dot = 0, dash = 0;
    for (const PlaybackSegment &s : schedule) {
        if (s.kind == PlaybackSegment::Dot)
            dot = s.ms;
        if (s.kind == PlaybackSegment::Dash)
            dash = s.ms;
    }
    const QString hz = QString::number(pitch), volume = QStringLiteral("60");
    return RenderPlaybackWav(schedule,
                             std::make_shared<const QByteArray>(MakeToneImage(hz, volume, dot)),
                             std::make_shared<const QByteArray>(MakeToneImage(hz, volume, dash)));
}

struct Sound
{
    int rate = 8000;
    double pitch = 700;
    double jitter = 0;      // every length times 1 +- this, at most
    double fadeDb = 0;      // the tone's level swings this much ...
    double fadeSeconds = 5; // ... over this period
    double snrDb = 99;      // tone power while keyed over noise power within 3 kHz
    double driftHzPerSecond = 0;
    double silenceBefore = 0.5, silenceAfter = 0.5; // seconds
    double level = 1; // of the tone, as a share of the usual amplitude
};

// A keyed oscillator: the tone keeps its phase, its edges are 3 ms raised cosines; white
// noise at the given ratio, from a fixed seed.
std::vector<float> synthesized(const QList<PlaybackSegment> &schedule, const Sound &s)
{
    QRandomGenerator random(11);
    const double amplitude = 0.4 * s.level;
    std::vector<float> out(size_t(s.silenceBefore * s.rate), 0.0f);
    double phase = 0;
    for (const PlaybackSegment &segment : schedule) {
        const double seconds =
            segment.ms / 1000.0 * (1 + s.jitter * (2 * random.generateDouble() - 1));
        const qint64 n = qint64(seconds * s.rate);
        for (qint64 i = 0; i < n; ++i) {
            double x = 0;
            if (segment.kind != PlaybackSegment::Silence) {
                const double edge = std::min(i, n - 1 - i) / (0.003 * s.rate);
                x = amplitude * std::sin(phase) *
                    (edge < 1 ? 0.5 - 0.5 * std::cos(std::numbers::pi * edge) : 1);
            }
            const double pitch = s.pitch + s.driftHzPerSecond * double(out.size()) / s.rate;
            phase += 2 * std::numbers::pi * pitch / s.rate;
            out.push_back(float(x));
        }
    }
    out.resize(out.size() + size_t(s.silenceAfter * s.rate), 0.0f);
    // Noise of variance P / SNR * rate / 6000 puts P / SNR within 3 kHz.
    const double sigma =
        std::sqrt(amplitude * amplitude / 2 / std::pow(10, s.snrDb / 10) * s.rate / 6000);
    for (size_t i = 0; i < out.size(); ++i) {
        const double fade = std::pow(
            10, s.fadeDb / 20 * std::sin(2 * std::numbers::pi * i / s.rate / s.fadeSeconds));
        const double u1 = random.generateDouble(), u2 = random.generateDouble();
        const double gauss = std::sqrt(-2 * std::log(1 - u1)) * std::cos(2 * std::numbers::pi * u2);
        out[i] = float(out[i] * fade + sigma * gauss);
    }
    return out;
}

QByteArray encoded(const std::vector<float> &mono, int rate, SampleEncoding encoding,
                   int channels = 1, SoundContainer container = SoundContainer::Wav)
{
    std::vector<float> interleaved;
    for (float x : mono)
        for (int c = 0; c < channels; ++c)
            interleaved.push_back(x);
    return EncodeSoundFile(SoundFileFormat{rate, channels, container, encoding}, interleaved);
}

struct Decoded
{
    QByteArray text;
    ListenStatus status;
};

// Decodes a WAV file's bytes, fed to the decoder a block at a time.
Decoded decode(const QByteArray &wav, const TMorseCodesArray &codes,
               MorseListener::Decisions decisions = MorseListener::Decisions::Characters)
{
    QBuffer device;
    device.setData(wav);
    device.open(QIODevice::ReadOnly);
    SoundFileReader reader(&device);
    if (!reader.open())
        return {"(" + reader.errorString().toUtf8() + ")", {}};
    MorseListener listener(codes, "*", reader.sampleRate(), decisions);
    Decoded out;
    std::vector<float> block(3000);
    for (qsizetype n; (n = reader.read(block.data(), qsizetype(block.size()))) > 0;) {
        listener.push(block.data(), n);
        out.text += listener.takeText();
    }
    listener.finish();
    out.text += listener.takeText();
    out.status = listener.status();
    return out;
}

} // namespace

class TestListenDecoder : public QObject
{
    Q_OBJECT
private slots:
    void decodes_data();
    void decodes();
    void everyContainerDecodesAlike_data();
    void everyContainerDecodesAlike();
    void elementByElement_data();
    void elementByElement();
    void codeOutsideTheDictionaryIsTheUnknownSymbol();
    void noiseAloneGivesNoText();
    void steadyCarrierIsNoMorse_data();
    void steadyCarrierIsNoMorse();
    void statusShowsWhatWasHeard();
    void liveTextComesWithoutWaitingForTheEnd();
    void decodesWhatTheAirDoesToASignal_data();
    void decodesWhatTheAirDoesToASignal();
    void decodesThroughFastFading_data();
    void decodesThroughFastFading();
};

void TestListenDecoder::decodes_data()
{
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<QByteArray>("text");

    const QByteArray cq = "CQ CQ DE W1AW K";
    QTest::newRow("rendered, 8-bit 11025 Hz, 20 WPM") << rendered(rhythm(cq, 20), 700) << cq;
    QTest::newRow("rendered, 5 WPM") << rendered(rhythm("PARIS", 5), 600) << QByteArray("PARIS");
    QTest::newRow("rendered, 60 WPM") << rendered(rhythm("THE QUICK BROWN FOX 1234567890", 60), 800)
                                      << QByteArray("THE QUICK BROWN FOX 1234567890");
    QTest::newRow("rendered, Farnsworth: 25 WPM characters, gaps of 8 and 19 units")
        << rendered(rhythm(cq, 25, 8, 19), 650) << cq;

    const QByteArray text = "VVV DE KEYWREN TEST 73";
    QTest::newRow("pitch 300 Hz, 16-bit 8 kHz")
        << encoded(synthesized(rhythm(text, 22), Sound{8000, 300}), 8000, SampleEncoding::Int16)
        << text;
    QTest::newRow("pitch 1500 Hz, 24-bit 48 kHz")
        << encoded(synthesized(rhythm(text, 22), Sound{48000, 1500}), 48000, SampleEncoding::Int24)
        << text;
    QTest::newRow("stereo, 16-bit 22050 Hz")
        << encoded(synthesized(rhythm(text, 18), Sound{22050, 640}), 22050, SampleEncoding::Int16,
                   2)
        << text;
    QTest::newRow("8-bit 44100 Hz")
        << encoded(synthesized(rhythm(text, 18), Sound{44100, 910}), 44100, SampleEncoding::UInt8)
        << text;
    QTest::newRow("float 192 kHz") << encoded(synthesized(rhythm(text, 25), Sound{192000, 520}),
                                              192000, SampleEncoding::Float32)
                                   << text;
    QTest::newRow("white noise at -6 dB in 3 kHz, fixed seed")
        << encoded(synthesized(rhythm(text, 20), Sound{8000, 700, 0, 0, 5, -6}), 8000,
                   SampleEncoding::Float32)
        << text;
    QTest::newRow("hand-keyed: every length +-12%")
        << encoded(synthesized(rhythm(text, 20), Sound{8000, 700, 0.12}), 8000,
                   SampleEncoding::Int16)
        << text;
    QTest::newRow("fading of +-6 dB every 8 s, at 0 dB")
        << encoded(synthesized(rhythm(text + " " + text, 20), Sound{8000, 750, 0, 6, 8, 0}), 8000,
                   SampleEncoding::Float32)
        << text + " " + text;

    // A recording of a sound card that was quiet before and after: digital silence, with no
    // noise to measure. Leading silence gave no character at all; 2.5 to 3 s of it after the
    // last character gave that character twice.
    const auto quietAround = [](const QByteArray &text, double before, double after) {
        std::vector<float> samples = synthesized(rhythm(text, 20), Sound{48000, 900});
        samples.insert(samples.begin(), size_t(before * 48000), 0.0f);
        samples.resize(samples.size() + size_t(after * 48000), 0.0f);
        return encoded(samples, 48000, SampleEncoding::Float32);
    };
    QTest::newRow("digital silence: 2.6 s before, 3 s after")
        << quietAround("KMRKM RMKRM", 2.1, 2.5) << QByteArray("KMRKM RMKRM");
    QTest::newRow("digital silence: 3 s after")
        << quietAround("PARIS", 0, 2.5) << QByteArray("PARIS");

    // A speed change: 15 WPM, a pause of a second, then 30 WPM.
    std::vector<float> slowThenFast = synthesized(rhythm("SLOW AND STEADY", 15), Sound{});
    const std::vector<float> fast = synthesized(rhythm("THEN FAST AND FASTER", 30), Sound{});
    slowThenFast.insert(slowThenFast.end(), fast.begin(), fast.end());
    QTest::newRow("15 WPM, then 30 WPM") << encoded(slowThenFast, 8000, SampleEncoding::Int16)
                                         << QByteArray("SLOW AND STEADY THEN FAST AND FASTER");
}

void TestListenDecoder::decodes()
{
    QFETCH(QByteArray, wav);
    QFETCH(QByteArray, text);
    QCOMPARE(decode(wav, dictionary()).text, text);
}

void TestListenDecoder::everyContainerDecodesAlike_data()
{
    QTest::addColumn<SoundContainer>("container");
    QTest::addColumn<SampleEncoding>("encoding");
    QTest::newRow("WAVE_FORMAT_EXTENSIBLE, 24-bit")
        << SoundContainer::WavExtensible << SampleEncoding::Int24;
    QTest::newRow("RF64, float") << SoundContainer::Rf64 << SampleEncoding::Float32;
    QTest::newRow("FLAC, 16-bit") << SoundContainer::Flac << SampleEncoding::Int16;
    QTest::newRow("Ogg Vorbis") << SoundContainer::OggVorbis << SampleEncoding::Float32;
    QTest::newRow("MP3") << SoundContainer::Mp3 << SampleEncoding::Float32;
}

// Recordings come in many containers, some of them lossy: the same hand-keyed Morse in noise
// gives the same text from each as from a plain WAV file.
void TestListenDecoder::everyContainerDecodesAlike()
{
    QFETCH(SoundContainer, container);
    QFETCH(SampleEncoding, encoding);
    const QByteArray text = "CQ TEST DE KEYWREN 599 K";
    const std::vector<float> sound =
        synthesized(rhythm(text, 22), Sound{22050, 650, 0.08, 0, 5, 0});
    const Decoded plain = decode(encoded(sound, 22050, SampleEncoding::Int16), dictionary());
    QCOMPARE(plain.text, text);
    const QByteArray file = encoded(sound, 22050, encoding, 1, container);
    QVERIFY(!file.isEmpty());
    QCOMPARE(decode(file, dictionary()).text, plain.text);
}

void TestListenDecoder::elementByElement_data()
{
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<QByteArray>("text");
    const QByteArray text = "VVV DE KEYWREN TEST 73 VVV DE KEYWREN TEST 73";
    QTest::newRow("rendered, 20 WPM") << rendered(rhythm(text, 20), 700) << text;
    QTest::newRow("hand-keyed +-10%, 12 dB")
        << encoded(synthesized(rhythm(text, 25), Sound{8000, 900, 0.1, 0, 5, 12}), 8000,
                   SampleEncoding::Int16)
        << text;
}

void TestListenDecoder::elementByElement()
{
    // The classic way, for comparison: marks cut by a threshold, then the timing classifier.
    QFETCH(QByteArray, wav);
    QFETCH(QByteArray, text);
    QCOMPARE(decode(wav, dictionary(), MorseListener::Decisions::Elements).text, text);
}

void TestListenDecoder::codeOutsideTheDictionaryIsTheUnknownSymbol()
{
    const TMorseCodesArray all = dictionary();
    TMorseCodesArray withoutQ;
    for (const TMorseCode &e : all.entries())
        if (e.Symbol != "Q")
            withoutQ.append(e.Symbol, e.Code);
    QCOMPARE(decode(rendered(rhythm("CQ CQ DE W1AW K", 20), 700), withoutQ).text,
             QByteArray("C* C* DE W1AW K"));
}

void TestListenDecoder::noiseAloneGivesNoText()
{
    const std::vector<float> noise =
        synthesized({{PlaybackSegment::Silence, 20000}}, Sound{8000, 700, 0, 0, 5, -20});
    const Decoded d = decode(encoded(noise, 8000, SampleEncoding::Int16), dictionary());
    QCOMPARE(d.text, QByteArray());
    QCOMPARE(d.status.characters, 0);
}

void TestListenDecoder::steadyCarrierIsNoMorse_data()
{
    // A tone that never stops is a carrier (a transmitter tuning up, a heterodyne), not a
    // run of dashes: it gives no characters, however it is decided, and the Morse around it
    // still decodes.
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<MorseListener::Decisions>("decisions");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("carrierSeconds");
    using D = MorseListener::Decisions;
    const QList<PlaybackSegment> carrier{{PlaybackSegment::Dot, 10000}};
    const QByteArray clean = rendered(carrier, 700);
    QTest::newRow("10 s of carrier") << clean << D::Characters << QByteArray() << 10.0;
    QTest::newRow("10 s of carrier, element by element")
        << clean << D::Elements << QByteArray() << 10.0;
    QTest::newRow("10 s of carrier at 0 dB")
        << encoded(synthesized(carrier, Sound{8000, 700, 0, 0, 5, 0}), 8000, SampleEncoding::Int16)
        << D::Characters << QByteArray() << 10.0;
    QList<PlaybackSegment> around = carrier;
    around << PlaybackSegment{PlaybackSegment::Silence, 3000} << rhythm("PARIS PARIS", 20)
           << PlaybackSegment{PlaybackSegment::Silence, 1000} << carrier;
    const QByteArray aroundWav = encoded(synthesized(around, Sound{}), 8000, SampleEncoding::Int16);
    QTest::newRow("Morse between two carriers")
        << aroundWav << D::Characters << QByteArray("PARIS PARIS") << 20.0;
    QList<PlaybackSegment> after = rhythm("PARIS PARIS", 20);
    after << PlaybackSegment{PlaybackSegment::Silence, 1000} << carrier;
    QTest::newRow("Morse, then a carrier, element by element")
        << encoded(synthesized(after, Sound{}), 8000, SampleEncoding::Int16) << D::Elements
        << QByteArray("PARIS PARIS") << 10.0;
}

void TestListenDecoder::steadyCarrierIsNoMorse()
{
    QFETCH(QByteArray, wav);
    QFETCH(MorseListener::Decisions, decisions);
    QFETCH(QByteArray, text);
    QFETCH(double, carrierSeconds);
    const Decoded d = decode(wav, dictionary(), decisions);
    QCOMPARE(d.text, text);
    QVERIFY2(std::abs(d.status.carrierSeconds - carrierSeconds) < 0.5,
             qPrintable(QString::number(d.status.carrierSeconds)));
}

void TestListenDecoder::statusShowsWhatWasHeard()
{
    const QByteArray text = "VVV DE KEYWREN TEST 73 VVV DE KEYWREN TEST 73";
    const Decoded d = decode(encoded(synthesized(rhythm(text, 24), Sound{8000, 823, 0, 0, 5, -3}),
                                     8000, SampleEncoding::Float32),
                             dictionary());
    QCOMPARE(d.text, text);
    QCOMPARE(d.status.characters, qint64(text.size() - text.count(' ')));
    QVERIFY2(std::abs(d.status.pitch - 823) < 1, qPrintable(QString::number(d.status.pitch)));
    QVERIFY2(std::abs(d.status.wpm - 24) < 1, qPrintable(QString::number(d.status.wpm)));
    // The tone of amplitude 0.4 is 8 dB below full scale; the noise 3 dB above the tone.
    QVERIFY2(std::abs(d.status.levelDb + 8) < 1, qPrintable(QString::number(d.status.levelDb)));
    QVERIFY2(std::abs(d.status.noiseDb - d.status.levelDb - 3) < 1,
             qPrintable(QString::number(d.status.noiseDb)));
}

// Live, each character comes once the search agrees on it: a second of silence after the last
// mark, before the sound ends, the whole text is there. The recording's decisions lag 40 units
// and wait for the level centred on them, so its last characters come only at the end; both
// end with the same text.
void TestListenDecoder::liveTextComesWithoutWaitingForTheEnd()
{
    const QByteArray text = "CQ CQ DE KEYWREN K";
    std::vector<float> sound = synthesized(rhythm(text, 20), Sound{});
    sound.resize(sound.size() + 4000, 0.0f); // a second of silence after the last mark
    const TMorseCodesArray codes = dictionary();
    QByteArray before[2], after[2];
    for (const MorseListener::Pace pace :
         {MorseListener::Pace::Live, MorseListener::Pace::Recording}) {
        const int i = pace == MorseListener::Pace::Live ? 0 : 1;
        MorseListener listener(codes, "*", 8000, MorseListener::Decisions::Characters, pace);
        for (size_t at = 0; at < sound.size(); at += 160) {
            listener.push(sound.data() + at, qsizetype(std::min<size_t>(160, sound.size() - at)));
            before[i] += listener.takeText();
        }
        listener.finish();
        after[i] = before[i] + listener.takeText();
    }
    QCOMPARE(before[0], text);
    QVERIFY2(before[1].size() < text.size() - 3, before[1].constData());
    QCOMPARE(after[0], text);
    QCOMPARE(after[1], text);
}

void TestListenDecoder::decodesWhatTheAirDoesToASignal_data()
{
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<QByteArray>("text");
    const QByteArray text = "CQ CQ DE KEYWREN KEYWREN PSE K UR RST 599 599 NAME IS TOM HW CPY BK";

    // A transmitter warming up: its pitch moves 40 Hz a minute (the text takes 45 s). The
    // decoder followed the pitch half way every 5 s, fell behind after some 15 s and turned
    // the rest into strings of T and E.
    Sound drifting{8000, 700, 0, 0, 5, 0};
    drifting.driftHzPerSecond = 40.0 / 60;
    QTest::newRow("pitch drifting 40 Hz a minute, 0 dB")
        << encoded(synthesized(rhythm(text, 20), drifting), 8000, SampleEncoding::Float32) << text;

    // Word gaps of 5 units beside character gaps of 3, every length +-10 %: the model of a
    // standard hand put the boundary near 5 units and lost about half the word spaces.
    QTest::newRow("word gaps of 5 units, hand-keyed")
        << encoded(synthesized(rhythm(text, 20, 3, 5), Sound{8000, 640, 0.1}), 8000,
                   SampleEncoding::Int16)
        << text;

    // A clip of 1.4 s that ends with its last mark: the pitch finder waited for three frames of
    // its spectrum (2 s of sound) and found no tone.
    Sound clip{8000, 820};
    clip.silenceBefore = 0.1;
    clip.silenceAfter = 0;
    QTest::newRow("a clip of 1.4 s, no silence after it")
        << encoded(synthesized(rhythm("TEST", 20), clip), 8000, SampleEncoding::Int16)
        << QByteArray("TEST");

    // A neighbour 150 Hz above at -6 dB, keying other text at another speed.
    std::vector<float> both = synthesized(rhythm(text, 20), Sound{8000, 700, 0, 0, 5, 10});
    Sound neighbour{8000, 850};
    neighbour.level = 0.5;
    const std::vector<float> other =
        synthesized(rhythm("QRL QRL DE DL1ABC TEST TEST TEST DE DL1ABC K", 26), neighbour);
    for (size_t i = 0; i < std::min(both.size(), other.size()); ++i)
        both[i] += other[i];
    QTest::newRow("a neighbour 150 Hz away at -6 dB")
        << encoded(both, 8000, SampleEncoding::Float32) << text;
}

void TestListenDecoder::decodesWhatTheAirDoesToASignal()
{
    QFETCH(QByteArray, wav);
    QFETCH(QByteArray, text);
    QCOMPARE(decode(wav, dictionary()).text, text);
}

void TestListenDecoder::decodesThroughFastFading_data()
{
    QTest::addColumn<double>("period");
    QTest::newRow("every 4 s") << 4.0;
    QTest::newRow("every 2 s") << 2.0;
}

// Fading of +-10 dB, faster than the level's two seconds follow, at +10 dB: the level stood far
// above each trough and the marks there scored as noise, so whole characters went missing (half
// of them at a fade every 2 s). The first seconds, before the fading shows, may still lose a
// word space or a character: at most 4 of the 67 may be wrong.
void TestListenDecoder::decodesThroughFastFading()
{
    QFETCH(double, period);
    const QByteArray text = "CQ CQ DE KEYWREN KEYWREN PSE K UR RST 599 599 NAME IS TOM HW CPY BK";
    const QByteArray got =
        decode(encoded(synthesized(rhythm(text, 20), Sound{8000, 750, 0, 10, period, 10}), 8000,
                       SampleEncoding::Float32),
               dictionary())
            .text;
    QVERIFY2(EditDistance(QString::fromUtf8(got), QString::fromUtf8(text)) <= 4, got.constData());
}

QTEST_GUILESS_MAIN(TestListenDecoder)
#include "tst_listen_decoder.moc"
