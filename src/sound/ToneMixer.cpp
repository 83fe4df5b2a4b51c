#include "sound/ToneMixer.h"

#include "sound/ToneBuilder.h"

#include <cmath>
#include <numbers>

namespace {
constexpr int FixedShift = 32;
constexpr double CrossfadeMs = 2.0;
// The loop search looks this far back from the end at most, so a long image loops at once.
constexpr int MaxLoopSearch = 2048;
} // namespace

ToneMixer::ToneMixer(int outputRate, double rampMs)
    : m_rate(outputRate > 0 ? outputRate : ToneSampleRate),
      m_rampLength(qMax(1, int(std::lround(rampMs * m_rate / 1000.0)))),
      m_step((std::uint64_t(ToneSampleRate) << FixedShift) / std::uint64_t(m_rate))
{
}

ToneMixer::LoopPoints ToneMixer::findLoopPoints(const unsigned char *samples, int count)
{
    const int crossfade = qMin(int(std::lround(CrossfadeMs * ToneSampleRate / 1000.0)), count / 4);
    if (crossfade < 2)
        return {count, 0};
    // The loop length whose following samples match the image's first ones best: there the
    // waveform repeats, and the crossfade has almost nothing to smooth.
    const int last = count - crossfade;
    const int first = qMax(qMax(crossfade, count / 2), last - MaxLoopSearch);
    int best = last;
    qint64 bestError = std::numeric_limits<qint64>::max();
    for (int length = last; length >= first; --length) {
        qint64 error = 0;
        for (int k = 0; k < crossfade && error < bestError; ++k) {
            const int d = int(samples[length + k]) - int(samples[k]);
            error += qint64(d) * d;
        }
        if (error < bestError) {
            bestError = error;
            best = length;
            if (error == 0)
                break;
        }
    }
    return {best, crossfade};
}

void ToneMixer::play(const ToneImage &image, bool loop)
{
    Command c;
    c.kind = Command::Play;
    c.image = image;
    c.loop = loop;
    const int count = image ? int(qMax<qsizetype>(0, image->size() - ToneHeaderSize)) : 0;
    if (loop && count > 0) {
        std::lock_guard lock(m_cacheMutex);
        if (m_cachedImage.lock() != image) {
            m_cachedPoints = findLoopPoints(
                reinterpret_cast<const unsigned char *>(image->constData()) + ToneHeaderSize,
                count);
            m_cachedImage = image;
        }
        c.points = m_cachedPoints;
    }
    std::lock_guard lock(m_mailboxMutex);
    m_mailbox = std::move(c);
}

void ToneMixer::stop()
{
    Command c;
    c.kind = Command::Stop;
    std::lock_guard lock(m_mailboxMutex);
    m_mailbox = std::move(c);
}

float ToneMixer::gainAt(int ramp) const
{
    if (ramp >= m_rampLength)
        return 1.0f;
    if (ramp <= 0)
        return 0.0f;
    return float(0.5 - 0.5 * std::cos(std::numbers::pi * ramp / m_rampLength));
}

void ToneMixer::applyCommand(Command &command)
{
    if (m_active >= 0) {
        m_voices[m_active].direction = -1;
        m_active = -1;
    }
    if (command.kind != Command::Play || !command.image)
        return;
    const int count = int(qMax<qsizetype>(0, command.image->size() - ToneHeaderSize));
    if (count == 0)
        return;
    // A free voice, or the quietest one fading out when all are busy.
    int slot = 0;
    for (int i = 0; i < int(m_voices.size()); ++i) {
        if (!m_voices[i].image) {
            slot = i;
            break;
        }
        if (m_voices[i].ramp < m_voices[slot].ramp)
            slot = i;
    }
    Voice &v = m_voices[slot];
    v.image = std::move(command.image);
    v.samples = reinterpret_cast<const unsigned char *>(v.image->constData()) + ToneHeaderSize;
    v.count = count;
    v.loop = command.loop;
    v.points = command.loop ? command.points : LoopPoints{count, 0};
    if (v.points.length <= 0 || v.points.length + v.points.crossfade > count)
        v.points = {count, 0};
    v.position = 0;
    v.ramp = 0;
    v.direction = 1;
    m_active = slot;
    m_tonesStarted.fetch_add(1, std::memory_order_relaxed);
}

float ToneMixer::sampleAt(const Voice &v, std::int64_t index) const
{
    auto centred = [&](int i) { return (float(v.samples[i]) - float(ToneCentre)) / 128.0f; };
    if (!v.loop)
        return index < v.count ? centred(int(index)) : 0.0f;
    const std::int64_t length = v.points.length;
    if (index < length)
        return centred(int(index));
    const int k = int((index - length) % length);
    if (k < v.points.crossfade) {
        const float a = (float(k) + 0.5f) / float(v.points.crossfade);
        return (1.0f - a) * centred(int(length) + k) + a * centred(k);
    }
    return centred(k);
}

void ToneMixer::render(float *out, int count)
{
    Command command;
    {
        std::lock_guard lock(m_mailboxMutex);
        if (m_mailbox.kind != Command::None)
            std::swap(command, m_mailbox);
    }
    if (command.kind != Command::None)
        applyCommand(command);

    std::fill(out, out + count, 0.0f);
    bool any = false;
    for (int slot = 0; slot < int(m_voices.size()); ++slot) {
        Voice &v = m_voices[slot];
        if (!v.image)
            continue;
        any = true;
        bool finished = false;
        for (int i = 0; i < count; ++i) {
            const std::int64_t index = std::int64_t(v.position >> FixedShift);
            if (!v.loop && index >= v.count) {
                finished = true;
                break;
            }
            const float frac =
                float(v.position & ((std::uint64_t(1) << FixedShift) - 1)) / 4294967296.0f;
            const float a = sampleAt(v, index);
            const float b = sampleAt(v, index + 1);
            float gain = gainAt(v.ramp);
            if (!v.loop) {
                // The image's own end is a stop too: fade out over its last ramp.
                const std::int64_t left =
                    ((std::int64_t(v.count) << FixedShift) - std::int64_t(v.position)) /
                    std::int64_t(m_step);
                gain = std::min(gain, gainAt(int(std::min<std::int64_t>(left, m_rampLength))));
            }
            out[i] += gain * (a + (b - a) * frac);
            v.position += m_step;
            if (v.direction > 0) {
                if (v.ramp < m_rampLength)
                    ++v.ramp;
            } else if (--v.ramp <= 0) {
                finished = true;
                break;
            }
        }
        if (finished) {
            v.image.reset(); // may free an image a rebuild has already replaced
            v.samples = nullptr;
            if (m_active == slot)
                m_active = -1;
        }
    }
    m_silent.store(!any, std::memory_order_relaxed);
}
