#pragma once

#include "listen/MorseListener.h"
#include "listen/SoundSource.h"
#include "morse/MorseDictionary.h"

#include <QList>
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

class LiveDecoder;

// Listening live: a sound source (the sound server's input or an output's monitor) decoded
// as it comes (MorseListener, characters as soon as decided) and drawn as waterfall rows.
// Decoding runs on the source's own thread, on a copy of the dictionary taken at start; what
// it finds reaches the GUI thread through the signals (queued).
//
// Thread affinity: start(), stop(), pickPitch() on the GUI thread; the signals are emitted on
// the source's thread while listening, and on the GUI thread by stop().
class LiveListening : public QObject
{
    Q_OBJECT
public:
    // Makes the source named `name` (empty: the default input); null where there is none.
    using SourceFactory = std::function<std::unique_ptr<SoundSource>(const QString &name)>;
    // The sound server's sources (PulseAudio), or none where the build has no live sound.
    static SourceFactory DefaultSources();

    static constexpr int WaterfallColumns = 260; // 5 Hz each over 200-1500 Hz

    LiveListening(const TMorseCodesArray &dictionary, SourceFactory sources = DefaultSources(),
                  QObject *parent = nullptr);
    ~LiveListening() override;

    // Starts listening to `source` at `pitch` Hz (0: the strongest keyed signal). False with
    // the reason in `error` when the source cannot be reached.
    bool start(const QString &source, int pitch, QString &error);
    // Stops; what was heard is decided and its text sent before it returns.
    void stop();
    bool running() const { return m_source != nullptr; }
    // Listens at `hz` from now on, the text so far kept (0: the strongest signal again).
    void pickPitch(double hz);

signals:
    // Text decided since the last signal.
    void textDecoded(const QString &text);
    // Every tenth of a second of sound: the new waterfall rows, oldest first (rowCount rows of
    // WaterfallColumns values in dB), what the decoder hears, and the input's level over that
    // time (dB of full scale, RMS). One signal, so the window draws it all in one pass.
    void heard(const QList<float> &rows, int rowCount, const ListenStatus &status, double inputDb);
    // A line about the source (gone, back).
    void notice(const QString &line);

private:
    // On the source's thread.
    void hear(const float *samples, qsizetype count);
    void say(const QByteArray &text);

    TMorseCodesArray m_dictionary; // the copy the source's thread reads
    const TMorseCodesArray &m_programDictionary;
    SourceFactory m_sources;
    std::unique_ptr<SoundSource> m_source;
    // The source's thread's own, while listening.
    std::unique_ptr<LiveDecoder> m_decoder;
    double m_rate = 0;
    double m_sinceFrame = 0; // seconds of sound since the last heard()
    double m_power = 0;      // sum of squares since the last heard()
    qsizetype m_samples = 0;
    QList<float> m_rows; // waterfall rows since the last heard(), WaterfallColumns values each
    // A pitch picked on the GUI thread, taken by the source's thread (-1: none waiting).
    std::atomic<double> m_pickedPitch{-1};
};

Q_DECLARE_METATYPE(ListenStatus)
