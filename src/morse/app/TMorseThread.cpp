#include "morse/app/TMorseThread.h"

#include "platform/KeywrenError.h"
#include "platform/app/ProcessLauncher.h"
#include "settings/MorseTiming.h"

TMorseThread::TMorseThread(KeyingState &state, QObject *parent) : QThread(parent), m_state(state)
{
    setObjectName(QStringLiteral("TMorseThread"));
    makeLoop();
}

void TMorseThread::makeLoop()
{
    m_loop = std::make_unique<DecoderLoop>(m_state, m_settings);
    // Posted to this object, which lives on the GUI thread; events still pending when the
    // object is destroyed are discarded with it.
    m_loop->setNotify([this] {
        QMetaObject::invokeMethod(
            this, [this] { runPendingStep(); }, Qt::QueuedConnection);
    });
    m_loop->setObserver(m_observe);
}

TMorseThread::~TMorseThread()
{
    Stop();
}

void TMorseThread::SetParameters(const QString &ExtOnCommand, const QString &ExtOffCommand,
                                 qint64 DotTime, qint64 DashTime, qint64 RejectTime,
                                 qint64 CharGapTime, qint64 WordGapTime, qint64 ExtOnTime,
                                 qint64 ExtOffTime, qint32 WaitForCompletion,
                                 qint64 LabelsUpdateTime, qint32 TimeMode,
                                 const QString &UnknownSymbol, const QStringList &OverloadList)
{
    Q_ASSERT(!isRunning());
    m_settings.ExtOnCommand = ExtOnCommand;
    m_settings.ExtOffCommand = ExtOffCommand;
    m_settings.DotTime = DotTime > 0 ? DotTime : DefaultDotTime;
    m_settings.DashTime = DashTime;
    m_settings.RejectTime = RejectTime;
    m_settings.CharGapTime = CharGapTime;
    m_settings.WordGapTime = WordGapTime;
    m_settings.ExtOnTime = ExtOnTime;
    m_settings.ExtOffTime = ExtOffTime;
    m_settings.WaitForCompletion = WaitForCompletion;
    m_settings.LabelsUpdateTime = LabelsUpdateTime;
    m_settings.TimeMode = TimeMode;
    m_settings.UnknownSymbol = UnknownSymbol;
    m_settings.OverloadList = OverloadList;
    m_state.ExtOnFired = false;
    m_state.ExtOffFired = false;
    makeLoop();
}

void TMorseThread::setObserver(DecoderLoop::Observe observe)
{
    Q_ASSERT(!isRunning());
    m_observe = std::move(observe);
    m_loop->setObserver(m_observe);
}

void TMorseThread::run()
{
    m_loop->run();
}

void TMorseThread::wake()
{
    m_loop->wake();
}

void TMorseThread::Stop()
{
    // A step the worker is waiting on runs first, so the pass in progress completes.
    runPendingStep();
    m_loop->requestStop();
    wait();
}

std::optional<QString> TMorseThread::ElementFor(qint64 onLengthNs) const
{
    return KeyingDecoder::ElementFor(m_settings, onLengthNs);
}

void TMorseThread::RunExtCommand(const QString &commandText) const
{
    LaunchCommand(commandText, m_settings.WaitForCompletion == 1);
}

void TMorseThread::runPendingStep()
{
    m_loop->runPendingStep([this](const DecoderStep &step) {
        if (!m_handler)
            return;
        try {
            m_handler(step);
        } catch (const KeywrenError &e) {
            m_loop->requestStop();
            emit failed(e.message());
        }
    });
}
