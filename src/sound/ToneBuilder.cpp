/*
 * Builds tone images, complete 8-bit mono WAV files in memory, from frequency and volume texts and
 * a length in milliseconds. The texts are parsed with fall-backs and the length becomes a sample
 * count, which sizes both the header and the sine data after it. Finished images are placed in
 * shared slots, and the set builder fills three of them from the parameter table.
 */
#include "sound/ToneBuilder.h"

#include "settings/IntegerText.h"
#include "settings/MorseTiming.h"
#include "settings/ParamTable.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr qint32 FallbackFrequency = 1200;
constexpr qint32 FallbackVolume = 60;
constexpr qint64 KeyToneLengthMs = 50;

void appendU32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void appendU16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

} // namespace

qint32 ToneFrequency(const QString &frequencyText)
{
    const qint32 f = ParseIntegerText(frequencyText).value_or(FallbackFrequency);
    return (f > MaxToneFrequency || f < 1) ? FallbackFrequency : f;
}

qint32 ToneVolume(const QString &volumeText)
{
    // Zero is a valid volume and gives a silent image, whereas a frequency of zero falls back.
    const qint32 v = ParseIntegerText(volumeText).value_or(FallbackVolume);
    return (v > MaxToneVolume || v < 0) ? FallbackVolume : v;
}

qint32 ToneSampleCount(qint64 lengthMs)
{
    // Clamping comes before the multiplication, so even an extreme length cannot overflow it. 50
    // ms gives 551250 / 1000 = 551 samples.
    const qint64 length = std::clamp<qint64>(lengthMs, 0, MaxToneLengthMs);
    return static_cast<qint32>(length * ToneSampleRate / 1000);
}

QByteArray ToneWavHeader(qint32 sampleCount)
{
    const auto n = static_cast<quint32>(qMax(0, sampleCount));
    QByteArray h;
    h.reserve(ToneHeaderSize);
    h.append("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes of tag and size: 46 + n - 8. For 551 samples it is
    // 589 in a file of 597 bytes.
    appendU32(h, 38 + n);
    h.append("WAVE", 4);
    h.append("fmt ", 4);
    appendU32(h, 18);
    appendU16(h, 1); // PCM
    appendU16(h, ToneChannels);
    appendU32(h, ToneSampleRate);
    appendU32(h, ToneSampleRate); // bytes per second: block align 1
    appendU16(h, 1);              // block align
    appendU16(h, 8);              // bits per sample
    appendU16(h, 0);              // extra format bytes
    h.append("data", 4);
    appendU32(h, n);
    return h;
}

QByteArray MakeToneImage(const QString &frequencyText, const QString &volumeText, qint64 lengthMs)
{
    const qint32 f = ToneFrequency(frequencyText);
    const qint32 v = ToneVolume(volumeText);
    const qint32 n = ToneSampleCount(lengthMs);
    QByteArray image = ToneWavHeader(n);
    image.resize(ToneHeaderSize + n);
    auto *samples = reinterpret_cast<unsigned char *>(image.data()) + ToneHeaderSize;
    const double w = 2 * std::numbers::pi * f;
    for (qint32 i = 0; i < n; ++i) {
        const double s = v * std::sin(i * w / ToneSampleRate);
        // With 1200 Hz and volume 60, sample 1 is 37.9, cut to 37 and stored as 164. Volume is at
        // most 100, so values stay within 27..227 and the mask changes nothing.
        samples[i] = static_cast<unsigned char>((static_cast<qint32>(s) + ToneCentre) & 0xFF);
    }
    return image;
}

void BuildToneImage(ToneImage &slot, const QString &frequencyText, const QString &volumeText,
                    qint64 lengthMs)
{
    // Dropping the old reference first lets its bytes go before the new image is allocated, unless
    // someone else still holds them.
    slot.reset();
    slot = std::make_shared<const QByteArray>(MakeToneImage(frequencyText, volumeText, lengthMs));
}

ToneImageSet BuildToneImageSet(ParamTable &table)
{
    // The texts are read once, so all three images share one pitch and level and differ only in
    // length.
    const QString frequency = table.GetParamStr(prmSoundFrequency);
    const QString volume = table.GetParamStr(prmSoundVolume);
    const MorseTimings timings = ReadMorseTimings(table);
    ToneImageSet set;
    BuildToneImage(set.key, frequency, volume, KeyToneLengthMs);
    BuildToneImage(set.dot, frequency, volume, timings.DotTime);
    BuildToneImage(set.dash, frequency, volume, timings.DashTime);
    return set;
}
