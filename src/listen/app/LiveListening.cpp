/*
 * Runs a sound source and its decoder as a pair: start() creates both, the source then calls the
 * handlers to open the decoder and feed it, and stop() ends the source before it closes the
 * decoder. Text is sent as soon as it is decided, while waterfall rows and signal power gather
 * until a tenth of a second is full. The decoder and the sums have no lock, so they may be touched
 * from the GUI thread only while no source runs; a picked pitch crosses over through an atomic.
 */
#include "listen/app/LiveListening.h"

#include "listen/LiveDecoder.h"

#if KEYWREN_HAVE_LIVE
#include "platform/pulse/PulseCapture.h"
#endif

#include <algorithm>
#include <cmath>

namespace {

// What was heard goes to the window this often: the waterfall scrolls smoothly enough, and
// each time costs the window a redraw.
constexpr double FrameSeconds = 0.1;
// The unknown symbol of live text: the program's default.
const QByteArray UnknownSymbol = "*";

} // namespace

LiveListening::SourceFactory LiveListening::DefaultSources()
{
    return [](const QString &name) -> std::unique_ptr<SoundSource> {
#if KEYWREN_HAVE_LIVE
        return std::make_unique<PulseCapture>(name);
#else
        Q_UNUSED(name);
        return nullptr;
#endif
    };
}

LiveListening::LiveListening(const TMorseCodesArray &dictionary, SourceFactory sources,
                             QObject *parent)
    : QObject(parent), m_programDictionary(dictionary), m_sources(std::move(sources))
{
    // Queued signals store copies of their arguments, which needs ListenStatus to be known to Qt's
    // meta-type system.
    qRegisterMetaType<ListenStatus>();
}

LiveListening::~LiveListening()
{
    // The handlers given to the source hold this object, so the source must end before the members
    // go.
    stop();
}

bool LiveListening::start(const QString &source, int pitch, QString &error)
{
    // An earlier run has to end first: its thread reads the dictionary copy and the decoder that
    // are replaced below.
    stop();
    std::unique_ptr<SoundSource> made = m_sources ? m_sources(source) : nullptr;
    if (!made) {
        error = QStringLiteral("no live sound in this build");
        return false;
    }
    m_dictionary = m_programDictionary;
    m_decoder = std::make_unique<LiveDecoder>(
        m_dictionary, UnknownSymbol, MorseListener::Decisions::Characters, WaterfallColumns);
    m_decoder->pickPitch(pitch);
    // Drops a pick left waiting from an earlier run, which would override the pitch given here.
    m_pickedPitch = -1;
    m_rows.clear();
    m_sinceFrame = 0;
    m_power = 0;
    m_samples = 0;
    SoundSource::Handlers handlers;
    handlers.opened = [this](double rate) {
        // hear() divides by this rate, so the source has to report it before the first sound.
        m_rate = rate;
        say(m_decoder->open(rate));
    };
    handlers.sound = [this](const float *samples, qsizetype count) { hear(samples, count); };
    handlers.notice = [this](const QString &line) { emit notice(line); };
    if (!made->start(handlers, error)) {
        m_decoder.reset();
        return false;
    }
    // Set only on success, so running() stays false after a failed start.
    m_source = std::move(made);
    return true;
}

void LiveListening::stop()
{
    if (!m_source)
        return;
    m_source->stop();
    m_source.reset();
    // The source's thread has ended: what it heard is decided here.
    say(m_decoder->close());
    m_decoder.reset();
}

void LiveListening::pickPitch(double hz)
{
    // Negative values are raised to 0, because -1 is kept for "none waiting".
    m_pickedPitch = std::max(0.0, hz);
}

void LiveListening::say(const QByteArray &text)
{
    if (!text.isEmpty())
        emit textDecoded(QString::fromUtf8(text));
}

void LiveListening::hear(const float *samples, qsizetype count)
{
    // Reads and clears in one step, so a pick made meanwhile waits for the next block instead of
    // being lost. Of several picks between two blocks the last one counts.
    const double picked = m_pickedPitch.exchange(-1);
    if (picked >= 0)
        say(m_decoder->pickPitch(picked));
    say(m_decoder->hear(samples, count));

    for (const std::vector<float> &row : m_decoder->waterfallRows())
        m_rows.append(QList<float>(row.begin(), row.end()));
    for (qsizetype i = 0; i < count; ++i)
        m_power += double(samples[i]) * samples[i];
    m_samples += count;
    m_sinceFrame += double(count) / m_rate;
    // Checked once a block, so a frame ends on a block's edge: at 48000 Hz with blocks of 1024
    // samples it goes out after the fifth, at about 0.107 s.
    if (m_sinceFrame >= FrameSeconds) {
        // A mean square of 0.005 gives -20 dB. Pure silence has no logarithm and is reported as
        // -200.
        const double meanSquare = m_power / double(std::max<qsizetype>(1, m_samples));
        // A full-scale sine has a mean square of 1/2.
        const double inputDb = meanSquare > 0 ? 10 * std::log10(2 * meanSquare) : -200;
        emit heard(m_rows, int(m_rows.size() / WaterfallColumns), m_decoder->status(), inputDb);
        m_rows.clear();
        m_sinceFrame = 0;
        m_power = 0;
        m_samples = 0;
    }
}
