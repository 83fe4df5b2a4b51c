#include "listen/WavWriter.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Rounds x × scale to the nearest integer within the signed range of `bits` bits.
qint32 quantize(float x, int bits)
{
    const long long full = 1LL << (bits - 1);
    return qint32(std::clamp(std::llround(double(x) * double(full)), -full, full - 1));
}

} // namespace

QByteArray WavFileHeader(const WavFormat &format, qint64 frames)
{
    const quint32 dataBytes = quint32(frames * format.bytesPerFrame());
    QByteArray out;
    out.reserve(44);
    out.append("RIFF");
    put32(out, 36 + dataBytes);
    out.append("WAVEfmt ");
    put32(out, 16);
    put16(out, format.encoding == WavEncoding::Float32 ? 3 : 1);
    put16(out, quint16(format.channels));
    put32(out, quint32(format.sampleRate));
    put32(out, quint32(format.sampleRate * format.bytesPerFrame()));
    put16(out, quint16(format.bytesPerFrame()));
    put16(out, quint16(8 * format.bytesPerSample()));
    out.append("data");
    put32(out, dataBytes);
    return out;
}

void AppendWavSamples(QByteArray &out, const float *samples, qsizetype count, WavEncoding encoding)
{
    WavFormat one;
    one.encoding = encoding;
    const qint32 bytes = one.bytesPerSample();
    const qsizetype at = out.size();
    out.resize(at + count * bytes);
    char *p = out.data() + at;
    for (qsizetype i = 0; i < count; ++i, p += bytes) {
        // Integers saturate; floats may go beyond full scale, and keep what they hold.
        const float x =
            encoding == WavEncoding::Float32 ? samples[i] : std::clamp(samples[i], -1.0f, 1.0f);
        switch (encoding) {
        case WavEncoding::UInt8:
            *p = char(quantize(x, 8) + 128);
            break;
        case WavEncoding::Int16:
            qToLittleEndian(qint16(quantize(x, 16)), p);
            break;
        case WavEncoding::Int24: {
            const qint32 v = quantize(x, 24);
            p[0] = char(v & 0xFF);
            p[1] = char((v >> 8) & 0xFF);
            p[2] = char((v >> 16) & 0xFF);
            break;
        }
        case WavEncoding::Int32:
            qToLittleEndian(quantize(x, 32), p);
            break;
        case WavEncoding::Float32: {
            quint32 bits;
            std::memcpy(&bits, &x, sizeof bits);
            qToLittleEndian(bits, p);
            break;
        }
        }
    }
}

QByteArray EncodeWav(const WavFormat &format, const std::vector<float> &interleaved)
{
    QByteArray out = WavFileHeader(format, qint64(interleaved.size()) / format.channels);
    AppendWavSamples(out, interleaved.data(), qsizetype(interleaved.size()), format.encoding);
    return out;
}
