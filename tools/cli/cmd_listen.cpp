// keywren-cli listen: the text of the Morse heard on a sound server's source, live, until
// interrupted.
#include "CliCommand.h"
#include "ListenReport.h"

#include "listen/LiveDecoder.h"
#include "listen/MorseListener.h"
#include "settings/ParamIds.h"
#include "settings/ParamTable.h"

#if KEYWREN_HAVE_LIVE
#include "platform/pulse/PulseCapture.h"

#include <csignal>
#include <memory>
#include <pthread.h>
#endif

#include <cstdio>

namespace {

#if KEYWREN_HAVE_LIVE

// The decoding and what it has said, fed on the capture's thread; the summary is read once the
// capture has stopped.
class LiveDecoding
{
public:
    // The symbol for unknown codes comes from the default parameters, as this command has no
    // option to change it.
    LiveDecoding(const TMorseCodesArray &dictionary, MorseListener::Decisions decisions,
                 bool verbose)
        : m_decoder(dictionary, ParamTable::DefaultValue(prmUnknownSymbol).toUtf8(), decisions),
          m_verbose(verbose), m_out(false)
    {
    }

    // The opened and sound handlers hold a pointer to this object, so it must stay where it is and
    // outlive the capture that calls them.
    SoundSource::Handlers handlers()
    {
        SoundSource::Handlers h;
        // A source that comes back at another rate is a new sound.
        h.opened = [this](double rate) {
            // Whatever text open() returns is written before the new sound's text, which keeps the
            // output in the order heard.
            m_out.write(m_decoder.open(rate));
            m_nextReport = 1;
        };
        h.sound = [this](const float *samples, qsizetype count) { hear(samples, count); };
        h.notice = [](const QString &line) {
            std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        };
        return h;
    }

    // Ends the sound: what is left is decided and written, then the summary.
    void finish()
    {
        // The order matters: the decoder's last text goes out first, then the output is closed
        // off, and only then is the summary printed. Call this after the capture has stopped, as
        // nothing here locks the decoder.
        m_out.write(m_decoder.finish());
        m_out.finish();
        PrintListenSummary(m_decoder.status(), m_decoder.averageWpm());
    }

private:
    void hear(const float *samples, qsizetype count)
    {
        m_out.write(m_decoder.hear(samples, count));
        const ListenStatus status = m_decoder.status();
        // The next mark counts from the time just reported, not from the old mark. If sound comes
        // in blocks of 0.4 s, the line at 1.2 sets the mark to 2.2, so 1.6 and 2.0 stay quiet and
        // 2.4 reports. A long block gives one line, not several to catch up.
        if (m_verbose && status.seconds >= m_nextReport) {
            PrintListenStatus(status);
            m_nextReport = status.seconds + 1;
        }
    }

    // Used without a lock: the capture's thread has it while listening, and the main thread takes
    // over only after capture.stop().
    LiveDecoder m_decoder;
    bool m_verbose;
    DecodedTextOut m_out;
    double m_nextReport = 1;
};

int runListen(const QStringList &args)
{
    CliDictionaryInput in;
    if (const int status =
            CliReadDictionary(args, {QStringLiteral("--verbose"), QStringLiteral("--elements")},
                              {QStringLiteral("--source")}, in))
        return status;
    // CliReadDictionary accepts one plain argument as an input file for the commands that read
    // one; here it is refused.
    if (!in.inputPath.isEmpty())
        return CliFail(QStringLiteral("listen reads the sound server, not \"%1\": use decode for "
                                      "a file")
                           .arg(in.inputPath));
    const auto decisions = in.options.contains(QStringLiteral("--elements"))
                               ? MorseListener::Decisions::Elements
                               : MorseListener::Decisions::Characters;

    // Ctrl+C and SIGTERM end the listening: they are taken by this thread alone (sigwait), the
    // capture's thread inherits them blocked.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    // Must come before capture.start(), since a thread takes its signal mask when it is created.
    // An unblocked signal would end the process before the summary. One that arrives before
    // sigwait stays pending and is not lost.
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    // Declared before the capture so that it is destroyed after it, as the capture holds handlers
    // that point into it.
    LiveDecoding decoding(in.dictionary, decisions,
                          in.options.contains(QStringLiteral("--verbose")));
    PulseCapture capture(in.options.value(QStringLiteral("--source")));
    QString error;
    if (!capture.start(decoding.handlers(), error))
        return CliFail(error);
    std::fprintf(stderr, "listening; Ctrl+C ends\n");
    int received = 0;
    // Sleeps here while the capture's thread does the work. Which of the two signals came makes no
    // difference, so received is not looked at.
    sigwait(&ending, &received);
    // Stopping first ends the calls into decoding, so finish() can use the decoder from this
    // thread.
    capture.stop();
    decoding.finish();
    return 0;
}

#else

// Has the same signature as the live version, so the command is still registered and its help
// still shown in a build without sound capture.
int runListen(const QStringList &)
{
    return CliFail(QStringLiteral("this build cannot listen live: it was made without "
                                  "PulseAudio"));
}

#endif

} // namespace

static CliCommand
    cmd("listen",
        {"--dictionary FILE [--source NAME] [--verbose] [--elements]",
         "decode the Morse heard on the sound card, live",
         "Listens to the sound server's default input, or to the source named by --source (an "
         "output's monitor, such as SINK.monitor, reads what another program plays), and writes "
         "each character to standard output as soon as it is decided, until Ctrl+C or SIGTERM "
         "ends it; then the summary (pitch, speed, characters) goes to standard error. The "
         "pitch, the speed and the spacing are found and followed as they change. A source "
         "that goes away is waited for, and listening resumes when it is back.",
         {{"--dictionary FILE", "the Morse dictionary: a symbol and its code on each line"},
          {"--source NAME", "the sound server's source to read (pactl list short sources "
                            "names them)"},
          {"--verbose", "a line a second on standard error: pitch, level, noise and speed"},
          {"--elements", "decide each dot and dash alone, as classic decoders do"}},
         "keywren-cli listen --dictionary Keywren.dat --source alsa_output.pci.monitor"},
        runListen);
