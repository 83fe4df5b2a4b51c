/*
 * Reads sound files through libsndfile and hands them out as mono float frames. A caller opens the
 * device once, with open for files that have a header or openRaw for bare 16-bit little-endian
 * mono samples, and then calls read repeatedly. For WAV files, opening also compares the size the
 * data chunk declares with what is there, and that decides the frame count, a possible second
 * opening as raw samples, and the promise that read checks at the end. An error is kept in
 * m_error, and from then on read returns -1.
 */
#include "sound/SoundFileReader.h"

#include <QtEndian>

namespace {

// WAV data sizes that writers leave when they cannot know the length: 0, 0xFFFFFFFF, or (sox)
// just under 2 GiB, rounded down to whole frames. Larger files need RF64.
bool isPlaceholderSize(quint32 size)
{
    // The limit lies 64 KiB below 2 GiB, and everything above it counts as well. A match is only a
    // suspicion, which checkWavDataSize weighs against the real length.
    return size == 0 || size >= 0x7FFF0000u;
}

// The bytes of one sample of an encoding that stores every sample alike, or 0.
int bytesPerSample(int encoding)
{
    // A result of 0 makes checkWavDataSize leave the file alone, since bytes cannot be turned into
    // frames by a plain division.
    switch (encoding) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    }
    return 0;
}

QString formatInfoName(int format)
{
    // The lookup goes by the format field, which must hold either a container type or an encoding,
    // not both; formatName therefore masks them apart and asks twice.
    SF_FORMAT_INFO info{format, nullptr, nullptr};
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || !info.name)
        return QStringLiteral("format %1").arg(format, 0, 16);
    return QString::fromUtf8(info.name);
}

} // namespace

SoundFileReader::SoundFileReader(QIODevice *device) : m_io(device) {}

SoundFileReader::~SoundFileReader()
{
    close();
}

void SoundFileReader::close()
{
    if (m_file)
        sf_close(m_file);
    // Cleared so that close can run again, as it does when the destructor follows reopenAsRaw, and
    // so that read sees there is no file.
    m_file = nullptr;
}

bool SoundFileReader::fail(const QString &message)
{
    m_error = message;
    return false;
}

QString SoundFileReader::formatName() const
{
    return formatInfoName(m_info.format & SF_FORMAT_TYPEMASK) + QStringLiteral(", ") +
           formatInfoName(m_info.format & SF_FORMAT_SUBMASK);
}

bool SoundFileReader::openFile(SF_INFO &info)
{
    m_file = sf_open_virtual(SoundFileDevice::callbacks(), SFM_READ, &info, &m_io);
    if (m_file)
        return true;
    // A failed open leaves no handle, so the error is asked for with a null one.
    if (sf_error(nullptr) == SF_ERR_UNRECOGNISED_FORMAT)
        return fail(QStringLiteral("not a sound file of a format that can be read (WAV, RF64, "
                                   "AIFF, FLAC, Ogg Vorbis, Opus, MP3 and others)"));
    return fail(
        QStringLiteral("cannot read the file: %1").arg(QString::fromUtf8(sf_strerror(nullptr))));
}

bool SoundFileReader::open()
{
    // Must come before the peek: on a pipe the peeked byte is taken from the stream, and only what
    // is kept while opening can be given to the parser again.
    m_io.setOpening(true);
    const bool empty = m_io.peek(0, 1).isEmpty();
    const bool opened = !empty && openFile(m_info);
    if (opened && m_info.channels >= 1) {
        // -1 stands for an unknown length. On a pipe the parser is told a practically endless
        // length, so its frame count is not relied on.
        m_frameCount = m_io.isSequential() || m_info.frames <= 0 ? -1 : m_info.frames;
        // Runs while the device still keeps its bytes, because it peeks back at the header and may
        // open the data a second time.
        checkWavDataSize();
    }
    m_io.setOpening(false);
    if (empty)
        return fail(QStringLiteral("the file is empty"));
    // checkWavDataSize returns nothing; a failed second opening shows only in m_error.
    if (!opened || !m_error.isEmpty())
        return false;
    if (m_info.channels < 1)
        return fail(QStringLiteral("damaged sound file: %1 channels").arg(m_info.channels));
    return checkRate();
}

bool SoundFileReader::openRaw(qint32 rate)
{
    m_info = {};
    m_info.samplerate = rate;
    if (!checkRate())
        return false;
    m_info.channels = 1;
    m_info.format = SF_FORMAT_RAW | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
    m_io.setOpening(true);
    const bool opened = openFile(m_info);
    m_io.setOpening(false);
    if (!opened)
        return false;
    // Two bytes make one mono frame, and an odd last byte is not counted: 7 bytes give 3 frames.
    m_frameCount = m_io.isSequential() ? -1 : m_io.length() / 2;
    return true;
}

bool SoundFileReader::checkRate()
{
    if (m_info.samplerate < MinListenSampleRate || m_info.samplerate > MaxListenSampleRate)
        return fail(QStringLiteral("unsupported sample rate: %1 Hz (%2 to %3 Hz are read)")
                        .arg(m_info.samplerate)
                        .arg(MinListenSampleRate)
                        .arg(MaxListenSampleRate));
    return true;
}

