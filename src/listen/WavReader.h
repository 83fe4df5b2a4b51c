#pragma once

#include "listen/WavFormat.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// Reads a WAV file from a device as a stream of mono float samples in [-1, 1] (stereo is
// mixed down by averaging), a block at a time, so a file of any length needs no more memory
// than one block. Reads 8/16/24/32-bit integer and 32-bit float PCM (also in the extensible
// format), one or two channels, 4 kHz to 192 kHz; anything else is refused by open() with a
// message that says what was found. On a random-access device a data chunk longer than what
// follows it is refused at once as a truncated file; on a sequential one the shortfall shows
// when it is reached, as an error from read().
class WavReader
{
public:
    explicit WavReader(QIODevice *device);

    // Reads the header up to the first sample. False with errorString() when the device holds
    // no WAV file this reader can decode.
    bool open();
    const WavFormat &format() const { return m_format; }
    // The number of frames the data chunk holds (-1 when its size is left open).
    qint64 frameCount() const { return m_frameCount; }

    // Reads up to maxFrames frames into out as mono samples. Returns the number read, 0 at the
    // end of the data, -1 when the data ends early or cannot be read (errorString()).
    qsizetype read(float *out, qsizetype maxFrames);

    QString errorString() const { return m_error; }

private:
    bool fail(const QString &message);
    bool readFormat(const QByteArray &body);

    QIODevice *m_device;
    WavFormat m_format;
    qint64 m_frameCount = -1;
    qint64 m_framesLeft = -1;
    QByteArray m_raw;
    QString m_error;
};
