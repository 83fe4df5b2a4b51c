/*
 * Records a sound monitor through a parec child process, dates the samples, and sends key presses
 * to the X server. A reader thread appends samples and notes the arrival time of each block; after
 * stop() has joined it, timeLine() turns those arrivals into a start time and a true rate. The
 * results are read without the lock, so stop() must come first. m_stop is never cleared, so one
 * recorder serves one recording.
 */
#include "MonitorRecording.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>
#include <utility>

double BenchSeconds(BenchClock::time_point t)
{
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

bool MonitorRecorder::start(const std::string &monitor)
{
    const std::string command = "parec -d '" + monitor +
                                "' --raw --format=float32le --rate=48000 --channels=1 "
                                "--latency-msec=1 --process-time-msec=1 2>/dev/null";
    m_pipe = popen(command.c_str(), "r");
    // Success means only that the shell was started: if parec itself fails, the reader sees end of
    // file and the recording stays empty.
    if (!m_pipe)
        return false;
    m_reader = std::thread([this] {
        std::vector<float> buf(256);
        const int fd = fileno(m_pipe);
        size_t pending = 0; // bytes of a sample split across reads
        std::vector<char> bytes(buf.size() * sizeof(float));
        while (!m_stop.load()) {
            // Reading the descriptor directly bypasses stdio buffering, which would hold data back
            // and blur the arrival time taken on the next line.
            const ssize_t n = read(fd, bytes.data() + pending, bytes.size() - pending);
            const double now = BenchNow();
            if (n <= 0)
                break;
            const size_t total = pending + size_t(n);
            const size_t count = total / sizeof(float);
            std::memcpy(buf.data(), bytes.data(), count * sizeof(float));
            // A read may end inside a sample: 10 bytes hold two floats, and the 2 left over move
            // to the front for the next read to complete.
            pending = total - count * sizeof(float);
            std::memmove(bytes.data(), bytes.data() + count * sizeof(float), pending);
            std::lock_guard lock(m_mutex);
            m_samples.insert(m_samples.end(), buf.begin(), buf.begin() + long(count));
            m_blocks.push_back({now, m_samples.size()});
        }
    });
    return true;
}

void MonitorRecorder::stop()
{
    m_stop = true;
    if (m_pipe)
        pclose(m_pipe); // ends parec, and with it the reader's read()
    m_pipe = nullptr;
    if (m_reader.joinable())
        m_reader.join();
}

// Delivery delays only ever add, so the rate comes from the floor: the earliest arrival
// (against the nominal rate) in each second of the recording, fitted by least squares over the
// whole run; the line with that slope is then lowered until it touches the earliest arrival.
TimeLine MonitorRecorder::timeLine() const
{
    TimeLine line;
    std::vector<std::pair<double, double>> floor; // (sample, earliest arrival offset) per second
    for (const Block &b : m_blocks) {
        const double x = double(b.end - 1);
        const double offset = b.arrival - x / MonitorRate;
        const size_t second = size_t(x / MonitorRate);
        // Seconds in which no block ended get the 1e300 marker, which is removed before the fit.
        if (floor.size() <= second)
            floor.resize(second + 1, {0.0, 1e300});
        if (offset < floor[second].second)
            floor[second] = {x, offset};
    }
    std::erase_if(floor, [](const auto &f) { return f.second == 1e300; });
    // With fewer than three seconds to fit, the nominal rate stands.
    if (floor.size() >= 3) {
        double mx = 0, my = 0;
        for (const auto &[x, y] : floor) {
            mx += x;
            my += y;
        }
        mx /= double(floor.size());
        my /= double(floor.size());
        double sxx = 0, sxy = 0;
        for (const auto &[x, y] : floor) {
            sxx += (x - mx) * (x - mx);
            sxy += (x - mx) * (y - my);
        }
        // offset = arrival - x/Rate grows by (1/rate - 1/Rate) per sample.
        if (sxx > 0)
            line.rate = 1 / (1.0 / MonitorRate + sxy / sxx);
    }
    line.start = 1e300;
    for (const Block &b : m_blocks)
        line.start = std::min(line.start, b.arrival - double(b.end - 1) / line.rate);
    return line;
}

XTestKeys::XTestKeys()
{
    m_display = XOpenDisplay(nullptr);
    // Loading the library at run time avoids linking to it. m_fakeKey is set only if the display,
    // the library and the symbol are all found, so callers must check ok() before key(), which
    // calls it unchecked.
    m_xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (m_display && m_xtst)
        m_fakeKey = reinterpret_cast<FakeKey>(dlsym(m_xtst, "XTestFakeKeyEvent"));
}

XTestKeys::~XTestKeys()
{
    if (m_display)
        XCloseDisplay(static_cast<Display *>(m_display));
}

unsigned XTestKeys::keycode(const char *keysymName) const
{
    const KeySym sym = XStringToKeysym(keysymName);
    return m_display && sym != NoSymbol ? XKeysymToKeycode(static_cast<Display *>(m_display), sym)
                                        : 0;
}

void XTestKeys::key(unsigned keycode, bool down)
{
    m_fakeKey(m_display, keycode, down ? True : False, 0);
    // Xlib queues requests; without the flush the key event could wait in the buffer and spoil the
    // timing.
    XFlush(static_cast<Display *>(m_display));
}

// Takes p from 0 to 1 and interpolates between neighbours: for 10, 20, 30, 40 and p = 0.5 the
// position is 1.5 and the result 25. An empty list gives NaN.
double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const double pos = p * double(v.size() - 1);
    const size_t lo = size_t(pos);
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - double(lo));
}
