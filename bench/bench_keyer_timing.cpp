// Element timing of the iambic keyer at the sound server: holds the paddles with XTest (the
// left Ctrl as the dot paddle, the right Ctrl as the dash paddle: the program must run with
// those keys and a keyer mode) and measures, in a recording of the PulseAudio sink's monitor,
// the length of every tone and of every space between tones of one run of elements, against
// one unit (dot, element space) or three (dash) at the given speed.
//
//   bench_keyer_timing --monitor SINK.monitor --wpm W [--repeats 3] [--hold-ms 2000]
//                      [--label NAME]
//
// Each repeat holds the dot paddle (dots), the dash paddle (dashes) and both (a squeeze:
// alternating elements) for --hold-ms each, with a second of silence between. Lengths are on
// the recording's own clock fitted against CLOCK_MONOTONIC (see MonitorRecording.h), so the
// sink's rate error does not count. A tone starts and ends where its level crosses half the
// loudest sample (the middle of the click-free ramps); a millisecond below that ends a tone.
// A tone or a space within a run of elements more than FaultMs off its nominal length (a split,
// shortened or stretched element) is a fault and is listed. The
// last line, starting with "RESULT", holds every figure for scripts.
#include "MonitorRecording.h"
#include "morse/TimingModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Errors
{
    std::vector<double> ms; // measured minus nominal
    double median() const { return Percentile(absolute(), 0.5); }
    double p95() const { return Percentile(absolute(), 0.95); }
    std::vector<double> absolute() const
    {
        std::vector<double> a;
        for (double e : ms)
            a.push_back(std::abs(e));
        return a;
    }
};

// Elements are placed on the sink's time line to the sample: anything this far off was cut,
// split or moved.
constexpr double FaultMs = 3.0;

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

int main(int argc, char **argv)
{
    std::string monitor, label = "run";
    int wpm = 0, repeats = 3, holdMs = 2000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--monitor")
            monitor = argv[i + 1];
        else if (a == "--wpm")
            wpm = std::atoi(argv[i + 1]);
        else if (a == "--repeats")
            repeats = std::atoi(argv[i + 1]);
        else if (a == "--hold-ms")
            holdMs = std::atoi(argv[i + 1]);
        else if (a == "--label")
            label = argv[i + 1];
        else {
            std::fprintf(stderr, "bad argument: %s\n", argv[i]);
            return 2;
        }
    }
    if (monitor.empty() || wpm < 5 || wpm > 60 || repeats < 1 || holdMs < 100) {
        std::fprintf(stderr, "usage: bench_keyer_timing --monitor SINK.monitor --wpm 5-60 "
                             "[--repeats N] [--hold-ms MS] [--label NAME]\n");
        return 2;
    }
    XTestKeys keys;
    const unsigned dot = keys.keycode("Control_L"), dash = keys.keycode("Control_R");
    if (!keys.ok() || !dot || !dash) {
        std::fprintf(stderr, "no X display with XTest and both Ctrl keys\n");
        return 1;
    }
    MonitorRecorder rec;
    if (!rec.start(monitor)) {
        std::perror("parec");
        return 1;
    }
    sleepMs(1000);
    for (int r = 0; r < repeats; ++r) {
        for (const std::vector<unsigned> &held :
             {std::vector<unsigned>{dot}, {dash}, {dot, dash}}) {
            for (unsigned key : held) {
                keys.key(key, true);
                sleepMs(10);
            }
            sleepMs(holdMs);
            for (unsigned key : held)
                keys.key(key, false);
            sleepMs(1000);
        }
    }
    rec.stop();

    const std::vector<float> &samples = rec.samples();
    const TimeLine line = rec.timeLine();
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::abs(s));
    // Tones as [first, last] samples above half the peak.
    std::vector<std::pair<size_t, size_t>> tones;
    const size_t holdOff = MonitorRate / 1000;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (peak == 0 || std::abs(samples[i]) <= peak / 2)
            continue;
        if (tones.empty() || i - tones.back().second > holdOff)
            tones.push_back({i, i});
        tones.back().second = i;
    }
    // The unit the keyer keys: whole nanoseconds.
    const double unitMs = double(UnitNs(wpm)) / 1e6;
    const double dashMs = StandardRhythm.dash * unitMs;
    const auto ms = [&](size_t samplesCount) { return double(samplesCount) / line.rate * 1000; };
    Errors dots, dashes, spaces;
    std::vector<std::string> faults;
    for (size_t k = 0; k < tones.size(); ++k) {
        const double length = ms(tones[k].second - tones[k].first);
        char text[120];
        const bool dot = std::abs(length - unitMs) <= unitMs / 4;
        const bool dash = std::abs(length - dashMs) <= dashMs / 4;
        const double error = length - (dash ? dashMs : unitMs);
        if (dot)
            dots.ms.push_back(error);
        else if (dash)
            dashes.ms.push_back(error);
        if ((!dot && !dash) || std::abs(error) > FaultMs) {
            std::snprintf(text, sizeof text, "tone %zu lasts %.2f ms", k + 1, length);
            faults.push_back(text);
        }
        if (k > 0) {
            const double space = ms(tones[k].first - tones[k - 1].second);
            if (space < 1.5 * unitMs) { // inside one run of elements
                spaces.ms.push_back(space - unitMs);
                if (std::abs(space - unitMs) > FaultMs) {
                    std::snprintf(text, sizeof text, "space before tone %zu lasts %.2f ms", k + 1,
                                  space);
                    faults.push_back(text);
                }
            }
        }
    }
    Errors all;
    for (const Errors *e : {&dots, &dashes, &spaces})
        all.ms.insert(all.ms.end(), e->ms.begin(), e->ms.end());
    for (const std::string &f : faults)
        std::printf("  fault: %s\n", f.c_str());
    std::printf("monitor clock: %.1f samples/s (%+.0f ppm against CLOCK_MONOTONIC)\n", line.rate,
                line.ppm());
    std::printf("%d WPM (unit %.2f ms): %zu dots, %zu dashes, %zu spaces; |error| median / p95:\n",
                wpm, unitMs, dots.ms.size(), dashes.ms.size(), spaces.ms.size());
    std::printf("  dots %.2f / %.2f ms, dashes %.2f / %.2f ms, spaces %.2f / %.2f ms, all "
                "%.2f / %.2f ms\n",
                dots.median(), dots.p95(), dashes.median(), dashes.p95(), spaces.median(),
                spaces.p95(), all.median(), all.p95());
    std::printf("RESULT %s wpm=%d elements=%zu faults=%zu median=%.2f p95=%.2f max=%.2f "
                "clock_ppm=%.0f\n",
                label.c_str(), wpm, dots.ms.size() + dashes.ms.size(), faults.size(), all.median(),
                all.p95(), Percentile(all.absolute(), 1.0), line.ppm());
    return faults.empty() && !dots.ms.empty() && !dashes.ms.empty() ? 0 : 1;
}
