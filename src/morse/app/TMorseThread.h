#pragma once

#include "morse/DecoderLoop.h"

#include <QThread>
#include <functional>
#include <memory>

// The keying decoder thread: runs a DecoderLoop, which alone owns the keying state while the
// telegraph runs, and carries the display steps it makes out on the GUI thread, in order,
// through a handler set by the keying session.
//
// Thread affinity: the object lives on the GUI thread that creates it; run() alone executes on
// the worker. post() and snapshot() from any thread; the step handler runs on the GUI thread.
// Stop() never waits for the GUI thread: the worker never waits for anyone.
class TMorseThread : public QThread
{
    Q_OBJECT
public:
    using StepHandler = std::function<void(const DisplayStep &)>;

    // The thread decodes through its own copy of `dictionary`, taken at SetParameters.
    explicit TMorseThread(const TMorseCodesArray &dictionary, QObject *parent = nullptr);
    ~TMorseThread() override;

    // Stores the values used for the thread's whole life (thresholds in milliseconds, rows
    // 12 to 17 already scaled by the time mode); the keying starts afresh.
    void SetParameters(const QString &ExtOnCommand, const QString &ExtOffCommand, qint64 DotTime,
                       qint64 DashTime, qint64 RejectTime, qint64 CharGapTime, qint64 WordGapTime,
                       qint64 ExtOnTime, qint64 ExtOffTime, qint32 WaitForCompletion,
                       qint64 LabelsUpdateTime, qint32 TimeMode, const QString &UnknownSymbol,
                       const QStringList &OverloadList);
    // The same from a whole set of settings (speed tracking and the keyer included).
    void SetParameters(const DecoderSettings &settings);
    const DecoderSettings &settings() const { return m_settings; }

    // Runs on the GUI thread for every step. A KeywrenError thrown by the handler ends the
    // decoder (see failed()).
    void setStepHandler(StepHandler handler) { m_handler = std::move(handler); }
    // Observes every decision on the worker with the time it was taken (benchmarks).
    void setObserver(DecoderLoop::Observe observe);

    // Starts the keying with `collectedCode` still to be decoded, and the worker. The steps of
    // the first pass have run when it returns.
    void startKeying(const QString &collectedCode);
    // A key event, stamped now unless it has a time (any thread).
    KeyingEvent post(const KeyingEvent &event) { return m_loop->post(event); }
    KeyingSnapshot snapshot() const { return m_loop->snapshot(); }
    // Ends the worker, takes in the key events that came before, and runs the steps still
    // waiting (unless a step has failed).
    void Stop();
    // After Stop: the marks and gaps keyed, with the unit they were decided in.
    QList<KeyedLength> keyedLengths() const { return m_loop->keyedLengths(); }

    // Starts the program of `commandText` per WaitForCompletion; throws KeywrenError.
    void RunExtCommand(const QString &commandText) const;

signals:
    // A step failed (a command that cannot start): the decoder has been asked to end and runs
    // no further step. Emitted on the GUI thread inside the step: connect it queued, so the
    // window stops the telegraph and reports the failure after the step has returned.
    void failed(const QString &message);

protected:
    void run() override;

private:
    void makeLoop();
    void runSteps();

    const TMorseCodesArray &m_dictionary;
    DecoderSettings m_settings;
    std::unique_ptr<DecoderLoop> m_loop; // remade by SetParameters
    StepHandler m_handler;
    DecoderLoop::Observe m_observe;
    bool m_failed = false;
    bool m_stopped = false;
};
