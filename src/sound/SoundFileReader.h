#pragma once

#include "sound/SoundFileDevice.h"

#include <QString>
#include <vector>

class QIODevice;

// The range of sample rates the listening decoder reads.
inline constexpr qint32 MinListenSampleRate = 4000;
inline constexpr qint32 MaxListenSampleRate = 192000;

// Reads a sound file from a device as a stream of mono float samples in [-1, 1] (channels
// averaged), a block at a time, so a file of any length needs no more memory than one block.
// Every format libsndfile reads: WAV (also WAVE_FORMAT_EXTENSIBLE), RF64, Wave64, AIFF, AU,
// CAF, FLAC, Ogg Vorbis, Opus, MP3 and more, with any of their encodings; 4 kHz to 192 kHz.
//
// WAV files say how long their data is, and some say it wrongly: a data chunk longer than what
// follows gives the frames there are, then an error from read(). A data size that a writer
// left because it could not know the length (0, 0xFFFFFFFF, or just under 2 GiB as sox writes
// it) means "to the end": of the stream on a sequential device, of the file on a random-access
// one, where a file should have been closed with its true size, so that comes with a warning.
// libsndfile cuts a data chunk to the file silently and reads a size of 0 as no data, so the
// reader looks at the size itself and opens the data again as raw samples where it was left
// open.
class SoundFileReader
{
public:
    explicit SoundFileReader(QIODevice *device);
    ~SoundFileReader();
    SoundFileReader(const SoundFileReader &) = delete;
    SoundFileReader &operator=(const SoundFileReader &) = delete;

    // Reads the header up to the first sample. False with errorString() when the device holds
    // nothing this reader can decode.
    bool open();
    // Opens headerless sound instead, as SDR tools write it: signed 16-bit little-endian mono
    // samples at `rate`. False with errorString() for a rate outside the range read.
    bool openRaw(qint32 rate);
    qint32 sampleRate() const { return m_info.samplerate; }
    qint32 channels() const { return m_info.channels; }
    // What the file is: "WAV (Microsoft), Signed 16 bit PCM", in libsndfile's names.
    QString formatName() const;
    // The number of frames there are to read (-1 when the stream leaves it open or the format
    // only estimates it).
    qint64 frameCount() const { return m_frameCount; }

    // Reads up to maxFrames frames into out as mono samples. Returns the number read, 0 at the
    // end of the data, -1 when the data ended early or cannot be read (errorString()).
    qsizetype read(float *out, qsizetype maxFrames);

    QString errorString() const { return m_error; }
    // What open() found amiss but could read past; empty when nothing.
    QString warning() const { return m_warning; }

private:
    bool fail(const QString &message);
    bool checkRate();
    bool openFile(SF_INFO &info);
    void checkWavDataSize();
    bool reopenAsRaw(qint64 dataOffset, int encoding);
    void close();

    SoundFileDevice m_io;
    SNDFILE *m_file = nullptr;
    SF_INFO m_info{};
    qint64 m_frameCount = -1;
    qint64 m_promised = -1; // frames the header promises exactly (-1: none)
    qint64 m_read = 0;
    std::vector<float> m_interleaved;
    QString m_error;
    QString m_warning;
};
