#include "platform/app/PulseAudioOutput.h"

#if KEYWREN_HAVE_PULSE

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int DefaultRate = 48000;
// The target buffer. A tone's start does not wait for it (play() fills it at once), but a stop
// is heard only once it has played out; shorter than this, a busy machine lets the stream run
// dry in the middle of a tone (measured: 5 ms buffers broke up tones, 10 ms ones did not).
constexpr int DefaultBufferSamples = 480; // 10 ms at 48 kHz
constexpr int ConnectTimeoutMs = 2000;
constexpr int FeederNice = -15;

int environmentNumber(const char *name, int fallback, int low, int high)
{
    const char *text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    const long value = std::strtol(text, nullptr, 10);
    return value >= low && value <= high ? int(value) : fallback;
}

void dropOperation(pa_operation *operation)
{
    if (operation)
        pa_operation_unref(operation);
}

} // namespace

// The C callbacks; each runs on the main-loop thread with its lock held.
struct PulseAudioOutput::Callbacks
{
    struct Wait
    {
        PulseAudioOutput *self;
        bool done = false;
    };

    static void contextState(pa_context *context, void *loop)
    {
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
            break;
        default:
            break;
        }
    }

    static void streamState(pa_stream *stream, void *userdata)
    {
        auto *self = static_cast<PulseAudioOutput *>(userdata);
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            if (self->m_open)
                std::fprintf(stderr, "Keywren: the PulseAudio stream ended (%s); no more sound.\n",
                             pa_strerror(pa_context_errno(self->m_context)));
            self->m_open = false;
            [[fallthrough]];
        case PA_STREAM_READY:
            pa_threaded_mainloop_signal(self->m_loop, 0);
            break;
        default:
            break;
        }
    }

    static void operationState(pa_operation *, void *loop)
    {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
    }

    static void timeout(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *userdata)
    {
        auto *wait = static_cast<Wait *>(userdata);
        wait->done = true;
        pa_threaded_mainloop_signal(wait->self->m_loop, 0);
    }

    static void serverInfo(pa_context *, const pa_server_info *info, void *userdata)
    {
        auto *self = static_cast<PulseAudioOutput *>(userdata);
        if (info && info->default_sink_name)
            self->m_sinkName = info->default_sink_name;
        pa_threaded_mainloop_signal(self->m_loop, 0);
    }

    static void sinkInfo(pa_context *, const pa_sink_info *info, int eol, void *userdata)
    {
        auto *self = static_cast<PulseAudioOutput *>(userdata);
        if (info && eol == 0)
            self->m_sinkRate = int(info->sample_spec.rate);
        if (eol != 0)
            pa_threaded_mainloop_signal(self->m_loop, 0);
    }

    static void writable(pa_stream *, size_t bytes, void *userdata)
    {
        static_cast<PulseAudioOutput *>(userdata)->onWritable(bytes);
    }
};

PulseAudioOutput::PulseAudioOutput()
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) {
        m_failure = "no main loop";
        return;
    }
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        m_failure = "the main loop did not start";
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        return;
    }
    // Like SDL's audio thread: the feeding thread asks for a higher priority, so a busy machine
    // does not starve the stream; where that is not allowed it runs at the normal one.
    pa_threaded_mainloop_once_unlocked(
        m_loop,
        [](pa_threaded_mainloop *, void *) {
            setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), FeederNice);
        },
        nullptr);
    pa_threaded_mainloop_lock(m_loop);
    const bool ok = connect();
    pa_threaded_mainloop_unlock(m_loop);
    if (!ok)
        close();
}

PulseAudioOutput::~PulseAudioOutput()
{
    close();
}

// Waits on the main loop (its lock held) until `settled` holds or the time-out passes.
bool PulseAudioOutput::waitFor(const std::function<bool()> &settled, int timeoutMs)
{
    Callbacks::Wait expired{this};
    pa_time_event *timer = pa_context_rttime_new(
        m_context, pa_rtclock_now() + pa_usec_t(timeoutMs) * 1000, &Callbacks::timeout, &expired);
    bool done = settled();
    while (!done && !expired.done) {
        pa_threaded_mainloop_wait(m_loop);
        done = settled();
    }
    if (timer)
        pa_threaded_mainloop_get_api(m_loop)->time_free(timer);
    return done;
}

