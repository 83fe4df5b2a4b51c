#include "sound/SoundFileDevice.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>

namespace {

// The length given for a sequential device: more than any stream holds, and far from
// overflowing where libsndfile adds to it.
constexpr qint64 EndlessLength = qint64(1) << 60;
// What a sequential device keeps while a file is opened: room for any header (a FLAC file's
// pictures may take some megabytes); a parser that reads further finds the end of the file.
constexpr qint64 MaxKeptWhileOpening = qint64(32) << 20;

SoundFileDevice *self(void *user)
{
    return static_cast<SoundFileDevice *>(user);
}

} // namespace

SoundFileDevice::SoundFileDevice(QIODevice *device)
    : m_device(device), m_sequential(device->isSequential())
{
}

SF_VIRTUAL_IO *SoundFileDevice::callbacks()
{
    static SF_VIRTUAL_IO io{
        [](void *user) { return self(user)->fileLength(); },
        [](sf_count_t offset, int whence, void *user) { return self(user)->seek(offset, whence); },
        [](void *to, sf_count_t count, void *user) { return self(user)->read(to, count); },
        [](const void *from, sf_count_t count, void *user) {
            return self(user)->write(from, count);
        },
        [](void *user) { return self(user)->tell(); },
    };
    return &io;
}

void SoundFileDevice::setOpening(bool opening)
{
    m_opening = opening;
}

void SoundFileDevice::setBase(qint64 base)
{
    m_base = base;
    if (m_sequential)
        m_position = base;
    else
        m_device->seek(base);
}

qint64 SoundFileDevice::length() const
{
    return m_sequential ? -1 : m_device->size();
}

qint64 SoundFileDevice::absolutePosition() const
{
    return m_sequential ? m_position : m_device->pos();
}

sf_count_t SoundFileDevice::fileLength() const
{
    if (m_sequential)
        return m_ended ? m_taken - m_base : EndlessLength;
    return m_device->size() - m_base;
}

sf_count_t SoundFileDevice::seek(sf_count_t offset, int whence)
{
    const qint64 here = absolutePosition();
    // A parser that looks for the end of a stream while opening it (MP3 for a tag, Ogg for its
    // length) finds it where the stream ends within what may be kept.
    if (m_sequential && m_opening && whence == SEEK_END && !m_ended)
        takeUntil(m_taken - m_kept.size() + MaxKeptWhileOpening);
    const qint64 end = m_base + fileLength();
    const qint64 target = whence == SEEK_SET   ? m_base + offset
                          : whence == SEEK_CUR ? here + offset
                                               : end + offset;
    if (target < m_base)
        return -1;
    if (m_sequential) {
        // Taken as it comes: reading there finds out whether it can be reached.
        m_position = target;
        return target - m_base;
    }
    // Past the end (a parser stepping over data a file does not hold) reads nothing.
    return m_device->seek(std::min(target, m_device->size())) ? target - m_base : -1;
}

bool SoundFileDevice::takeUntil(qint64 absolute)
{
    if (m_opening && absolute - (m_taken - m_kept.size()) > MaxKeptWhileOpening)
        return false;
    char buffer[1 << 14];
    while (m_taken < absolute) {
        const qint64 n =
            m_device->read(buffer, std::min<qint64>(sizeof buffer, absolute - m_taken));
        if (n <= 0) {
            m_ended = true;
            return false;
        }
        if (m_opening)
            m_kept.append(buffer, n);
        m_taken += n;
    }
    return true;
}

sf_count_t SoundFileDevice::read(void *to, sf_count_t count)
{
    if (count <= 0)
        return 0;
    if (!m_sequential)
        return std::max<qint64>(0, m_device->read(static_cast<char *>(to), count));
    auto *out = static_cast<char *>(to);
    sf_count_t done = 0;
    // What was kept first, then the device.
    const qint64 keptFrom = m_taken - m_kept.size();
    if (m_position >= keptFrom && m_position < m_taken) {
        const qint64 n = std::min<qint64>(count, m_taken - m_position);
        std::memcpy(out, m_kept.constData() + (m_position - keptFrom), size_t(n));
        m_position += n;
        done += n;
    } else if (m_position < keptFrom) {
        return 0; // no longer there
    }
    if (!m_opening && m_position >= m_taken)
        m_kept.clear();
    if (done == count || !takeUntil(m_position))
        return done;
    while (done < count) {
        const qint64 n = m_device->read(out + done, count - done);
        if (n <= 0) {
            m_ended = true;
            break;
        }
        if (m_opening) {
            if (m_kept.size() + n > MaxKeptWhileOpening)
                break;
            m_kept.append(out + done, n);
        }
        m_taken += n;
        m_position += n;
        done += n;
    }
    return done;
}

sf_count_t SoundFileDevice::write(const void *from, sf_count_t count)
{
    if (m_sequential)
        return 0;
    return std::max<qint64>(0, m_device->write(static_cast<const char *>(from), count));
}

sf_count_t SoundFileDevice::tell() const
{
    return absolutePosition() - m_base;
}

QByteArray SoundFileDevice::peek(qint64 at, qint64 count)
{
    if (m_sequential) {
        if (m_opening)
            takeUntil(at + count);
        const qint64 keptFrom = m_taken - m_kept.size();
        const qint64 from = std::clamp(at, keptFrom, m_taken);
        const qint64 to = std::clamp(at + count, keptFrom, m_taken);
        return from == at ? m_kept.mid(from - keptFrom, to - from) : QByteArray();
    }
    const qint64 here = m_device->pos();
    QByteArray bytes;
    if (m_device->seek(at))
        bytes = m_device->read(count);
    m_device->seek(here);
    return bytes;
}
