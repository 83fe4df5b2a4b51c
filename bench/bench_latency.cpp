// Side-tone latency at the sound server: presses the input key with XTest and finds, in a
// recording of the PulseAudio sink's monitor (parec), when the tone starts and ends.
//
//   bench_latency --monitor SINK.monitor [--presses 20] [--hold-ms 150]
//
// Needs DISPLAY (the X server the program runs on, its window focused) and PULSE_SERVER.
// A sample's time is bounded from above by the arrival of the block that holds it, less the
// samples after it in the block; the tightest bound over the following blocks is taken, so
// the figures are, if anything, a little high (they include parec's own delivery time).
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Rate = 48000;
constexpr float Silent = 1.0f / 32768.0f; // below one step of 16-bit sound
constexpr double Slack = 0.003;           // seconds: how early a sample's date may err

double seconds(Clock::time_point t)
{
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

struct Block
{
    double arrival;
    size_t end; // samples received including this block
};

struct Recording
{
    std::mutex mutex;
    std::vector<float> samples;
    std::vector<Block> blocks;
};

// Latest time at which each sample can have reached the monitor: for block j,
// arrival_j − (end_j − 1 − i)/rate bounds every sample i before end_j; the tightest bound over
// the blocks of the following second is taken (further on, clock drift would creep in).
std::vector<double> sampleTimes(const Recording &r)
{
    std::vector<double> times(r.samples.size());
    size_t begin = 0;
    for (size_t k = 0; k < r.blocks.size(); ++k) {
        double offset = 1e300; // min over the window of arrival − (end − 1)/rate
        for (size_t j = k; j < r.blocks.size() && r.blocks[j].end < r.blocks[k].end + Rate; ++j)
            offset = std::min(offset, r.blocks[j].arrival - double(r.blocks[j].end - 1) / Rate);
        for (size_t i = begin; i < r.blocks[k].end; ++i)
            times[i] = offset + double(i) / Rate;
        begin = r.blocks[k].end;
    }
    return times;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const double pos = p * double(v.size() - 1);
    const size_t lo = size_t(pos);
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - double(lo));
}

} // namespace

int main(int argc, char **argv)
{
    std::string monitor;
    int presses = 20;
    int holdMs = 150;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--monitor")
            monitor = argv[i + 1];
        else if (a == "--presses")
            presses = std::atoi(argv[i + 1]);
        else if (a == "--hold-ms")
            holdMs = std::atoi(argv[i + 1]);
    }
    if (monitor.empty()) {
        std::fprintf(stderr, "usage: bench_latency --monitor SINK.monitor [--presses N]\n");
        return 2;
    }

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    void *xtst = dlopen("libXtst.so.6", RTLD_NOW);
    using FakeKey = int (*)(Display *, unsigned, int, unsigned long);
    auto fakeKey = xtst ? reinterpret_cast<FakeKey>(dlsym(xtst, "XTestFakeKeyEvent")) : nullptr;
    if (!fakeKey) {
        std::fprintf(stderr, "XTest is not available\n");
        return 1;
    }
    const unsigned keycode = XKeysymToKeycode(display, XK_Return);

    const std::string command = "parec -d '" + monitor +
                                "' --raw --format=float32le --rate=48000 --channels=1 "
                                "--latency-msec=1 --process-time-msec=1";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) {
        std::perror("parec");
        return 1;
    }
    Recording rec;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        std::vector<float> buf(256);
        const int fd = fileno(pipe);
        while (!stop.load()) {
            const ssize_t n = read(fd, buf.data(), buf.size() * sizeof(float));
            const double now = seconds(Clock::now());
            if (n <= 0)
                break;
            std::lock_guard lock(rec.mutex);
            // parec writes whole samples except across a pipe boundary, which read() may split.
            const size_t count = size_t(n) / sizeof(float);
            rec.samples.insert(rec.samples.end(), buf.begin(), buf.begin() + long(count));
            rec.blocks.push_back({now, rec.samples.size()});
        }
    });

    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    std::mt19937 random(12345);
    std::vector<double> downs, ups;
    for (int p = 0; p < presses; ++p) {
        // A random phase against the device's period.
        std::this_thread::sleep_for(std::chrono::microseconds(250000 + random() % 20000));
        downs.push_back(seconds(Clock::now()));
        fakeKey(display, keycode, True, 0);
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        ups.push_back(seconds(Clock::now()));
        fakeKey(display, keycode, False, 0);
        XFlush(display);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    stop = true;
    pclose(pipe); // ends parec, and with it the reader's read()
    reader.join();
    XCloseDisplay(display);

    std::lock_guard lock(rec.mutex);
    const std::vector<double> times = sampleTimes(rec);
    std::vector<double> onLatency, offLatency;
    int wrongStarts = 0;
    for (int p = 0; p < presses; ++p) {
        // A sample's time is known to about a millisecond (the sink renders a block ahead), so
        // the first samples of a tone that starts at once may be dated a little before its key
        // event: they belong to that press, and show as a latency at or below zero.
        const double windowStart = downs[size_t(p)] - Slack;
        const double windowEnd = p + 1 < presses ? downs[size_t(p) + 1] - Slack : 1e300;
        // Samples that reached the monitor after the key went down, until the next press.
        size_t first = SIZE_MAX, last = SIZE_MAX;
        int starts = 0;
        bool sounding = false;
        size_t quiet = 0;
        for (size_t i = 0; i < rec.samples.size(); ++i) {
            const double t = times[i];
            if (t < windowStart)
                continue;
            if (t >= windowEnd)
                break;
            if (std::abs(rec.samples[i]) > Silent) {
                if (!sounding)
                    ++starts;
                sounding = true;
                quiet = 0;
                if (first == SIZE_MAX)
                    first = i;
                last = i;
            } else if (sounding && ++quiet > size_t(Rate / 1000)) {
                sounding = false; // a millisecond of silence ends a tone
            }
        }
        if (first == SIZE_MAX) {
            std::printf("press %2d: no tone\n", p + 1);
            ++wrongStarts;
            continue;
        }
        const double on = (times[first] - downs[size_t(p)]) * 1000;
        const double off = (times[last] - ups[size_t(p)]) * 1000;
        onLatency.push_back(on);
        offLatency.push_back(off);
        if (starts != 1)
            ++wrongStarts;
        std::printf("press %2d: tone after %6.2f ms, silent %6.2f ms after release, %d start(s)\n",
                    p + 1, on, off, starts);
    }
    if (onLatency.empty())
        return 1;
    std::printf("key down -> first sound: median %.2f ms, p95 %.2f ms, max %.2f ms (%zu presses)\n",
                percentile(onLatency, 0.5), percentile(onLatency, 0.95),
                *std::max_element(onLatency.begin(), onLatency.end()), onLatency.size());
    std::printf("key up -> silence:       median %.2f ms, p95 %.2f ms, max %.2f ms\n",
                percentile(offLatency, 0.5), percentile(offLatency, 0.95),
                *std::max_element(offLatency.begin(), offLatency.end()));
    std::printf("presses without exactly one tone start: %d\n", wrongStarts);
    const bool met =
        percentile(onLatency, 0.5) <= 4.0 && percentile(onLatency, 0.95) <= 8.0 && wrongStarts == 0;
    std::printf("target (median <= 4 ms, p95 <= 8 ms, one start per press): %s\n",
                met ? "met" : "NOT met");
    return met ? 0 : 3;
}
