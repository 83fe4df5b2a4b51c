/*
 * Walks the chunks of a RIFF/WAVE stream as far as its sample data, then turns those bytes into
 * mono floats block by block. open() has to succeed before read(): it fills m_format and leaves
 * the device at the first sample, from where read() carries on. The two share m_framesLeft, which
 * is what the header still promises, or -1 when the data runs to the end of the device. Failures
 * go through fail(), whose message stays set and makes each later read() return -1.
 */
#include "listen/WavReader.h"

#include <QIODevice>
#include <QtEndian>
#include <cstring>

namespace {

constexpr quint16 TagPcm = 1;
constexpr quint16 TagFloat = 3;
constexpr quint16 TagExtensible = 0xFFFE;
// Data sizes that writers leave when they cannot know the length: 0, 0xFFFFFFFF, or (sox) just
// under 2 GiB, rounded down to whole frames. Larger files need RF64.
bool isPlaceholderSize(quint32 size)
{
    // On a stream this test alone decides; for a file, open() also compares the size with the
    // bytes that follow, so a large size that is really there is believed.
    return size == 0 || size >= 0x7FFF0000u;
}

// A chunk id as text, bytes outside printable ASCII escaped: "mt \x10".
QString printableId(const QByteArray &id)
{
    QString out;
    for (const char c : id) {
        // Quotes and backslashes are escaped too, since the id is shown between quotes and an
        // escape must not be mistaken for plain text. The cast to quint8 below keeps a byte such
        // as 0xFF at two digits where char is signed.
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\')
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\x%1").arg(uint(quint8(c)), 2, 16, QLatin1Char('0'));
    }
    return out;
}

// The name of a WAV encoding this reader does not decode, for its message.
QString encodingName(quint16 tag)
{
    switch (tag) {
    case 0x0002:
        return QStringLiteral("Microsoft ADPCM");
    case 0x0006:
        return QStringLiteral("A-law");
    case 0x0007:
        return QStringLiteral("\u00B5-law");
    case 0x0011:
        return QStringLiteral("IMA ADPCM");
    case 0x0031:
        return QStringLiteral("GSM 6.10");
    case 0x0050:
        return QStringLiteral("MPEG");
    case 0x0055:
        return QStringLiteral("MP3");
    }
    return QStringLiteral("encoding %1").arg(tag);
}

quint16 le16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 le32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

// Decodes `frames` interleaved frames and averages their channels into out.
template <typename Decode>
void mixDown(const char *p, qsizetype frames, qint32 channels, qint32 bytes, float *out,
             Decode decode)
{
    // Anything but one channel is taken as exactly two, which readFormat() guarantees. Halving the
    // sum keeps the mix in the range of its inputs: 0.5 and -0.25 give 0.125.
    if (channels == 1) {
        for (qsizetype f = 0; f < frames; ++f, p += bytes)
            out[f] = decode(p);
        return;
    }
    for (qsizetype f = 0; f < frames; ++f, p += 2 * bytes)
        out[f] = 0.5f * (decode(p) + decode(p + bytes));
}

} // namespace

qint32 WavFormat::bytesPerSample() const
{
    // No encoding may give 0 here, because open() divides by the frame size that is built from
    // this.
    switch (encoding) {
    case WavEncoding::UInt8:
        return 1;
    case WavEncoding::Int16:
        return 2;
    case WavEncoding::Int24:
        return 3;
    case WavEncoding::Int32:
    case WavEncoding::Float32:
        return 4;
    }
    return 0;
}

WavReader::WavReader(QIODevice *device) : m_device(device) {}

bool WavReader::fail(const QString &message)
{
    // Returns false so that a bool caller can fail in one statement; read() ignores the result and
    // uses only the stored message.
    m_error = message;
    return false;
}

