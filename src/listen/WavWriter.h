#pragma once

#include "listen/WavFormat.h"

#include <QByteArray>
#include <vector>

// Writes WAV files in every format WavReader reads; it makes the material that tests and
// benchmarks decode. Samples are floats, full scale at ±1 (integer encodings clip beyond it),
// interleaved by channel.

// The 44-byte header of a file holding `frames` frames: a 16-byte format chunk with tag 1
// (integer PCM) or 3 (float), then the data chunk's header.
QByteArray WavFileHeader(const WavFormat &format, qint64 frames);

// Appends `count` samples to out in the format's encoding.
void AppendWavSamples(QByteArray &out, const float *samples, qsizetype count, WavEncoding encoding);

// A whole file: header and samples.
QByteArray EncodeWav(const WavFormat &format, const std::vector<float> &interleaved);