void SoundFileReader::checkWavDataSize()
{
    // RF64 and Wave64 keep 64-bit sizes; compressed encodings count their frames in blocks.
    const int major = m_info.format & SF_FORMAT_TYPEMASK;
    const int encoding = m_info.format & SF_FORMAT_SUBMASK;
    // 16-bit stereo gives 2 × 2 = 4 bytes a frame.
    const qint64 frameBytes = qint64(bytesPerSample(encoding)) * m_info.channels;
    if ((major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX) || frameBytes == 0)
        return;
    // libsndfile leaves the device at the first sample, after the data chunk's id and size.
    const qint64 dataOffset = m_io.absolutePosition();
    const QByteArray chunk = m_io.peek(dataOffset - 8, 8);
    if (chunk.size() != 8 || !chunk.startsWith("data"))
        return;
    const bool bigEndian = m_io.peek(0, 4) == "RIFX";
    const quint32 declared = bigEndian ? qFromBigEndian<quint32>(chunk.constData() + 4)
                                       : qFromLittleEndian<quint32>(chunk.constData() + 4);
    // -1 means a stream, where nobody can tell yet how much follows.
    const qint64 follows = m_io.isSequential() ? -1 : m_io.length() - dataOffset;
    // A suspicious size is overruled on a stream, when it is 0, or when the file holds less than
    // it says. A file that really holds that many bytes is read as declared, and one with nothing
    // after the header falls through to the code below. With 0xFFFFFFFF declared, 1000 bytes
    // following and 4 bytes a frame, the count becomes 250.
    if (isPlaceholderSize(declared) && follows != 0 &&
        (follows < 0 || declared == 0 || follows < qint64(declared))) {
        // Left open: the data runs to the end of the stream or the file.
        if (!reopenAsRaw(dataOffset, encoding | (bigEndian ? SF_ENDIAN_BIG : SF_ENDIAN_LITTLE)))
            return;
        if (follows > 0) {
            m_frameCount = follows / frameBytes;
            m_warning = QStringLiteral("the size of the data chunk (%1 bytes) was never "
                                       "filled in, as when a recording is not closed; "
                                       "reading the %2 bytes that follow")
                            .arg(declared)
                            .arg(follows);
        }
        return;
    }
    // A file cut short gives what it holds, then the error.
    m_promised = declared / frameBytes;
    // With 4000 bytes declared, 1000 present and 4 bytes a frame, 1000 frames are promised and 250
    // counted; a read that ends after those 250 reports 750 missing. On a stream the promise
    // itself is the count.
    m_frameCount = follows < 0 ? m_promised : std::min(m_promised, follows / frameBytes);
}

bool SoundFileReader::reopenAsRaw(qint64 dataOffset, int encoding)
{
    // The old handle goes first because both use m_io and its position. The base is set before
    // opening, so that the raw file's position 0 is the first sample; m_info keeps describing the
    // original format.
    close();
    m_io.setBase(dataOffset);
    SF_INFO raw{};
    raw.samplerate = m_info.samplerate;
    raw.channels = m_info.channels;
    raw.format = SF_FORMAT_RAW | encoding;
    if (!openFile(raw))
        return false;
    // Unknown for now; the caller fills it in when the device has a length.
    m_frameCount = -1;
    return true;
}

qsizetype SoundFileReader::read(float *out, qsizetype maxFrames)
{
    if (!m_error.isEmpty() || !m_file)
        return -1;
    if (maxFrames <= 0)
        return 0;
    const qint32 channels = m_info.channels;
    m_interleaved.resize(size_t(maxFrames * channels));
    const qsizetype frames = qsizetype(sf_readf_float(m_file, m_interleaved.data(), maxFrames));
    const float *p = m_interleaved.data();
    if (channels == 1) {
        std::copy(p, p + frames, out);
    } else {
        // Channels are averaged with equal weight, so the result stays within their range: 0.5 and
        // -0.1 give 0.2.
        const float scale = 1.0f / float(channels);
        for (qsizetype f = 0; f < frames; ++f, p += channels) {
            float sum = 0;
            for (qint32 c = 0; c < channels; ++c)
                sum += p[c];
            out[f] = sum * scale;
        }
    }
    m_read += frames;
    // Fewer frames than asked for means the end or an error. A decoder error is reported in
    // preference to a shortfall, and a negative m_promised means there is no promise to check.
    if (frames < maxFrames) {
        // The end, as the file promised, or early: the frames that came are given all the
        // same; the next read reports the shortfall.
        if (sf_error(m_file) != SF_ERR_NO_ERROR)
            fail(QStringLiteral("damaged sound file: %1")
                     .arg(QString::fromUtf8(sf_strerror(m_file))));
        else if (m_promised >= 0 && m_read < m_promised)
            fail(QStringLiteral("truncated WAV file: the data ends %1 frames early")
                     .arg(m_promised - m_read));
        if (frames == 0 && !m_error.isEmpty())
            return -1;
    }
    return frames;
}
