#pragma once

#include <QtGlobal>

// How the samples of a WAV file are stored: unsigned 8-bit, signed 16/24/32-bit integers,
// or 32-bit IEEE float, all little-endian and interleaved by channel.
enum class WavEncoding
{
    UInt8,
    Int16,
    Int24,
    Int32,
    Float32
};

struct WavFormat
{
    qint32 sampleRate = 0;
    qint32 channels = 0;
    WavEncoding encoding = WavEncoding::Int16;

    qint32 bytesPerSample() const;
    qint32 bytesPerFrame() const { return bytesPerSample() * channels; }
};

// The range of sample rates the decoder reads.
inline constexpr qint32 MinListenSampleRate = 4000;
inline constexpr qint32 MaxListenSampleRate = 192000;
