#include "platform/app/PulseAudioOutput.h"

#include "platform/app/ThreadPriority.h"

#if KEYWREN_HAVE_PULSE

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstdio>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

constexpr int DefaultRate = 48000;
// Sound queued ahead of the read position: a feeding thread may be this late (less one request)
// before the stream runs dry. Idle, the stream costs one wake-up per request.
constexpr int QueueMs = 100;
// The sink's own buffer. Without a latency flag the server sets it to the queue less two
// requests, so the requests are (queue - sink) / 2 long: ~49 ms.
constexpr int SinkLatencyMs = 2;
constexpr int ConnectTimeoutMs = 2000;
// A sink that was idle may have rendered up to two seconds ahead before it reads a new stream
// (a null sink does): start-up waits for that, so the first press is heard like any other.
constexpr int LiveTimeoutMs = 2500;
constexpr int FirstRetryMs = 200;
constexpr int MaxRetryMs = 1000;
// The read index is asked for this often while the stream runs (the sink's clock drifts from
// ours by up to a few hundred ppm: well under a millisecond in this time); a snapshot older
// than its life is not trusted (the wall clock may have been set).
constexpr pa_usec_t SnapshotEveryUsec = 250 * PA_USEC_PER_MSEC;
constexpr pa_usec_t SnapshotLifeUsec = 2 * PA_USEC_PER_SEC;

// Arms a one-shot timer file (on the monotonic clock: a change of the wall clock never delays
// a reconnection).
void arm(int timerFd, int ms)
{
    itimerspec when{};
    when.it_value.tv_sec = ms / 1000;
    when.it_value.tv_nsec = long(ms % 1000) * 1000000L;
    timerfd_settime(timerFd, 0, &when, nullptr);
}

} // namespace

// The C callbacks; each runs on the main-loop thread with its lock held.
struct PulseAudioOutput::Callbacks
{
    static PulseAudioOutput *self(void *userdata)
    {
        return static_cast<PulseAudioOutput *>(userdata);
    }

    static void contextState(pa_context *context, void *userdata)
    {
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            // The first connection learns the default sink's rate; later ones keep the mixer's.
            if (!self(userdata)->m_mixer) {
                if (pa_operation *op = pa_context_get_server_info(context, &serverInfo, userdata)) {
                    pa_operation_unref(op);
                    return;
                }
            }
            self(userdata)->createStream();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            self(userdata)->lost(pa_strerror(pa_context_errno(context)));
            break;
        default:
            break;
        }
    }

    static void serverInfo(pa_context *context, const pa_server_info *info, void *userdata)
    {
        if (info && info->default_sink_name) {
            if (pa_operation *op = pa_context_get_sink_info_by_name(
                    context, info->default_sink_name, &sinkInfo, userdata)) {
                pa_operation_unref(op);
                return;
            }
        }
        self(userdata)->createStream();
    }

    static void sinkInfo(pa_context *, const pa_sink_info *info, int eol, void *userdata)
    {
        if (info && eol == 0)
            self(userdata)->m_sinkRate = int(info->sample_spec.rate);
        if (eol != 0)
            self(userdata)->createStream();
    }

    static void streamState(pa_stream *stream, void *userdata)
    {
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            self(userdata)->streamReady();
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            self(userdata)->lost(pa_strerror(pa_context_errno(pa_stream_get_context(stream))));
            break;
        default:
            break;
        }
    }

    static void writable(pa_stream *, size_t, void *userdata) { self(userdata)->fill(); }

    static void timingUpdated(pa_stream *stream, int success, void *userdata)
    {
        PulseAudioOutput *output = self(userdata);
        output->m_readPending = false;
        const pa_timing_info *timing = pa_stream_get_timing_info(stream);
        if (stream != output->m_stream || !success || !timing || timing->read_index_corrupt ||
            !timing->synchronized_clocks)
            return;
        // Where the server read, and when (by its own clock, which is ours): the reply's delay
        // on a busy server does not matter.
        output->m_snapshotRead = output->m_base + Position(timing->read_index / sizeof(float));
        output->m_snapshotAt = pa_timeval_load(&timing->timestamp);
        output->m_sinkLatency = Position(std::max(timing->configured_sink_usec, timing->sink_usec) *
                                         pa_usec_t(output->m_rate) / PA_USEC_PER_SEC);
    }

    static void woken(pa_mainloop_api *, pa_io_event *, int fd, pa_io_event_flags_t, void *userdata)
    {
        std::uint64_t count = 0;
        if (::read(fd, &count, sizeof count) < 0) {
            // Nothing to read: another wake-up already took it.
        }
        self(userdata)->takeCommands();
    }

    static void timerExpired(pa_mainloop_api *, pa_io_event *, int fd, pa_io_event_flags_t,
                             void *userdata)
    {
        std::uint64_t count = 0;
        if (::read(fd, &count, sizeof count) <= 0)
            return;
        PulseAudioOutput *output = self(userdata);
        if (!output->m_settled) {
            // Start-up waits no longer: without a stream the caller falls back; a stream that
            // is not read yet will be soon.
            if (!output->m_everOpen)
                output->m_failure = "the server did not answer";
            output->m_settled = true;
            pa_threaded_mainloop_signal(output->m_loop, 0);
            return;
        }
        output->m_retryPending = false;
        output->connect();
    }
};

