#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// Writes sound files through libsndfile: the material that tests and benchmarks decode, in the
// formats recorders and receivers write. (The program's own tone images and renderings keep
// the fixed header of ToneWavHeader, which libsndfile does not write.)

enum class SoundContainer
{
    Wav,
    WavExtensible, // WAVE_FORMAT_EXTENSIBLE
    Rf64,
    Flac,
    OggVorbis,
    Mp3
};

// How the samples are stored in the containers that store them as they are (WAV, RF64) or
// losslessly (FLAC, which takes 8 to 24 bits); Ogg Vorbis and MP3 have their own.
enum class SampleEncoding
{
    UInt8,
    Int16,
    Int24,
    Int32,
    Float32
};

struct SoundFileFormat
{
    qint32 sampleRate = 0;
    qint32 channels = 1;
    SoundContainer container = SoundContainer::Wav;
    SampleEncoding encoding = SampleEncoding::Int16;
};

// A whole file in memory: samples interleaved by channel, full scale at ±1 (integer encodings
// clip beyond it). Empty, with `error` saying why, when libsndfile cannot write that format.
QByteArray EncodeSoundFile(const SoundFileFormat &format, const std::vector<float> &interleaved,
                           QString *error = nullptr);
