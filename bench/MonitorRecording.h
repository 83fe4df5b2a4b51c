#pragma once

// What the sound benchmarks share: a recording of a PulseAudio sink's monitor (parec) dated on
// CLOCK_MONOTONIC, and XTest key presses on the X server the program runs on.
//
// Time line: parec hands the recording over in blocks; a block's arrival on CLOCK_MONOTONIC
// bounds its samples' times from above. The recording's own rate is fitted over the whole run
// (the null sink's clock runs several hundred ppm off the monotonic clock, which over a minute
// is tens of milliseconds), and the line is then laid under the earliest arrivals, so each
// sample gets the earliest time the recording allows.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using BenchClock = std::chrono::steady_clock;
constexpr int MonitorRate = 48000;

double BenchSeconds(BenchClock::time_point t);
inline double BenchNow()
{
    return BenchSeconds(BenchClock::now());
}

struct TimeLine
{
    double start = 0; // time of sample 0
    double rate = MonitorRate;
    double at(size_t i) const { return start + double(i) / rate; }
    double ppm() const { return (rate / MonitorRate - 1) * 1e6; }
};

// Records `monitor` (48 kHz mono float) from start() until stop().
class MonitorRecorder
{
public:
    bool start(const std::string &monitor);
    void stop();
    // After stop(): the samples and the time line fitted to their arrivals.
    const std::vector<float> &samples() const { return m_samples; }
    TimeLine timeLine() const;
    size_t blocks() const { return m_blocks.size(); }

private:
    struct Block
    {
        double arrival;
        size_t end; // samples received including this block
    };
    FILE *m_pipe = nullptr;
    std::thread m_reader;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<float> m_samples;
    std::vector<Block> m_blocks;
};

// XTest key events on $DISPLAY.
class XTestKeys
{
public:
    XTestKeys();
    ~XTestKeys();
    bool ok() const { return m_fakeKey != nullptr; }
    // The key code of a key symbol's name ("Return", "Control_R"), 0 if unknown.
    unsigned keycode(const char *keysymName) const;
    void key(unsigned keycode, bool down);

private:
    using FakeKey = int (*)(void *, unsigned, int, unsigned long);
    void *m_display = nullptr;
    void *m_xtst = nullptr;
    FakeKey m_fakeKey = nullptr;
};

double Percentile(std::vector<double> v, double p);
