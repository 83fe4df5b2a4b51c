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
// Time line: see MonitorRecording.h.
//
// Each press must give exactly one tone start (a millisecond of silence ends a tone) before its
// release; a press with none, with two or more (a dropout inside the tone), or whose tone
// starts only after its release is a fault and is listed. The last line, starting with
// "RESULT", holds every figure for scripts.
#include "MonitorRecording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr float Silent = 1.0f / 32768.0f; // below one step of 16-bit sound
constexpr double Slack = 0.003;           // seconds a tone's first samples may be dated early
constexpr double SilenceEndsTone = 0.001; // seconds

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

    XTestKeys keys;
    if (!keys.ok()) {
        std::fprintf(stderr, "no X display with XTest\n");
        return 1;
    }
    const unsigned keycode = keys.keycode("Return");
    MonitorRecorder rec;
    if (!rec.start(monitor)) {
        std::perror("parec");
        return 1;
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    std::mt19937 random(seed);
    auto draw = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::vector<double> downs, ups;
    for (int p = 0; p < presses; ++p) {
        std::this_thread::sleep_for(std::chrono::milliseconds(draw(gapMin, gapMax)));
        downs.push_back(BenchNow());
        keys.key(keycode, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(draw(holdMin, holdMax)));
        ups.push_back(BenchNow());
        keys.key(keycode, false);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(tailMs));
    rec.stop();
    const std::vector<float> &samples = rec.samples();
    const TimeLine line = rec.timeLine();
    const double ppm = line.ppm();
    std::vector<double> onLatency, offLatency;
    std::vector<std::string> faults;
    size_t i = 0;
    for (int p = 0; p < presses; ++p) {
        // The samples from this key-down to the next one.
        const double windowStart = downs[size_t(p)] - Slack;
        const double windowEnd = p + 1 < presses ? downs[size_t(p) + 1] - Slack : 1e300;
        while (i < samples.size() && line.at(i) < windowStart)
            ++i;
        size_t first = SIZE_MAX, last = SIZE_MAX;
        int starts = 0;
        double lastSound = -1e300;
        for (; i < samples.size() && line.at(i) < windowEnd; ++i) {
            if (std::abs(samples[i]) <= Silent)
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
    const double downMedian = Percentile(onLatency, 0.5), downP95 = Percentile(onLatency, 0.95);
    const double upMedian = Percentile(offLatency, 0.5), upP95 = Percentile(offLatency, 0.95);
    const double downMax =
        onLatency.empty() ? NAN : *std::max_element(onLatency.begin(), onLatency.end());
    const double upMax =
        offLatency.empty() ? NAN : *std::max_element(offLatency.begin(), offLatency.end());
    std::printf("monitor clock: %.1f samples/s (%+.0f ppm against CLOCK_MONOTONIC, %zu blocks)\n",
                line.rate, ppm, rec.blocks());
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