PulseAudioOutput::PulseAudioOutput(FallbackFactory fallback)
    : m_fallbackFactory(std::move(fallback))
{
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    m_loop = m_wakeFd >= 0 && m_timerFd >= 0 ? pa_threaded_mainloop_new() : nullptr;
    if (!m_loop || pa_threaded_mainloop_start(m_loop) < 0) {
        m_failure = "no main loop";
        close();
        return;
    }
    pa_threaded_mainloop_lock(m_loop);
    // Like SDL's audio thread: the feeding thread asks for a higher priority, so a busy machine
    // does not starve the stream; where that is not allowed it runs at the normal one. (Queued
    // under the lock: the running loop must not fire and free the event while it is set up.)
    pa_threaded_mainloop_once_unlocked(
        m_loop, [](pa_threaded_mainloop *, void *) { RaiseCurrentThreadPriority(); }, nullptr);
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(m_loop);
    m_wakeEvent = api->io_new(api, m_wakeFd, PA_IO_EVENT_INPUT, &Callbacks::woken, this);
    m_timerEvent = api->io_new(api, m_timerFd, PA_IO_EVENT_INPUT, &Callbacks::timerExpired, this);
    m_retryMs = FirstRetryMs;
    // Start-up waits for the first connection, so the caller knows whether to fall back.
    arm(m_timerFd, ConnectTimeoutMs);
    connect();
    while (!m_settled)
        pa_threaded_mainloop_wait(m_loop);
    arm(m_timerFd, 0);
    const bool open = m_everOpen;
    pa_threaded_mainloop_unlock(m_loop);
    if (!open)
        close();
}

PulseAudioOutput::~PulseAudioOutput()
{
    close();
}

void PulseAudioOutput::close()
{
    if (m_loop) {
        pa_threaded_mainloop_lock(m_loop);
        m_closing = true;
        pa_mainloop_api *api = pa_threaded_mainloop_get_api(m_loop);
        for (pa_io_event **event : {&m_wakeEvent, &m_timerEvent}) {
            if (*event)
                api->io_free(*event);
            *event = nullptr;
        }
        dropConnection();
        pa_threaded_mainloop_unlock(m_loop);
        pa_threaded_mainloop_stop(m_loop); // joins the main-loop thread: no callback after this
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }
    for (int *fd : {&m_wakeFd, &m_timerFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    m_fallback = nullptr;
    m_fallbackOwner.reset();
}

void PulseAudioOutput::connect()
{
    dropConnection();
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Keywren");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "keywren");
    m_context =
        pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), "Keywren", properties);
    pa_proplist_free(properties);
    if (!m_context) {
        lost("no context");
        return;
    }
    pa_context_set_state_callback(m_context, &Callbacks::contextState, this);
    // Never start a server of our own: without one the program plays through SDL or silently.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        lost(pa_strerror(pa_context_errno(m_context)));
}

void PulseAudioOutput::dropConnection()
{
    m_streamUp = false;
    m_readPending = false;
    m_snapshotAt = 0;
    if (m_stream) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        if (pa_stream_get_state(m_stream) == PA_STREAM_READY)
            pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
}

