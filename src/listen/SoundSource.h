#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// Sound that arrives as it is made: a sound card's input, the monitor of an output. The source
// delivers 32-bit float mono samples at the rate it opened with, on a thread of its own; it
// may vanish and come back by itself (a device unplugged, a sound server restarted), and says
// so in a notice.
class SoundSource
{
public:
    struct Handlers
    {
        // The source (re)opened at `rate` samples per second; sound follows at that rate.
        std::function<void(double rate)> opened;
        std::function<void(const float *samples, qsizetype count)> sound;
        // One line for the user: the source is gone, or back.
        std::function<void(const QString &line)> notice;
    };

    virtual ~SoundSource() = default;
    // Starts delivering to `handlers` (called on the source's thread, one at a time). False,
    // with the reason in `error`, when the source cannot be reached at all.
    virtual bool start(const Handlers &handlers, QString &error) = 0;
    // Stops: no handler is called once it returns. Any thread but the source's.
    virtual void stop() = 0;
};