bool PulseAudioOutput::connect()
{
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Keywren");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "keywren");
    m_context =
        pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), "Keywren", properties);
    pa_proplist_free(properties);
    if (!m_context) {
        m_failure = "no context";
        return false;
    }
    pa_context_set_state_callback(m_context, &Callbacks::contextState, m_loop);
    // Never start a server of our own: without one the program plays through SDL or silently.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        m_failure = pa_strerror(pa_context_errno(m_context));
        return false;
    }
    const bool settled = waitFor(
        [this] {
            const pa_context_state_t s = pa_context_get_state(m_context);
            return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
        },
        ConnectTimeoutMs);
    if (pa_context_get_state(m_context) != PA_CONTEXT_READY) {
        m_failure =
            settled ? pa_strerror(pa_context_errno(m_context)) : "the server did not answer";
        return false;
    }

    // The default sink's own rate spares the server a resampler (and its delay).
    auto finish = [this](pa_operation *op) {
        if (!op)
            return;
        pa_operation_set_state_callback(op, &Callbacks::operationState, m_loop);
        waitFor([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; },
                ConnectTimeoutMs);
        pa_operation_unref(op);
    };
    finish(pa_context_get_server_info(m_context, &Callbacks::serverInfo, this));
    if (!m_sinkName.empty())
        finish(pa_context_get_sink_info_by_name(m_context, m_sinkName.c_str(), &Callbacks::sinkInfo,
                                                this));
    m_rate = environmentNumber("KEYWREN_AUDIO_RATE", m_sinkRate > 0 ? m_sinkRate : DefaultRate,
                               8000, 192000);
    m_bufferSamples = environmentNumber("KEYWREN_AUDIO_SAMPLES",
                                        DefaultBufferSamples * m_rate / DefaultRate, 16, 65536);
    m_mixer = std::make_unique<ToneMixer>(m_rate);

    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_FLOAT32NE;
    sampleFormat.rate = uint32_t(m_rate);
    sampleFormat.channels = 1;
    pa_proplist *streamProperties = pa_proplist_new();
    pa_proplist_sets(streamProperties, PA_PROP_MEDIA_NAME, "Side tone");
    m_stream =
        pa_stream_new_with_proplist(m_context, "Side tone", &sampleFormat, nullptr, streamProperties);
    pa_proplist_free(streamProperties);
    if (!m_stream) {
        m_failure = pa_strerror(pa_context_errno(m_context));
        return false;
    }
    pa_stream_set_state_callback(m_stream, &Callbacks::streamState, this);
    pa_stream_set_write_callback(m_stream, &Callbacks::writable, this);

    const uint32_t bytes = uint32_t(m_bufferSamples * sizeof(float));
    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    attr.tlength = bytes;
    attr.prebuf = 0; // start the moment data arrives, and never stop for an underrun
    // Small requests leave the most of the buffer as reserve when the feeding thread is late.
    attr.minreq = uint32_t((m_bufferSamples / 4) * sizeof(float));
    attr.fragsize = uint32_t(-1);
    const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
        m_failure = pa_strerror(pa_context_errno(m_context));
        return false;
    }
    const bool streamSettled = waitFor(
        [this] {
            const pa_stream_state_t s = pa_stream_get_state(m_stream);
            return s == PA_STREAM_READY || !PA_STREAM_IS_GOOD(s);
        },
        ConnectTimeoutMs);
    if (pa_stream_get_state(m_stream) != PA_STREAM_READY) {
        m_failure = streamSettled ? pa_strerror(pa_context_errno(m_context))
                                  : "the server did not open the stream";
        return false;
    }
    if (const pa_buffer_attr *granted = pa_stream_get_buffer_attr(m_stream))
        m_bufferSamples = int(granted->tlength / sizeof(float));
    m_corked = true;
    m_open = true;
    return true;
}

void PulseAudioOutput::close()
{
    if (!m_loop)
        return;
    pa_threaded_mainloop_lock(m_loop);
    m_open = false;
    if (m_stream) {
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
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
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop); // joins the main-loop thread: no callback after this
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
}

bool PulseAudioOutput::isOpen() const
{
    if (!m_loop)
        return false;
    pa_threaded_mainloop_lock(m_loop);
    const bool open = m_open;
    pa_threaded_mainloop_unlock(m_loop);
    return open;
}

bool PulseAudioOutput::isCorked() const
{
    if (!m_loop)
        return true;
    pa_threaded_mainloop_lock(m_loop);
    const bool corked = m_corked;
    pa_threaded_mainloop_unlock(m_loop);
    return corked;
}

// Renders `samples` from the mixer into the stream (main loop's lock held).
void PulseAudioOutput::writeSamples(std::size_t samples)
{
    if (samples == 0)
        return;
    if (m_buffer.size() < samples)
        m_buffer.resize(samples);
    m_mixer->render(m_buffer.data(), int(samples));
    pa_stream_write(m_stream, m_buffer.data(), samples * sizeof(float), nullptr, 0,
                    PA_SEEK_RELATIVE);
    if (m_mixer->silent())
        m_silentWritten += samples;
    else
        m_silentWritten = 0;
}

void PulseAudioOutput::onWritable(std::size_t bytes)
{
    // A corked stream gets requests too (after its flush); answering them would queue silence
    // ahead of the next tone.
    if (!m_open || m_corked)
        return;
    writeSamples(bytes / sizeof(float));
    // Once a whole buffer of silence follows the last sound, the sound has played out: cork,
    // and drop the queued silence so the next tone starts at the front of the buffer.
    if (m_silentWritten >= std::size_t(m_bufferSamples)) {
        m_corked = true;
        dropOperation(pa_stream_cork(m_stream, 1, nullptr, nullptr));
        dropOperation(pa_stream_flush(m_stream, nullptr, nullptr));
    }
}

void PulseAudioOutput::play(const ToneImage &image, bool loop)
{
    if (!m_loop)
        return;
    pa_threaded_mainloop_lock(m_loop);
    if (m_open) {
        m_mixer->play(image, loop);
        if (m_corked) {
            // Fill the buffer now and uncork, rather than wait for the server to ask.
            m_corked = false;
            writeSamples(std::size_t(m_bufferSamples));
            dropOperation(pa_stream_cork(m_stream, 0, nullptr, nullptr));
        }
        m_silentWritten = 0;
    }
    pa_threaded_mainloop_unlock(m_loop);
}

void PulseAudioOutput::stopAll()
{
    // The mixer takes the stop from any thread; a corked stream has nothing to stop.
    if (m_mixer)
        m_mixer->stop();
}

#else

// Built without libpulse: never open, so the caller plays through SDL.
PulseAudioOutput::PulseAudioOutput() : m_failure("built without PulseAudio") {}
PulseAudioOutput::~PulseAudioOutput() = default;
void PulseAudioOutput::play(const ToneImage &, bool) {}
void PulseAudioOutput::stopAll() {}
bool PulseAudioOutput::isOpen() const
{
    return false;
}
bool PulseAudioOutput::isCorked() const
{
    return true;
}

#endif