void PulseAudioOutput::createStream()
{
    if (!m_mixer) {
        m_rate = EnvironmentNumber("KEYWREN_AUDIO_RATE", m_sinkRate > 0 ? m_sinkRate : DefaultRate,
                                   8000, 192000);
        m_mixer = std::make_unique<ToneMixer>(m_rate);
    }
    const int queue =
        EnvironmentNumber("KEYWREN_AUDIO_SAMPLES", QueueMs * m_rate / 1000, 64, 1 << 20);
    const int request = std::max(16, (queue - SinkLatencyMs * m_rate / 1000) / 2);

    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_FLOAT32NE;
    sampleFormat.rate = uint32_t(m_rate);
    sampleFormat.channels = 1;
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, "Side tone");
    m_stream =
        pa_stream_new_with_proplist(m_context, "Side tone", &sampleFormat, nullptr, properties);
    pa_proplist_free(properties);
    if (!m_stream) {
        lost(pa_strerror(pa_context_errno(m_context)));
        return;
    }
    pa_stream_set_state_callback(m_stream, &Callbacks::streamState, this);
    pa_stream_set_write_callback(m_stream, &Callbacks::writable, this);

    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(queue * sizeof(float));
    attr.prebuf = 0; // play the moment data arrives, and never stop for an underrun
    attr.minreq = uint32_t(request * sizeof(float));
    attr.fragsize = uint32_t(-1);
    // No latency flag: the server keeps the whole queue and sizes the sink's buffer from it.
    if (pa_stream_connect_playback(m_stream, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr, nullptr) <
        0)
        lost(pa_strerror(pa_context_errno(m_context)));
}

void PulseAudioOutput::streamReady()
{
    const pa_buffer_attr *granted = pa_stream_get_buffer_attr(m_stream);
    m_queueSamples = granted ? int(granted->tlength / sizeof(float)) : 0;
    // A new stream continues the time line where the last one's writing ended.
    m_base += m_written;
    m_written = 0;
    if (m_everOpen)
        m_mixer->restart(m_base);
    m_retryMs = FirstRetryMs;
    publishReadPosition(m_base);
    if (!m_everOpen) {
        m_everOpen = true;
        arm(m_timerFd, LiveTimeoutMs);
    }
}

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

void PulseAudioOutput::lost(const char *reason)
{
    if (m_closing)
        return;
    // The fallback exists before the stream counts as down: a tone keyed in between would
    // otherwise go nowhere.
    if (m_everOpen && !m_lostSaid) {
        m_lostSaid = true;
        std::fprintf(stderr,
                     "Keywren: sound lost (PulseAudio: %s); reconnecting in the background.\n",
                     reason);
        if (m_fallbackFactory && !m_fallbackOwner) {
            m_fallbackOwner = m_fallbackFactory();
            m_fallback = m_fallbackOwner.get();
        }
    }
    m_streamUp = false;
    m_readPending = false;
    m_snapshotAt = 0;
    if (m_stream)
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    if (!m_everOpen) {
        if (!m_settled) {
            m_failure = reason;
            m_settled = true;
            pa_threaded_mainloop_signal(m_loop, 0);
        }
        return;
    }
    reconnectLater();
}

void PulseAudioOutput::reconnectLater()
{
    if (m_retryPending)
        return;
    m_retryPending = true;
    arm(m_timerFd, m_retryMs);
    m_retryMs = std::min(m_retryMs * 2, MaxRetryMs);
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

void PulseAudioOutput::fill()
{
    const Position read = readEstimate();
    // What timeline() tells is where a command would take effect, the same as takeCommands()
    // places it: an estimate that switched between two meanings would move a keyer's anchor.
    publishReadPosition(commandPosition());
    writeFrom(written(), read);
    if (!m_streamUp.load() && read > m_base)
        streamRead();
    // A fresh snapshot of the read index for the next command, one question at a time.
    timeval now{};
    if (!m_readPending &&
        pa_timeval_load(pa_gettimeofday(&now)) >= m_snapshotAt + SnapshotEveryUsec) {
        if (pa_operation *op =
                pa_stream_update_timing_info(m_stream, &Callbacks::timingUpdated, this)) {
            m_readPending = true;
            pa_operation_unref(op);
        }
    }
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

// Built without libpulse: never open, so the caller plays through SDL.
PulseAudioOutput::PulseAudioOutput(FallbackFactory) : m_failure("built without PulseAudio") {}
PulseAudioOutput::~PulseAudioOutput() = default;
void PulseAudioOutput::playAt(const ToneImage &, bool, Position) {}
void PulseAudioOutput::stopAt(Position) {}
void PulseAudioOutput::playElement(const ToneImage &, Position, Position) {}
AudioOutput::Timeline PulseAudioOutput::timeline() const
{
    return {};
}

#endif
