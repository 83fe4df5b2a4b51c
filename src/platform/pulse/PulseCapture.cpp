#include "platform/pulse/PulseCapture.h"

#include "platform/pulse/PulseRelease.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// The capture asks the server for fragments of this length and takes what has gathered this
// often (a monitor may post far more often: as often as its sink renders).
constexpr int FragmentMs = 20;
// A stream asked for at this rate is opened at the source's own (PA_STREAM_FIX_RATE).
constexpr uint32_t AskedRate = 48000;
constexpr auto StartTimeout = std::chrono::seconds(3);
constexpr int FirstRetryMs = 250;
constexpr int MaxRetryMs = 2000;

} // namespace

// The C callbacks; each runs on the capture's thread, inside the main loop.
struct PulseCapture::Callbacks
{
    static PulseCapture *self(void *userdata) { return static_cast<PulseCapture *>(userdata); }

    static void contextState(pa_context *context, void *userdata)
    {
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            self(userdata)->createStream();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            self(userdata)->lost(QString::fromUtf8(pa_strerror(pa_context_errno(context))));
            break;
        default:
            break;
        }
    }

    static void streamState(pa_stream *stream, void *userdata)
    {
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            self(userdata)->streamReady();
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            self(userdata)->lost(
                QString::fromUtf8(pa_strerror(pa_context_errno(pa_stream_get_context(stream)))));
            break;
        default:
            break;
        }
    }

    static void retry(pa_mainloop_api *api, pa_time_event *event, const struct timeval *,
                      void *userdata)
    {
        PulseCapture *capture = self(userdata);
        api->time_free(event);
        capture->m_retry = nullptr;
        capture->dropConnection();
        capture->connect();
    }
};

PulseCapture::PulseCapture(QString source) : m_source(std::move(source)) {}

PulseCapture::~PulseCapture()
{
    stop();
}

bool PulseCapture::start(const Handlers &handlers, QString &error)
{
    stop();
    m_handlers = handlers;
    m_stopping = false;
    m_everOpen = false;
    m_lostSaid = false;
    m_retryMs = 0;
    m_settledFlag = false;
    m_loop = pa_mainloop_new();
    if (!m_loop) {
        error = QStringLiteral("no main loop for the sound server");
        return false;
    }
    m_thread = std::thread([this] { run(); });
    bool open = false;
    {
        std::unique_lock lock(m_settleMutex);
        if (!m_settled.wait_for(lock, StartTimeout, [this] { return m_settledFlag; }))
            m_error = QStringLiteral("the sound server did not answer");
        open = m_settledFlag && m_open;
        error = m_error;
    }
    if (!open)
        stop();
    return open;
}

void PulseCapture::stop()
{
    if (!m_thread.joinable())
        return;
    m_stopping = true;
    pa_mainloop_wakeup(m_loop);
    m_thread.join();
    pa_mainloop_free(m_loop);
    m_loop = nullptr;
}

void PulseCapture::run()
{
    connect();
    while (!m_stopping) {
        // A source may post every few milliseconds whatever the fragment asked for (the
        // monitor of an output that plays at a low latency, as the side tone does): waking
        // for each post costs more than decoding it. While the stream is open, the sound
        // gathers for a fragment and is taken at once; otherwise the loop waits for events.
        if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY) {
            if (pa_mainloop_iterate(m_loop, 1, nullptr) < 0)
                break;
            continue;
        }
        int dispatched = 0;
        while (!m_stopping && (dispatched = pa_mainloop_iterate(m_loop, 0, nullptr)) > 0) {
        }
        // What came in many small posts is taken here, not post by post from a read callback:
        // each of libpulse's calls asks the kernel for the process id (its fork check), and
        // a monitor can post a thousand times a second. The decoder gets it in one call.
        take();
        deliver();
        if (dispatched < 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(FragmentMs));
    }
    if (m_stream)
        take();
    deliver();
    if (m_retry) {
        pa_mainloop_get_api(m_loop)->time_free(m_retry);
        m_retry = nullptr;
    }
    dropConnection();
}

