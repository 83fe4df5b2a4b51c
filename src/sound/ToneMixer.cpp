#include "sound/ToneMixer.h"

#include "sound/ToneBuilder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double CrossfadeMs = 2.0;
// The loop search looks this far back from the end at most, so a long image loops at once.
constexpr int MaxLoopSearch = 2048;

int sampleCount(const ToneImage &image)
{
    return image ? int(qMax<qsizetype>(0, image->size() - ToneHeaderSize)) : 0;
}
} // namespace

ToneMixer::ToneMixer(int outputRate, double rampMs)
    : m_rate(outputRate > 0 ? outputRate : ToneSampleRate),
      m_rampLength(qMax(1, int(std::lround(rampMs * m_rate / 1000.0))))
{
    m_ramp.resize(size_t(m_rampLength) + 1);
    for (int r = 0; r <= m_rampLength; ++r)
        m_ramp[size_t(r)] = float(0.5 - 0.5 * std::cos(std::numbers::pi * r / m_rampLength));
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

void ToneMixer::post(Command command)
{
    std::lock_guard lock(m_mailboxMutex);
    // A command at the read position rewrites everything from there on, and every command
    // waiting would take effect there or later: it makes them all moot. So the mailbox stays
    // short even while no output takes commands (a sound server that is away).
    if (command.at == Now)
        m_mailbox.clear();
    m_mailbox.push_back(std::move(command));
}

void ToneMixer::play(const ToneImage &image, bool loop, Position at)
{
    post(startCommand(image, loop, at));
}

void ToneMixer::playElement(const ToneImage &image, Position at, Position end)
{
    if (at == Now || end <= at)
        return;
    Command c = startCommand(image, true, at);
    c.length = end - at;
    post(std::move(c));
}

ToneMixer::Command ToneMixer::startCommand(const ToneImage &image, bool loop, Position at)
{
    Command c;
    c.image = image;
    c.loop = loop;
    c.at = at;
    const int count = sampleCount(image);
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
    return c;
}

void ToneMixer::stop(Position at)
{
    Command c;
    c.at = at;
    post(std::move(c));
}

bool ToneMixer::commandsWaiting()
{
    std::lock_guard lock(m_mailboxMutex);
    return !m_mailbox.empty();
}

std::optional<ToneMixer::Position> ToneMixer::takeCommands(Position readPosition)
{
    std::vector<Command> commands;
    {
        std::lock_guard lock(m_mailboxMutex);
        commands.swap(m_mailbox);
    }
    m_readPosition.store(readPosition, std::memory_order_relaxed);
    std::optional<Position> first;
    for (Command &c : commands) {
        const Position at = c.at == Now || c.at < readPosition ? readPosition : c.at;
        if (c.length > 0 && at > c.at)
            m_moved.fetch_add(at - c.at, std::memory_order_relaxed);
        apply(c, at);
        first = first ? std::min(*first, at) : at;
    }
    return first;
}

void ToneMixer::setStop(Voice &v, Position stop) const
{
    if (stop >= v.stop)
        return;
    v.stop = stop;
    // The ramp down takes as long as the ramp up had come: a stop in the middle of a start
    // falls from where the start had risen to.
    v.end = std::min(v.end, stop + std::min<Position>(stop - v.start, m_rampLength));
}

void ToneMixer::apply(Command &command, Position at)
{
    std::erase_if(m_voices, [at](const Voice &v) { return v.start >= at; });
    for (Voice &v : m_voices)
        if (v.end > at)
            setStop(v, at);
    const int count = sampleCount(command.image);
    if (count == 0)
        return;
    Voice v;
    v.image = std::move(command.image);
    v.samples = reinterpret_cast<const unsigned char *>(v.image->constData()) + ToneHeaderSize;
    v.count = count;
    v.loop = command.loop;
    v.points = command.loop ? command.points : LoopPoints{count, 0};
    if (v.points.length <= 0 || v.points.length + v.points.crossfade > count)
        v.points = {count, 0};
    v.start = at;
    // An image played once ends where its last sample has been passed.
    v.end =
        v.loop ? Never : at + (std::int64_t(count) * m_rate + ToneSampleRate - 1) / ToneSampleRate;
    if (command.length > 0)
        setStop(v, at + command.length);
    m_voices.push_back(std::move(v));
}

float ToneMixer::sampleAt(const Voice &v, std::int64_t index) const
{
    auto centred = [&](std::int64_t i) {
        return (float(v.samples[i]) - float(ToneCentre)) / 128.0f;
    };
    if (!v.loop)
        return index < v.count ? centred(index) : 0.0f;
    const std::int64_t length = v.points.length;
    if (index < length)
        return centred(index);
    const std::int64_t k = (index - length) % length;
    if (k < v.points.crossfade) {
        const float a = (float(k) + 0.5f) / float(v.points.crossfade);
        return (1.0f - a) * centred(length + k) + a * centred(k);
    }
    return centred(k);
}

void ToneMixer::renderAt(Position from, float *out, int count)
{
    std::fill(out, out + count, 0.0f);
    const Position to = from + count;
    for (Voice &v : m_voices) {
        const Position first = std::max(from, v.start);
        const Position last = std::min(to, v.end);
        if (first >= last)
            continue;
        if (!v.counted) {
            v.counted = true;
            m_tonesStarted.fetch_add(1, std::memory_order_relaxed);
        }
        // The image's place at the first sample, exactly: t output samples after the start
        // are t × 11025 ÷ rate image samples.
        std::int64_t t = first - v.start;
        const std::int64_t scaled = t * ToneSampleRate;
        std::int64_t index = scaled / m_rate;
        std::int64_t rest = scaled % m_rate;
        const std::int64_t length = v.points.length;
        if (v.loop && index >= 2 * length)
            index = length + (index - length) % length; // every later pass is the same
        const std::int64_t stopRamp =
            v.stop == Never ? 0 : std::min<std::int64_t>(v.stop - v.start, m_rampLength);
        const std::int64_t imageEnd = std::int64_t(v.count) * m_rate;
        const float perRest = 1.0f / float(m_rate);
        for (Position p = first; p < last; ++p, ++t) {
            std::int64_t ramp =
                p < v.stop ? std::min<std::int64_t>(t, m_rampLength) : stopRamp - (p - v.stop);
            if (!v.loop) // the image's own end is a stop too: it fades out over its last ramp
                ramp = std::min(ramp, (imageEnd - index * m_rate - rest) / ToneSampleRate);
            const float gain =
                ramp <= 0 ? 0.0f : m_ramp[size_t(std::min<std::int64_t>(ramp, m_rampLength))];
            const float a = sampleAt(v, index);
            const float b = sampleAt(v, index + 1);
            out[p - from] += gain * (a + (b - a) * float(rest) * perRest);
            rest += ToneSampleRate;
            while (rest >= m_rate) {
                rest -= m_rate;
                ++index;
            }
            if (v.loop && index >= 2 * length)
                index -= length;
        }
    }
}

void ToneMixer::forget(Position before)
{
    std::erase_if(m_voices, [&](const Voice &v) {
        if (v.end > before)
            return false;
        m_forgottenEnd = std::max(m_forgottenEnd, v.end);
        return true;
    });
}

void ToneMixer::restart(Position at)
{
    std::erase_if(m_voices, [](const Voice &v) { return !v.loop || v.stop != Never; });
    for (Voice &v : m_voices)
        v.start = at;
}

void ToneMixer::discard()
{
    {
        std::lock_guard lock(m_mailboxMutex);
        m_mailbox.clear();
    }
    m_voices.clear();
}

ToneMixer::Position ToneMixer::soundEnd() const
{
    Position end = m_forgottenEnd;
    for (const Voice &v : m_voices)
        end = std::max(end, v.end);
    return end;
}

void ToneMixer::render(float *out, int count)
{
    takeCommands(m_cursor);
    renderAt(m_cursor, out, count);
    m_cursor += count;
    forget(m_cursor);
}
