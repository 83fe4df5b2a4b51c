/*
 * Runs the decoder loop on a worker thread and brings its decisions back to the GUI thread. The
 * loop's notification is posted as a queued call, and runSteps() then hands the waiting steps to
 * the handler one by one. Settings are given while the worker is not running, because
 * SetParameters() builds a new loop around them. Stop() ends and joins the worker before it runs
 * what is left, and a step that throws KeywrenError sets a flag that holds back every later one.
 */
#include "morse/app/TMorseThread.h"

#include "platform/KeywrenError.h"
#include "platform/app/ProcessLauncher.h"
#include "settings/MorseTiming.h"

TMorseThread::TMorseThread(const TMorseCodesArray &dictionary, QObject *parent)
    : QThread(parent), m_dictionary(dictionary)
{
    setObjectName(QStringLiteral("TMorseThread"));
    makeLoop();
}

void TMorseThread::makeLoop()
{
    m_loop = std::make_unique<DecoderLoop>(m_settings, m_dictionary);
    // Posted to this object, which lives on the GUI thread; events still pending when the
    // object is destroyed are discarded with it.
    m_loop->setNotify([this] {
        QMetaObject::invokeMethod(
            this, [this] { runSteps(); }, Qt::QueuedConnection);
    });
    // The observer is kept in a member so that a loop rebuilt by SetParameters() gets it again.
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
    DecoderSettings s;
    s.ExtOnCommand = ExtOnCommand;
    s.ExtOffCommand = ExtOffCommand;
    s.DotTime = DotTime;
    s.DashTime = DashTime;
    s.RejectTime = RejectTime;
    s.CharGapTime = CharGapTime;
    s.WordGapTime = WordGapTime;
    s.ExtOnTime = ExtOnTime;
    s.ExtOffTime = ExtOffTime;
    s.WaitForCompletion = WaitForCompletion;
    s.LabelsUpdateTime = LabelsUpdateTime;
    s.TimeMode = TimeMode;
    s.UnknownSymbol = UnknownSymbol;
    s.OverloadList = OverloadList;
    SetParameters(s);
}

void TMorseThread::SetParameters(const DecoderSettings &settings)
{
    Q_ASSERT(!isRunning());
    m_settings = settings;
    // A dot time of zero or less becomes DefaultDotTime; the other fields are taken as given.
    m_settings.DotTime = settings.DotTime > 0 ? settings.DotTime : DefaultDotTime;
    makeLoop();
}

void TMorseThread::setObserver(DecoderLoop::Observe observe)
{
    Q_ASSERT(!isRunning());
    m_observe = std::move(observe);
    m_loop->setObserver(m_observe);
}

void TMorseThread::startKeying(const QString &collectedCode)
{
    m_loop->start(collectedCode);
    // Carries out the first steps before the worker exists, so they are done within this call and
    // need no event loop.
    runSteps();
    start();
}

void TMorseThread::run()
{
    m_loop->run();
}

void TMorseThread::Stop()
{
    if (m_stopped)
        return;
    // Stays set, so the destructor's call after an explicit Stop() returns at once.
    m_stopped = true;
    m_loop->requestStop();
    // The join comes before finish(): this thread may take in the last events only once the worker
    // has left the loop.
    wait();
    // The key events that came before the Stop count; nothing more is decided.
    if (!m_failed)
        m_loop->finish();
    runSteps();
}

void TMorseThread::RunExtCommand(const QString &commandText) const
{
    LaunchCommand(commandText, m_settings.WaitForCompletion == 1);
}

void TMorseThread::runSteps()
{
    for (const DisplayStep &step : m_loop->takeSteps()) {
        // Checked before each step, so a failure drops the rest of the batch: if the second of
        // three steps throws, the third never reaches the handler.
        if (m_failed || !m_handler)
            return;
        try {
            m_handler(step);
        } catch (const KeywrenError &e) {
            m_failed = true;
            m_loop->requestStop();
            emit failed(e.message());
        }
    }
}
