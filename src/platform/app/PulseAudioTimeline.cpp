// The time line of the PulseAudio player: where the server reads now, and the commands that
// start and stop tones there (written over the queued sound from the read position on).
#include "platform/app/PulseAudioOutput.h"

#if KEYWREN_HAVE_PULSE

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {
// A snapshot of the read index older than this is not trusted (the wall clock may have been
// set).
constexpr pa_usec_t SnapshotLifeUsec = 2 * PA_USEC_PER_SEC;
} // namespace

void PulseAudioOutput::streamRead()
{
    // The server reads the stream: from now on a command sounds at once.
    m_streamUp = true;
    if (!m_settled) {
        m_settled = true;
        arm(m_timerFd, 0);
        pa_threaded_mainloop_signal(m_loop, 0);
    } else if (m_lostSaid) {
        m_lostSaid = false;
        ++m_reconnections;
        std::fprintf(stderr, "Keywren: sound back through PulseAudio.\n");
        if (AudioOutput *fallback = m_fallback.load())
            fallback->stopAll();
    }
    // Commands given while the stream was not read take effect now.
    takeCommands();
}

PulseAudioOutput::Position PulseAudioOutput::readEstimate() const
{
    // The server keeps (what is queued) + (what it has asked for) = its target length, up to
    // what it has read since it last asked (less than one request), so this is the read index
    // as of the last request.
    const pa_buffer_attr *attr = pa_stream_get_buffer_attr(m_stream);
    const Position queue = attr ? Position(attr->tlength / sizeof(float)) : 0;
    return written() - queue + Position(pa_stream_writable_size(m_stream) / sizeof(float));
}

PulseAudioOutput::Position PulseAudioOutput::readNow() const
{
    // The last snapshot moved on by the time since it was taken; the sink reads in blocks, so
    // this is within one block of the truth. Never less than the requests have shown.
    const Position known = readEstimate();
    if (m_snapshotAt == 0)
        return known;
    timeval now{};
    const pa_usec_t at = pa_timeval_load(pa_gettimeofday(&now));
    if (at < m_snapshotAt || at - m_snapshotAt > SnapshotLifeUsec)
        return known;
    return std::max(known, m_snapshotRead +
                               Position((at - m_snapshotAt) * pa_usec_t(m_rate) / PA_USEC_PER_SEC));
}

void PulseAudioOutput::takeCommands()
{
    if (!m_streamUp.load())
        return;
    // A start or stop goes to where the server reads now, not behind the queue: the queue is
    // rendered again from there and written over what was queued. The sink reads in blocks of
    // its latency, so the estimate may be up to a block behind; half a block more keeps a
    // command from landing behind the read index (a little behind, the server rewinds its
    // sink to take it) while it costs at most half a block.
    const Position read = commandPosition();
    publishReadPosition(read);
    if (const auto changed = m_mixer->takeCommands(read))
        writeFrom(std::min(*changed, written()), read);
}

void PulseAudioOutput::writeFrom(Position from, Position readPosition)
{
    // Never behind the read index, never beyond what the server has asked for: then the
    // write index stays the server's, and the queue its target length.
    const Position write = written();
    const Position end = write + Position(pa_stream_writable_size(m_stream) / sizeof(float));
    from = std::max(from, readPosition);
    if (from < end) {
        const size_t count = size_t(end - from);
        if (m_buffer.size() < count)
            m_buffer.resize(count);
        m_mixer->renderAt(from, m_buffer.data(), int(count));
        if (pa_stream_write(m_stream, m_buffer.data(), count * sizeof(float), nullptr,
                            int64_t(from - write) * int64_t(sizeof(float)), PA_SEEK_RELATIVE) == 0)
            m_written = end - m_base;
    }
    m_mixer->forget(readPosition);
}

void PulseAudioOutput::publishReadPosition(Position readPosition)
{
    std::lock_guard lock(m_publishMutex);
    m_publishedRead = readPosition;
    m_publishedAt = std::chrono::steady_clock::now();
}

AudioOutput::Timeline PulseAudioOutput::timeline() const
{
    if (!m_streamUp.load()) {
        const AudioOutput *fallback = m_fallback.load();
        return fallback ? fallback->timeline() : Timeline{};
    }
    std::lock_guard lock(m_publishMutex);
    const auto elapsed = std::chrono::steady_clock::now() - m_publishedAt;
    const Position moved =
        Position(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()) * m_rate /
        1000000;
    return {m_rate, m_publishedRead + moved, m_mixer ? m_mixer->movedSamples() : 0};
}

void PulseAudioOutput::wake()
{
    const std::uint64_t one = 1;
    if (m_wakeFd >= 0 && ::write(m_wakeFd, &one, sizeof one) < 0) {
        // The counter is full: the main-loop thread has wake-ups enough waiting.
    }
}

void PulseAudioOutput::playAt(const ToneImage &image, bool loop, Position at)
{
    if (!m_mixer)
        return;
    m_mixer->play(image, loop, at);
    wake();
    if (!m_streamUp.load())
        if (AudioOutput *fallback = m_fallback.load())
            fallback->playAt(image, loop, at);
}

void PulseAudioOutput::playElement(const ToneImage &image, Position at, Position end)
{
    if (!m_mixer)
        return;
    m_mixer->playElement(image, at, end);
    wake();
    if (!m_streamUp.load())
        if (AudioOutput *fallback = m_fallback.load())
            fallback->playElement(image, at, end);
}

void PulseAudioOutput::stopAt(Position at)
{
    if (!m_mixer)
        return;
    m_mixer->stop(at);
    wake();
    // Always, so a tone the fallback took just as the stream came back cannot hang on.
    if (AudioOutput *fallback = m_fallback.load())
        fallback->stopAt(at);
}

#else

void PulseAudioOutput::playAt(const ToneImage &, bool, Position) {}
void PulseAudioOutput::stopAt(Position) {}
void PulseAudioOutput::playElement(const ToneImage &, Position, Position) {}
AudioOutput::Timeline PulseAudioOutput::timeline() const
{
    return {};
}

#endif
