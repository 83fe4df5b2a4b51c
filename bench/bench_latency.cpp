// Side-tone latency at the sound server: presses the input key with XTest and finds, in a
// recording of the PulseAudio sink's monitor (parec), when each press's tone starts and ends.
//
//   bench_latency --monitor SINK.monitor [--presses 200] [--hold 40-300] [--gap 40-300]
//                 [--seed 1] [--label NAME] [--tail-ms 500]
//
// Holds and gaps (ms) are drawn uniformly from their ranges: 40-300 ms is keying at 15-30 WPM;
// a gap also comes before the first press, and the recording goes on --tail-ms after the last.
// Needs DISPLAY (the X server the program runs on, its window focused) and PULSE_SERVER.
//
// Time line: parec hands the recording over in blocks; a block's arrival on CLOCK_MONOTONIC
// bounds its samples' times from above. The recording's own rate is fitted over the whole run
// (the null sink's clock runs several hundred ppm off the monotonic clock, which over a minute
// is tens of milliseconds), and the line is then laid under the earliest arrivals, so each
// sample gets the earliest time the recording allows.
//
// Each press must give exactly one tone start (a millisecond of silence ends a tone) before its
// release; a press with none, with two or more (a dropout inside the tone), or whose tone
// starts only after its release is a fault and is listed. The last line, starting with
// "RESULT", holds every figure for scripts.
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
constexpr double Slack = 0.003;           // seconds a tone's first samples may be dated early
constexpr double SilenceEndsTone = 0.001; // seconds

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

struct TimeLine
{
    double start = 0; // time of sample 0
    double rate = Rate;
    double at(size_t i) const { return start + double(i) / rate; }
};

// Fits the recording's rate over the whole run and lays the line under every arrival (the last
// sample of a block has reached the monitor by the time the block arrives). Delivery delays
// only ever add, so the rate comes from the floor: the earliest arrival (against the nominal
// rate) in each second of the recording, fitted by least squares over the whole run; the line
// with that slope is then lowered until it touches the earliest arrival.
TimeLine fitTimeLine(const std::vector<Block> &blocks)
{
    TimeLine line;
    std::vector<std::pair<double, double>> floor; // (sample, earliest arrival offset) per second
    for (const Block &b : blocks) {
        const double x = double(b.end - 1);
        const double offset = b.arrival - x / Rate;
        const size_t second = size_t(x / Rate);
        if (floor.size() <= second)
            floor.resize(second + 1, {0.0, 1e300});
        if (offset < floor[second].second)
            floor[second] = {x, offset};
    }
    std::erase_if(floor, [](const auto &f) { return f.second == 1e300; });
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
            line.rate = 1 / (1.0 / Rate + sxy / sxx);
    }
    line.start = 1e300;
    for (const Block &b : blocks)
        line.start = std::min(line.start, b.arrival - double(b.end - 1) / line.rate);
    return line;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const double pos = p * double(v.size() - 1);
    const size_t lo = size_t(pos);
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - double(lo));
}