bool WavReader::readFormat(const QByteArray &body)
{
    if (body.size() < 16)
        return fail(QStringLiteral("damaged WAV file: the format chunk is too short"));
    const char *p = body.constData();
    quint16 tag = le16(p);
    const quint16 channels = le16(p + 2);
    const quint32 rate = le32(p + 4);
    const quint16 blockAlign = le16(p + 12);
    const quint16 bits = le16(p + 14);
    // In the extensible layout the GUID takes bytes 24 to 39, hence the minimum of 40. The sample
    // width still comes from offset 14, as in the plain layout.
    if (tag == TagExtensible) {
        // The real encoding is the first two bytes of the sub-format GUID.
        if (body.size() < 40)
            return fail(
                QStringLiteral("damaged WAV file: the extensible format chunk is too short"));
        tag = le16(p + 24);
    }

    // Tag and width choose the encoding together. The tests on the tag alone must stay after
    // these, as they catch the widths left over and name them in the message.
    if (tag == TagPcm && bits == 8)
        m_format.encoding = WavEncoding::UInt8;
    else if (tag == TagPcm && bits == 16)
        m_format.encoding = WavEncoding::Int16;
    else if (tag == TagPcm && bits == 24)
        m_format.encoding = WavEncoding::Int24;
    else if (tag == TagPcm && bits == 32)
        m_format.encoding = WavEncoding::Int32;
    else if (tag == TagFloat && bits == 32)
        m_format.encoding = WavEncoding::Float32;
    else if (tag == TagPcm)
        return fail(QStringLiteral("unsupported WAV file: %1-bit integer samples (8, 16, 24 and "
                                   "32 bits are read)")
                        .arg(bits));
    else if (tag == TagFloat)
        return fail(QStringLiteral("unsupported WAV file: %1-bit float samples (32 bits are read)")
                        .arg(bits));
    else
        return fail(QStringLiteral("unsupported WAV file: %1 (only PCM and float are read)")
                        .arg(encodingName(tag)));

    if (channels != 1 && channels != 2)
        return fail(QStringLiteral("unsupported WAV file: %1 channels (mono and stereo are read)")
                        .arg(channels));
    // Compared as unsigned, before the cast to qint32 below, so a rate above the signed range is
    // refused and does not turn negative.
    if (rate < quint32(MinListenSampleRate) || rate > quint32(MaxListenSampleRate))
        return fail(QStringLiteral("unsupported WAV file: %1 Hz (%2 to %3 Hz are read)")
                        .arg(rate)
                        .arg(MinListenSampleRate)
                        .arg(MaxListenSampleRate));
    m_format.channels = channels;
    m_format.sampleRate = qint32(rate);
    // Needs the encoding and channels stored above. Samples must be packed: 24-bit mono takes 3
    // bytes a frame, so a file that states 4 is refused.
    if (blockAlign != m_format.bytesPerFrame())
        return fail(QStringLiteral("damaged WAV file: %1 bytes per frame where %2 channels of "
                                   "%3 bits take %4")
                        .arg(blockAlign)
                        .arg(channels)
                        .arg(bits)
                        .arg(m_format.bytesPerFrame()));
    return true;
}

bool WavReader::open()
{
    const QByteArray riff = m_device->read(12);
    if (riff.isEmpty())
        return fail(QStringLiteral("the file is empty"));
    // The known variants are tested before the general header check, which would otherwise report
    // them as no WAV file at all. On a short header mid() gives fewer bytes, so the comparison
    // just fails.
    if ((riff.startsWith("RF64") || riff.startsWith("BW64")) && riff.mid(8, 4) == "WAVE")
        return fail(QStringLiteral("unsupported WAV file: %1, the WAV variant for files over "
                                   "4 GB, is not read yet")
                        .arg(QString::fromLatin1(riff.left(4))));
    if (riff.startsWith("RIFX") && riff.mid(8, 4) == "WAVE")
        return fail(QStringLiteral("unsupported WAV file: big-endian WAV (RIFX) is not read yet"));
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return fail(QStringLiteral("not a WAV file (no RIFF/WAVE header)"));

    bool haveFormat = false;
    // Each pass starts at a chunk header, so every branch that goes on must first consume its
    // chunk whole, padding included.
    for (;;) {
        const QByteArray header = m_device->read(8);
        if (header.size() < 8)
            return fail(haveFormat ? QStringLiteral("truncated WAV file: no data chunk")
                                   : QStringLiteral("truncated WAV file: no format chunk"));
        const QByteArray id = header.left(4);
        const quint32 size = le32(header.constData() + 4);
        if (id == "data") {
            if (!haveFormat)
                return fail(QStringLiteral("damaged WAV file: data before the format chunk"));
            const qint64 frameBytes = m_format.bytesPerFrame();
            // A partial frame at the end is dropped: 1003 bytes of 4-byte frames count as 250.
            m_framesLeft = size / frameBytes;
            // The counts part below when a file is cut short. If the header promises 1000 frames
            // and 600 are there, m_frameCount becomes 600 but m_framesLeft stays 1000, so read()
            // gives the 600 and then reports 400 missing.
            m_frameCount = m_framesLeft;
            if (m_device->isSequential()) {
                // A stream cannot tell its length: a size left open runs to its end.
                if (isPlaceholderSize(size))
                    m_frameCount = m_framesLeft = -1;
                return true;
            }
            const qint64 follows = m_device->size() - m_device->pos();
            // A size of 0 with nothing after it is an honest empty recording and takes the other
            // branch, where read() returns 0 at once.
            if ((size == 0 && follows > 0) || (isPlaceholderSize(size) && follows < qint64(size))) {
                // A recording that was never closed, or a stream saved as it came: what
                // follows is the data.
                m_framesLeft = -1;
                m_frameCount = follows / frameBytes;
                m_warning = QStringLiteral("the size of the data chunk (%1 bytes) was never "
                                           "filled in, as when a recording is not closed; "
                                           "reading the %2 bytes that follow")
                                .arg(size)
                                .arg(follows);
            } else {
                // A file cut short gives what it holds, then the error.
                m_frameCount = qMin(m_frameCount, follows / frameBytes);
            }
            return true;
        }
        // Chunks are padded to an even size.
        const qint64 padded = qint64(size) + (size & 1);
        if (id == "fmt ") {
            const QByteArray body = m_device->read(padded);
            if (body.size() < padded)
                return fail(QStringLiteral("truncated WAV file: the format chunk is cut off"));
            // The padding byte is cut off again, so the length checks see the size the chunk
            // declared.
            if (!readFormat(body.left(size)))
                return false;
            haveFormat = true;
            continue;
        }
        // Any other chunk (LIST, fact, cue ...) is skipped.
        qint64 skipped = 0;
        // Skips by reading, which also works on a device that cannot seek, in parts of 64 KiB so
        // that a large chunk is never held whole.
        while (skipped < padded) {
            const QByteArray part = m_device->read(qMin<qint64>(padded - skipped, 1 << 16));
            if (part.isEmpty())
                return fail(QStringLiteral("truncated WAV file: a \"%1\" chunk is cut off")
                                .arg(printableId(id)));
            skipped += part.size();
        }
    }
}

