#pragma once

#include "morse/DecoderLoop.h"

#include <QThread>
#include <functional>
#include <memory>

// The keying decoder thread: runs a DecoderLoop and carries every step it hands over out on
// the GUI thread, through a handler set by the window.
//
// Thread affinity: the object lives on the GUI thread that creates it; run() alone executes on
// the worker. Every step handler call happens on the GUI thread while the worker waits. Stop()
// never blocks on a worker waiting for the GUI: the worker withdraws a step it has not handed
// over yet as soon as the stop request is made.
class TMorseThread : public QThread
{
    Q_OBJECT
public:
    using StepHandler = std::function<void(const DecoderStep &)>;

    explicit TMorseThread(KeyingState &state, QObject *parent = nullptr);
    ~TMorseThread() override;

    // Stores the values used for the thread's whole life (thresholds in milliseconds, rows
    // 12 to 17 already scaled by the time mode) and re-arms both long commands.
    void SetParameters(const QString &ExtOnCommand, const QString &ExtOffCommand, qint64 DotTime,
                       qint64 DashTime, qint64 RejectTime, qint64 CharGapTime, qint64 WordGapTime,
                       qint64 ExtOnTime, qint64 ExtOffTime, qint32 WaitForCompletion,
                       qint64 LabelsUpdateTime, qint32 TimeMode, const QString &UnknownSymbol,
                       const QStringList &OverloadList);
    // The same from a whole set of settings (speed tracking included).
    void SetParameters(const DecoderSettings &settings);
    const DecoderSettings &settings() const { return m_settings; }

    // Runs on the GUI thread for every step. A KeywrenError thrown by the handler ends the
    // decoder (see failed()).
    void setStepHandler(StepHandler handler) { m_handler = std::move(handler); }
    // Observes every decision on the worker with the time it was taken (benchmarks).
    void setObserver(DecoderLoop::Observe observe);

    // A key change: the worker re-evaluates at once instead of sleeping to its deadline.
    void wake();
    // Asks the worker to end, runs the step it may be waiting on, and waits for its end.
    void Stop();

    // Starts the program of `commandText` per WaitForCompletion; throws KeywrenError.
    void RunExtCommand(const QString &commandText) const;

signals:
    // A step failed (a command that cannot start); the decoder has been asked to end.
    // Emitted on the GUI thread inside the step: connect it queued, so the window stops the
    // telegraph and reports the failure after the step has returned.
    void failed(const QString &message);

protected:
    void run() override;

private:
    void makeLoop();
    void runPendingStep();

    KeyingState &m_state;
    DecoderSettings m_settings;
    std::unique_ptr<DecoderLoop> m_loop; // remade by SetParameters
    StepHandler m_handler;
    DecoderLoop::Observe m_observe;
};