bool parseRange(const char *text, int &low, int &high)
{
    if (std::sscanf(text, "%d-%d", &low, &high) == 2)
        return low > 0 && high >= low;
    if (std::sscanf(text, "%d", &low) == 1) {
        high = low;
        return low > 0;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    std::string monitor;
    std::string label = "run";
    int presses = 200;
    int holdMin = 40, holdMax = 300, gapMin = 40, gapMax = 300;
    unsigned seed = 1;
    int tailMs = 500;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        bool ok = true;
        if (a == "--monitor")
            monitor = argv[i + 1];
        else if (a == "--presses")
            presses = std::atoi(argv[i + 1]);
        else if (a == "--hold")
            ok = parseRange(argv[i + 1], holdMin, holdMax);
        else if (a == "--gap")
            ok = parseRange(argv[i + 1], gapMin, gapMax);
        else if (a == "--seed")
            seed = unsigned(std::atoi(argv[i + 1]));
        else if (a == "--label")
            label = argv[i + 1];
        else if (a == "--tail-ms")
            tailMs = std::atoi(argv[i + 1]);
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "bad argument: %s %s\n", argv[i], argv[i + 1]);
            return 2;
        }
    }
    if (monitor.empty() || presses < 1) {
        std::fprintf(stderr, "usage: bench_latency --monitor SINK.monitor [--presses N] "
                             "[--hold MIN-MAX] [--gap MIN-MAX] [--seed N] [--label NAME]\n");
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
                                "--latency-msec=1 --process-time-msec=1 2>/dev/null";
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
        size_t pending = 0; // bytes of a sample split across reads
        std::vector<char> bytes(buf.size() * sizeof(float));
        while (!stop.load()) {
            const ssize_t n = read(fd, bytes.data() + pending, bytes.size() - pending);
            const double now = seconds(Clock::now());
            if (n <= 0)
                break;
            const size_t total = pending + size_t(n);
            const size_t count = total / sizeof(float);
            std::memcpy(buf.data(), bytes.data(), count * sizeof(float));
            pending = total - count * sizeof(float);
            std::memmove(bytes.data(), bytes.data() + count * sizeof(float), pending);
            std::lock_guard lock(rec.mutex);
            rec.samples.insert(rec.samples.end(), buf.begin(), buf.begin() + long(count));
            rec.blocks.push_back({now, rec.samples.size()});
        }
    });

    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    std::mt19937 random(seed);
    auto draw = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::vector<double> downs, ups;
    for (int p = 0; p < presses; ++p) {
        std::this_thread::sleep_for(std::chrono::milliseconds(draw(gapMin, gapMax)));
        downs.push_back(seconds(Clock::now()));
        fakeKey(display, keycode, True, 0);
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(draw(holdMin, holdMax)));
        ups.push_back(seconds(Clock::now()));
        fakeKey(display, keycode, False, 0);
        XFlush(display);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(tailMs));
    stop = true;
    pclose(pipe); // ends parec, and with it the reader's read()
    reader.join();
    XCloseDisplay(display);

    std::lock_guard lock(rec.mutex);
    const TimeLine line = fitTimeLine(rec.blocks);
    const double ppm = (line.rate / Rate - 1) * 1e6;
    std::vector<double> onLatency, offLatency;
    std::vector<std::string> faults;
    size_t i = 0;
    for (int p = 0; p < presses; ++p) {
        // The samples from this key-down to the next one.
        const double windowStart = downs[size_t(p)] - Slack;
        const double windowEnd = p + 1 < presses ? downs[size_t(p) + 1] - Slack : 1e300;
        while (i < rec.samples.size() && line.at(i) < windowStart)
            ++i;
        size_t first = SIZE_MAX, last = SIZE_MAX;
        int starts = 0;
        double lastSound = -1e300;
        for (; i < rec.samples.size() && line.at(i) < windowEnd; ++i) {
            if (std::abs(rec.samples[i]) <= Silent)
                continue;
            if (line.at(i) - lastSound > SilenceEndsTone)
                ++starts;
            lastSound = line.at(i);
            if (first == SIZE_MAX)
                first = i;
            last = i;
        }
        char text[160];
        if (first == SIZE_MAX) {
            std::snprintf(text, sizeof text, "press %d: no tone", p + 1);
            faults.push_back(text);
            continue;
        }
        const double on = (line.at(first) - downs[size_t(p)]) * 1000;
        const double off = (line.at(last) - ups[size_t(p)]) * 1000;
        const double held = (ups[size_t(p)] - downs[size_t(p)]) * 1000;
        onLatency.push_back(on);
        offLatency.push_back(off);
        if (starts != 1 || on >= held) {
            std::snprintf(text, sizeof text,
                          "press %d: %d tone start(s), sound %.2f ms after key-down, silent "
                          "%.2f ms after key-up (held %.0f ms)",
                          p + 1, starts, on, off, held);
            faults.push_back(text);
        }
    }
    for (const std::string &f : faults)
        std::printf("  fault: %s\n", f.c_str());
    const double downMedian = percentile(onLatency, 0.5), downP95 = percentile(onLatency, 0.95);
    const double upMedian = percentile(offLatency, 0.5), upP95 = percentile(offLatency, 0.95);
    const double downMax =
        onLatency.empty() ? NAN : *std::max_element(onLatency.begin(), onLatency.end());
    const double upMax =
        offLatency.empty() ? NAN : *std::max_element(offLatency.begin(), offLatency.end());
    std::printf("monitor clock: %.1f samples/s (%+.0f ppm against CLOCK_MONOTONIC, %zu blocks)\n",
                line.rate, ppm, rec.blocks.size());
    std::printf("key down -> first sound: median %.2f ms, p95 %.2f ms, max %.2f ms\n", downMedian,
                downP95, downMax);
    std::printf("key up -> silence:       median %.2f ms, p95 %.2f ms, max %.2f ms\n", upMedian,
                upP95, upMax);
    std::printf("bad presses (not exactly one tone start within the press): %zu of %d\n",
                faults.size(), presses);
    std::printf("RESULT %s presses=%d bad=%zu down_median=%.2f down_p95=%.2f down_max=%.2f "
                "up_median=%.2f up_p95=%.2f up_max=%.2f clock_ppm=%.0f\n",
                label.c_str(), presses, faults.size(), downMedian, downP95, downMax, upMedian,
                upP95, upMax, ppm);
    return 0;
}
