#pragma once

#include "listen/SoundSource.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

struct pa_mainloop;
struct pa_context;
struct pa_stream;
struct pa_time_event;

// Sound from a PulseAudio source: the default input, or a source named as the server names it
// (an input, or an output's monitor such as "alsa_output.pci-0000_00_1f.3.analog-stereo.monitor",
// to read what another program plays). The stream is mono at the source's own rate, so the
// server mixes the channels down but does not resample. The sound is handed on every 20 ms, what
// gathered in that time at once.
//
// start() waits for the first stream (a few seconds at most). From then on a lost stream (the
// source unplugged, the server gone) is said once in a notice and reconnected with a back-off
// until it is back, which is said too; a stream that comes back at another rate opens anew.
//
// Thread affinity: start() and stop() from one thread (not the capture's); the handlers run on
// the capture's own thread, which runs libpulse's main loop.
class PulseCapture : public SoundSource
{
public:
    // `source`: the source's name, or empty for the server's default input.
    explicit PulseCapture(QString source = {});
    ~PulseCapture() override;
    PulseCapture(const PulseCapture &) = delete;
    PulseCapture &operator=(const PulseCapture &) = delete;

    bool start(const Handlers &handlers, QString &error) override;
    void stop() override;

    // How many times the stream came back after it was lost. Any thread.
    int reconnections() const { return m_reconnections.load(); }

private:
    struct Callbacks;
    void run();
    void connect();
    void createStream();
    void streamReady();
    // Takes what the stream holds into m_gathered.
    void take();
    // Hands on the sound gathered so far.
    void deliver();
    void lost(const QString &reason);
    void dropConnection();
    void retryLater();
    void settle(bool open, const QString &error = {});

    QString m_source;
    Handlers m_handlers;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    pa_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    pa_time_event *m_retry = nullptr;
    int m_retryMs = 0;
    double m_rate = 0;
    bool m_everOpen = false;
    bool m_lostSaid = false;
    std::atomic<int> m_reconnections{0};
    // The sound read since the last deliver() (a hole as silence).
    std::vector<float> m_gathered;

    // start() waits on these for the first stream.
    std::mutex m_settleMutex;
    std::condition_variable m_settled;
    bool m_settledFlag = false;
    bool m_open = false;
    QString m_error;
};
