#include "listen/app/LiveListening.h"

#include "listen/Waterfall.h"

#if KEYWREN_HAVE_LIVE
#include "listen/live/PulseCapture.h"
#endif

#include <algorithm>
#include <cmath>

namespace {

// The status goes out this often.
constexpr double StatusSeconds = 0.25;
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
    : QObject(parent), m_liveDictionary(dictionary), m_sources(std::move(sources))
{
    qRegisterMetaType<ListenStatus>();
}

LiveListening::~LiveListening()
{
    stop();
}

bool LiveListening::start(const QString &source, int pitch, QString &error)
{
    stop();
    std::unique_ptr<SoundSource> made = m_sources ? m_sources(source) : nullptr;
    if (!made) {
        error = QStringLiteral("no live sound in this build");
        return false;
    }
    m_dictionary = m_liveDictionary;
    m_pitch = pitch;
    m_pickedPitch = -1;
    m_listener.reset();
    m_waterfall.reset();
    SoundSource::Handlers handlers;
    handlers.opened = [this](double rate) { opened(rate); };
    handlers.sound = [this](const float *samples, qsizetype count) { hear(samples, count); };
    handlers.notice = [this](const QString &line) { emit notice(line); };
    if (!made->start(handlers, error))
        return false;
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
    flushListener();
    m_listener.reset();
    m_waterfall.reset();
}

void LiveListening::pickPitch(double hz)
{
    m_pickedPitch = std::max(0.0, hz);
}

void LiveListening::opened(double rate)
{
    flushListener();
    m_rate = rate;
    m_waterfall = std::make_unique<Waterfall>(rate, WaterfallColumns);
    newListener();
}

void LiveListening::newListener()
{
    m_listener = std::make_unique<MorseListener>(m_dictionary, UnknownSymbol, m_rate,
                                                 MorseListener::Decisions::Characters,
                                                 MorseListener::Pace::Live);
    if (m_pitch > 0)
        m_listener->setPitch(m_pitch);
}

void LiveListening::flushListener()
{
    if (!m_listener)
        return;
    m_listener->finish();
    const QByteArray text = m_listener->takeText();
    // What comes next (another signal, another listening) is a word of its own.
    if (m_listener->status().characters > 0)
        emit textDecoded(QString::fromUtf8(text) + QLatin1Char(' '));
}

void LiveListening::hear(const float *samples, qsizetype count)
{
    const double picked = m_pickedPitch.exchange(-1);
    if (picked >= 0) {
        // Another signal: what was heard of the last one is decided, then the new one is
        // listened to from here on.
        flushListener();
        m_pitch = picked;
        newListener();
    }
    m_listener->push(samples, count);
    const QByteArray text = m_listener->takeText();
    if (!text.isEmpty())
        emit textDecoded(QString::fromUtf8(text));

    const std::vector<std::vector<float>> &rows = m_waterfall->add(samples, count);
    if (!rows.empty()) {
        QList<float> values;
        values.reserve(qsizetype(rows.size()) * WaterfallColumns);
        for (const std::vector<float> &row : rows)
            values.append(QList<float>(row.begin(), row.end()));
        emit waterfallRows(values, int(rows.size()));
    }

    for (qsizetype i = 0; i < count; ++i)
        m_power += double(samples[i]) * samples[i];
    m_samples += count;
    m_sinceStatus += double(count) / m_rate;
    if (m_sinceStatus >= StatusSeconds) {
        const double meanSquare = m_power / double(std::max<qsizetype>(1, m_samples));
        // A full-scale sine has a mean square of 1/2.
        const double inputDb = meanSquare > 0 ? 10 * std::log10(2 * meanSquare) : -200;
        emit statusChanged(m_listener->status(), inputDb);
        m_sinceStatus = 0;
        m_power = 0;
        m_samples = 0;
    }
}
