/*
 * Builds the bytes of a WAV file in memory from float samples: EncodeWav makes the header from the
 * format and the frame count, then appends the encoded samples behind it. Every number is stored
 * little-endian whatever the byte order of the machine. The header's sizes come from the frame
 * count, not from the bytes appended, so a caller that uses the two functions separately must keep
 * them in step.
 */
#include "listen/WavWriter.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Rounds x × scale to the nearest integer within the signed range of `bits` bits.
qint32 quantize(float x, int bits)
{
    // For 16 bits this is 32768: -1.0 gives -32768, while 1.0 reaches 32768 and is clamped to
    // 32767. The 64-bit type leaves room for the same step at 32 bits.
    const long long full = 1LL << (bits - 1);
    return qint32(std::clamp(std::llround(double(x) * double(full)), -full, full - 1));
}

} // namespace

QByteArray WavFileHeader(const WavFormat &format, qint64 frames)
{
    const quint32 dataBytes = quint32(frames * format.bytesPerFrame());
    QByteArray out("RIFF....WAVEfmt ....................data....");
    char *p = out.data();
    // The RIFF size counts what follows its own field: the 44 header bytes less the first 8, plus
    // the data.
    qToLittleEndian<quint32>(36 + dataBytes, p + 4);
    qToLittleEndian<quint32>(16, p + 16);
    qToLittleEndian<quint16>(format.encoding == WavEncoding::Float32 ? 3 : 1, p + 20);
    qToLittleEndian<quint16>(quint16(format.channels), p + 22);
    qToLittleEndian<quint32>(quint32(format.sampleRate), p + 24);
    qToLittleEndian<quint32>(quint32(format.sampleRate * format.bytesPerFrame()), p + 28);
    qToLittleEndian<quint16>(quint16(format.bytesPerFrame()), p + 32);
    qToLittleEndian<quint16>(quint16(8 * format.bytesPerSample()), p + 34);
    qToLittleEndian<quint32>(dataBytes, p + 40);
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
        // 8-bit WAV samples are unsigned with silence at 128: -1.0 is stored as 0 and 1.0 as 255.
        case WavEncoding::UInt8:
            *p = char(quantize(x, 8) + 128);
            break;
        case WavEncoding::Int16:
            qToLittleEndian(qint16(quantize(x, 16)), p);
            break;
        // There is no 24-bit integer type to store, so the bytes go out singly, lowest first: 0.5
        // becomes 0x400000, stored as 00 00 40.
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
    // The vector must hold whole frames, and the channel count, a divisor here, must not be zero.
    QByteArray out = WavFileHeader(format, qint64(interleaved.size()) / format.channels);
    AppendWavSamples(out, interleaved.data(), qsizetype(interleaved.size()), format.encoding);
    return out;
}
