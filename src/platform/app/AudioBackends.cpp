/*
 * Chooses the sound player at start-up and reports the choice on standard error. The back ends
 * stand in a constant list sorted by priority, each with a test of whether it applies and a
 * function that opens it. OpenAudioOutput() puts the one named in KEYWREN_AUDIO first, then tries
 * them in turn until one opens or a last resort is reached. The result says whether the player is
 * silent.
 */
#include "platform/app/AudioBackends.h"

#include "platform/app/PulseAudioOutput.h"
#include "platform/app/SdlAudioOutput.h"

#include <algorithm>
#include <cstdio>

namespace {

std::unique_ptr<AudioOutput> openPulse()
{
    // While the server is away the side tone plays through SDL if it finds a device.
    auto pulse = std::make_unique<PulseAudioOutput>([] {
        SdlAudioOutput::Options fallback;
        fallback.openAtOnce = false;
        fallback.quiet = true;
        return std::make_unique<SdlAudioOutput>(fallback);
    });
    if (pulse->isOpen())
        std::fprintf(stderr, "Keywren: sound through PulseAudio (%d Hz, %d samples queued).\n",
                     pulse->rate(), pulse->bufferSamples());
    else
        std::fprintf(stderr, "Keywren: no PulseAudio server (%s); trying SDL audio.\n",
                     pulse->failure().c_str());
    // Returned even when no server was found: OpenAudioOutput() asks isOpen() and moves on to the
    // next back end.
    return pulse;
}

std::unique_ptr<AudioOutput> openSdl()
{
    auto sdl = std::make_unique<SdlAudioOutput>();
    if (sdl->isOpen())
        std::fprintf(stderr, "Keywren: sound through SDL audio (%d Hz, %d-sample period).\n",
                     sdl->rate(), sdl->periodSamples());
    return sdl;
}

// PulseAudio unless SDL is asked for a driver that is not PulseAudio's (as in the tests).
bool pulseApplies()
{
    // An unset variable and an empty one both read as empty, so PulseAudio applies by default.
    const QByteArray sdlDriver = qgetenv("SDL_AUDIODRIVER");
    return sdlDriver.isEmpty() || sdlDriver == "pulseaudio" || sdlDriver == "pulse";
}

} // namespace

const QList<AudioBackend> &AudioBackends()
{
    static const QList<AudioBackend> backends = [] {
        QList<AudioBackend> list;
#if KEYWREN_HAVE_PULSE
        list.append({QStringLiteral("pulse"), 20, false, &pulseApplies, &openPulse});
#endif
        list.append({QStringLiteral("sdl"), 10, true, [] { return true; }, &openSdl});
        // Highest priority first, so pulse (20) is tried before sdl (10) whatever the order of the
        // appends.
        std::stable_sort(
            list.begin(), list.end(),
            [](const AudioBackend &a, const AudioBackend &b) { return a.priority > b.priority; });
        return list;
    }();
    return backends;
}

OpenedAudio OpenAudioOutput()
{
    const QString forced = QString::fromLocal8Bit(qgetenv("KEYWREN_AUDIO"));
    QList<const AudioBackend *> order;
    // The back end asked for by name skips its applies() test. A name that matches none adds
    // nothing here, and the usual order holds.
    for (const AudioBackend &backend : AudioBackends())
        if (backend.name == forced)
            order.append(&backend);
    for (const AudioBackend &backend : AudioBackends())
        if (backend.name != forced && backend.applies())
            order.append(&backend);
    // A player that did not open is dropped for the next one, unless its back end is the last
    // resort: that one is kept and marked silent. With "pulse" forced and no server, sdl is still
    // tried.
    for (const AudioBackend *backend : std::as_const(order)) {
        std::unique_ptr<AudioOutput> output = backend->open();
        const bool silent = !output->isOpen();
        if (!silent || backend->lastResort)
            return {std::move(output), silent};
    }
    return {std::make_unique<SilentAudioOutput>(), true};
}