void PulseCapture::connect()
{
    m_context = pa_context_new(pa_mainloop_get_api(m_loop), "Keywren");
    if (!m_context) {
        lost(QStringLiteral("no context"));
        return;
    }
    pa_context_set_state_callback(m_context, &Callbacks::contextState, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        lost(QString::fromUtf8(pa_strerror(pa_context_errno(m_context))));
}

void PulseCapture::createStream()
{
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, AskedRate, 1};
    m_stream = pa_stream_new(m_context, "Keywren listening", &format, nullptr);
    if (!m_stream) {
        lost(QString::fromUtf8(pa_strerror(pa_context_errno(m_context))));
        return;
    }
    pa_stream_set_state_callback(m_stream, &Callbacks::streamState, this);
    pa_buffer_attr attributes;
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = uint32_t(-1);
    attributes.prebuf = uint32_t(-1);
    attributes.minreq = uint32_t(-1);
    attributes.fragsize = uint32_t(pa_usec_to_bytes(FragmentMs * PA_USEC_PER_MSEC, &format));
    // A named source is that source: when it goes, the stream fails (and is made again when it
    // is back), rather than moving to another.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_FIX_RATE |
                                         (m_source.isEmpty() ? 0 : int(PA_STREAM_DONT_MOVE)));
    const QByteArray name = m_source.toUtf8();
    if (pa_stream_connect_record(m_stream, m_source.isEmpty() ? nullptr : name.constData(),
                                 &attributes, flags) < 0)
        lost(QString::fromUtf8(pa_strerror(pa_context_errno(m_context))));
}

void PulseCapture::streamReady()
{
    const double rate = pa_stream_get_sample_spec(m_stream)->rate;
    m_retryMs = 0;
    if (!m_everOpen) {
        m_everOpen = true;
        m_rate = rate;
        if (m_handlers.opened)
            m_handlers.opened(rate);
        settle(true);
        return;
    }
    ++m_reconnections;
    if (rate != m_rate) {
        m_rate = rate;
        if (m_handlers.opened)
            m_handlers.opened(rate);
    }
    m_lostSaid = false;
    if (m_handlers.notice)
        m_handlers.notice(QStringLiteral("The sound source is back: listening again."));
}

void PulseCapture::take()
{
    // Not ready (lost, or never open): -1.
    size_t readable = pa_stream_readable_size(m_stream);
    while (readable > 0 && readable != size_t(-1)) {
        const void *data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(m_stream, &data, &bytes) < 0 || bytes == 0)
            return;
        readable -= std::min(readable, bytes);
        const auto count = bytes / sizeof(float);
        if (data) {
            const auto *samples = static_cast<const float *>(data);
            m_gathered.insert(m_gathered.end(), samples, samples + count);
        } else {
            // A hole: the server lost this much sound.
            m_gathered.resize(m_gathered.size() + count, 0.0f);
        }
        pa_stream_drop(m_stream);
    }
}

void PulseCapture::deliver()
{
    if (!m_gathered.empty() && m_handlers.sound)
        m_handlers.sound(m_gathered.data(), qsizetype(m_gathered.size()));
    m_gathered.clear();
}

void PulseCapture::lost(const QString &reason)
{
    if (m_stopping)
        return;
    if (!m_everOpen) {
        const QString where = m_source.isEmpty() ? QStringLiteral("the default input")
                                                 : QStringLiteral("\"%1\"").arg(m_source);
        settle(false, QStringLiteral("cannot listen to %1: %2").arg(where, reason));
        return;
    }
    if (!m_lostSaid && m_handlers.notice) {
        m_lostSaid = true;
        m_handlers.notice(
            QStringLiteral("The sound source is gone (%1); listening resumes when it is back.")
                .arg(reason));
    }
    retryLater();
}

void PulseCapture::retryLater()
{
    if (m_retry)
        return;
    m_retryMs = m_retryMs == 0 ? FirstRetryMs : std::min(2 * m_retryMs, MaxRetryMs);
    timeval when;
    pa_timeval_add(pa_gettimeofday(&when), pa_usec_t(m_retryMs) * PA_USEC_PER_MSEC);
    pa_mainloop_api *api = pa_mainloop_get_api(m_loop);
    m_retry = api->time_new(api, &when, &Callbacks::retry, this);
}

void PulseCapture::dropConnection()
{
    ReleasePulseStream(m_stream);
    ReleasePulseContext(m_context);
}

void PulseCapture::settle(bool open, const QString &error)
{
    {
        std::lock_guard lock(m_settleMutex);
        if (m_settledFlag)
            return;
        m_settledFlag = true;
        m_open = open;
        m_error = error;
    }
    m_settled.notify_all();
    // Without a first stream there is nothing to come back to: the caller gives up.
    if (!open)
        m_stopping = true;
}
