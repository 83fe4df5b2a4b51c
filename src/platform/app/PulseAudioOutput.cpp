#include "platform/app/PulseAudioOutput.h"

#include "platform/app/ThreadPriority.h"

#if KEYWREN_HAVE_PULSE

#include "platform/pulse/PulseRelease.h"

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
// ours by up to a few hundred ppm: well under a millisecond in this time).
constexpr pa_usec_t SnapshotEveryUsec = 250 * PA_USEC_PER_MSEC;

} // namespace

void PulseAudioOutput::arm(int timerFd, int ms)
{
    itimerspec when{};
    when.it_value.tv_sec = ms / 1000;
    when.it_value.tv_nsec = long(ms % 1000) * 1000000L;
    timerfd_settime(timerFd, 0, &when, nullptr);
}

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
    ReleasePulseStream(m_stream);
    ReleasePulseContext(m_context);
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

#else

// Built without libpulse: never open, so the caller plays through SDL.
PulseAudioOutput::PulseAudioOutput(FallbackFactory) : m_failure("built without PulseAudio") {}
PulseAudioOutput::~PulseAudioOutput() = default;

#endif