qsizetype WavReader::read(float *out, qsizetype maxFrames)
{
    if (!m_error.isEmpty())
        return -1;
    // Stops at the end of the data chunk, so chunks stored after it are not played as sound. With
    // an open length there is no such limit.
    if (m_framesLeft >= 0)
        maxFrames = qMin<qint64>(maxFrames, m_framesLeft);
    if (maxFrames <= 0)
        return 0;
    const qint32 frameBytes = m_format.bytesPerFrame();
    m_raw.resize(maxFrames * frameBytes);
    qint64 got = 0;
    // A device may hand over less than asked for, so parts are gathered until the block is full; 0
    // or an error ends the data.
    while (got < m_raw.size()) {
        const qint64 n = m_device->read(m_raw.data() + got, m_raw.size() - got);
        if (n <= 0)
            break;
        got += n;
    }
    const qsizetype frames = qsizetype(got / frameBytes);
    // Only a known length can fall short. With an open one, running out is the normal end and
    // returns 0 below.
    if (m_framesLeft >= 0) {
        m_framesLeft -= frames;
        // The frames that came are given all the same; the next read reports the shortfall.
        if (frames < maxFrames)
            fail(QStringLiteral("truncated WAV file: the data ends %1 frames early")
                     .arg(m_framesLeft));
        // Fewer frames than asked for came, so the message is already set whenever -1 is returned
        // here.
        if (frames == 0)
            return -1;
    }

    const char *p = m_raw.constData();
    const qint32 channels = m_format.channels;
    // Integers are divided by half their range, so the lowest value gives exactly -1. Unsigned
    // 8-bit has its silence at 128, which is subtracted first: 0 gives -1 and 255 about 0.992.
    switch (m_format.encoding) {
    case WavEncoding::UInt8:
        mixDown(p, frames, channels, 1, out,
                [](const char *s) { return (quint8(*s) - 128) / 128.0f; });
        break;
    case WavEncoding::Int16:
        mixDown(p, frames, channels, 2, out,
                [](const char *s) { return qFromLittleEndian<qint16>(s) / 32768.0f; });
        break;
    case WavEncoding::Int24:
        mixDown(p, frames, channels, 3, out, [](const char *s) {
            // Sign-extend the three bytes through the top of a 32-bit word.
            const quint32 bits = quint32(quint8(s[0])) << 8 | quint32(quint8(s[1])) << 16 |
                                 quint32(quint8(s[2])) << 24;
            // The three bytes sit in the upper part of the word, so the divisor is that of 32-bit
            // samples: 0x800000 becomes 0x80000000, which gives -1.
            return float(qint32(bits) / 2147483648.0);
        });
        break;
    case WavEncoding::Int32:
        mixDown(p, frames, channels, 4, out,
                [](const char *s) { return float(qFromLittleEndian<qint32>(s) / 2147483648.0); });
        break;
    case WavEncoding::Float32:
        mixDown(p, frames, channels, 4, out, [](const char *s) {
            // The bytes are put in host order as an integer, then copied into the float bit for
            // bit. The value is passed on as stored, neither scaled nor clamped.
            const quint32 bits = qFromLittleEndian<quint32>(s);
            float v;
            std::memcpy(&v, &bits, sizeof v);
            return v;
        });
        break;
    }
    return frames;
}
