#pragma once

#include "listen/WavFormat.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// Reads a WAV file from a device as a stream of mono float samples in [-1, 1] (stereo is
// mixed down by averaging), a block at a time, so a file of any length needs no more memory
// than one block. Reads 8/16/24/32-bit integer and 32-bit float PCM (also in the extensible
// format), one or two channels, 4 kHz to 192 kHz; anything else is refused by open() with a
// message that says what was found. A data chunk longer than what follows gives the frames
// there are, then an error from read(). A data size that a writer left because it could not
// know the length (0, 0xFFFFFFFF, or just under 2 GiB as sox writes it) means "to the end":
// of the stream on a sequential device, of the file on a random-access one, where a file
// should have been closed with its true size, so that comes with a warning.
class WavReader
{
public:
    explicit WavReader(QIODevice *device);

    // Reads the header up to the first sample. False with errorString() when the device holds
    // no WAV file this reader can decode.
    bool open();
    const WavFormat &format() const { return m_format; }
    // The number of frames there are to read (-1 when a stream leaves its length open).
    qint64 frameCount() const { return m_frameCount; }

    // Reads up to maxFrames frames into out as mono samples. Returns the number read, 0 at the
    // end of the data, -1 when the data ended early or cannot be read (errorString()).
    qsizetype read(float *out, qsizetype maxFrames);

    QString errorString() const { return m_error; }
    // What open() found amiss but could read past; empty when nothing.
    QString warning() const { return m_warning; }

private:
    bool fail(const QString &message);
    bool readFormat(const QByteArray &body);

    QIODevice *m_device;
    WavFormat m_format;
    qint64 m_frameCount = -1;
    qint64 m_framesLeft = -1;
    QByteArray m_raw;
    QString m_error;
    QString m_warning;
};
