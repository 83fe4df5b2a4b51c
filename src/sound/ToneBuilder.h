#pragma once

#include "sound/ToneImage.h"

#include <QByteArray>
#include <QString>

class ParamTable;

// The fixed format of every tone image: 11025 samples per second, one channel, 8-bit unsigned.
inline constexpr qint32 ToneSampleRate = 11025;
inline constexpr qint32 ToneChannels = 1;
inline constexpr qint32 ToneHeaderSize = 46;
// The sample value of silence in a tone image: the sine is centred on 127.
inline constexpr unsigned char ToneCentre = 127;
// The longest image: the largest length whose product with 11025 still fits 32 bits signed
// (194,783 ms, about 3 min 15 s). Longer lengths are clamped to it, negative ones to 0.
inline constexpr qint32 MaxToneLengthMs = 194783;

// The frequency and volume that a tone is built with, after the builder's fall-backs:
// an unparsable frequency or one outside 1..6615 Hz gives 1200; an unparsable volume or one
// outside 0..100 gives 60.
qint32 ToneFrequency(const QString &frequencyText);
qint32 ToneVolume(const QString &volumeText);

// The sample count of a tone of `lengthMs` milliseconds: length × 11025 ÷ 1000, truncated,
// with the length clamped to 0..MaxToneLengthMs.
qint32 ToneSampleCount(qint64 lengthMs);

// The 46-byte WAV header of an image with `sampleCount` samples (RIFF size 38 + N, a
// format block of 18 bytes, data size N).
QByteArray ToneWavHeader(qint32 sampleCount);

// The bytes of one tone image: the header, then the sine v × sin(i × 2πf ÷ 11025) truncated
// toward zero and shifted to 127. No fade and no pad byte.
QByteArray MakeToneImage(const QString &frequencyText, const QString &volumeText, qint64 lengthMs);

// Replaces the image in `slot` by a new one (the old one lives on while a player still holds
// it). GUI thread only for the process-wide slots.
void BuildToneImage(ToneImage &slot, const QString &frequencyText, const QString &volumeText,
                    qint64 lengthMs);

// The three images as the parameters give them: the side tone of 50 ms, the dot of the
// (effective) dot time and the dash of the dash time scaled by the time mode.
struct ToneImageSet
{
    ToneImage key;
    ToneImage dot;
    ToneImage dash;
};
ToneImageSet BuildToneImageSet(ParamTable &table);
