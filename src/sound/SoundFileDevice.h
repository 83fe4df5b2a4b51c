#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <sndfile.h>

class QIODevice;

// A QIODevice as libsndfile's virtual file, so sound files are read and written through any
// device: a file, a pipe, a buffer in memory.
//
// libsndfile takes every virtual file for seekable, and its parsers seek: back to the start
// after guessing the format, past a WAV file's data to the chunks after it, back to the data.
// A sequential device (a pipe) cannot, so while a file is being opened everything read from it
// is kept, and the parser moves freely within that; a position further ahead is taken without
// reading towards it (a pipe may hold hours of sound there), and reading there finds nothing,
// as at the end of a file. Once the file is open, the stream is read front to back: reading
// further ahead skips what lies between, and what was kept goes once it has been read again.
// The length of a sequential device is unknown until it has been read to its end, so it is given
// as practically endless: formats with a length in their header read as far as it says or the
// stream goes. A parser that seeks to the end while opening reads ahead as far as may be kept,
// and finds the end where the stream is that short.
//
// `base` moves position 0 to a later byte: a file's data may be opened again as raw samples.
class SoundFileDevice
{
public:
    explicit SoundFileDevice(QIODevice *device);

    // The callbacks, with this object as their user data.
    static SF_VIRTUAL_IO *callbacks();

    bool isSequential() const { return m_sequential; }
    // While opening, the sequential device keeps what it reads (see above).
    void setOpening(bool opening);
    // Makes absolute position `base` position 0, and goes there.
    void setBase(qint64 base);
    // Where libsndfile is now, from position 0 of the device.
    qint64 absolutePosition() const;
    // `count` bytes from absolute position `at` (fewer where they are not there or, on a
    // sequential device, no longer kept or not read while opening); the position stays.
    QByteArray peek(qint64 at, qint64 count);
    // The device's length, or -1 for a sequential one.
    qint64 length() const;

private:
    sf_count_t fileLength() const;
    sf_count_t seek(sf_count_t offset, int whence);
    sf_count_t read(void *to, sf_count_t count);
    sf_count_t write(const void *from, sf_count_t count);
    sf_count_t tell() const;
    // Sequential: reads from the device until `absolute` bytes have been taken; false at its end.
    bool takeUntil(qint64 absolute);

    QIODevice *m_device;
    bool m_sequential;
    bool m_opening = false;
    qint64 m_base = 0;
    // Sequential devices only.
    qint64 m_position = 0; // libsndfile's, absolute
    qint64 m_taken = 0;    // bytes read from the device
    bool m_ended = false;  // the device has been read to its end
    QByteArray m_kept;     // the last bytes taken, up to m_taken
};
