// Playing the memo as Morse tones.
#include "main/TfMain.h"

#include "localization/UIStrings.h"
#include "platform/app/BusyCursor.h"
#include "settings/ParamTable.h"
#include "settings/app/ProfileStores.h"
#include "sound/PlaybackSchedule.h"
#include "sound/app/TPlayTextAsMorseThread.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <memory>

namespace {

// Undoes one step of a command on every way out of it, exceptions included.
template <typename F> class ScopeExit
{
public:
    explicit ScopeExit(F f) : m_f(std::move(f)) {}
    ~ScopeExit() { m_f(); }
    ScopeExit(const ScopeExit &) = delete;
    ScopeExit &operator=(const ScopeExit &) = delete;

private:
    F m_f;
};

} // namespace

void TfMain::miPlayTextAsMorseClick()
{
    PlayMemo(false);
}

void TfMain::miPlayMorseAsMorseClick()
{
    PlayMemo(true);
}

void TfMain::PlayMemo(bool isMorse)
{
    // The wait loop processes events, so a play command can arrive while one plays: it is
    // ignored rather than nested, which would leave the first thread playing beyond Esc.
    if (PlayThread)
        return;
    BusyCursor busy;
    SaveSettingsWindowStore();
    miStart->setEnabled(false);
    ScopeExit enableStart([this] { miStart->setEnabled(true); });
    sb->showMessage(GetUIString(isMorse ? uiPlayingMorse : uiPlayingText));
    const PlaybackTimes t = ReadPlaybackTimes(*ParamTable::instance());
    StartPlayback(mText->toPlainText().toUtf8(), isMorse, t.dot, t.dash, t.elementGap, t.charGap,
                  t.wordGap);
    sb->showMessage(GetUIString(uiOperationComplete));
}

void TfMain::StartPlayback(const QByteArray &text, bool isMorse, qint64 dotLength,
                           qint64 dashLength, qint64 elementGap, qint64 charGap, qint64 wordGap)
{
    auto thread = std::make_unique<TPlayTextAsMorseThread>();
    PlayThread = thread.get();
    ScopeExit clearReference([this, &thread] {
        // Only an exception leaves the wait loop early: the thread must still end first.
        if (thread->isRunning()) {
            thread->cancel();
            thread->wait();
        }
        PlayThread = nullptr;
    });
    thread->PlayText = text;
    thread->IsMorse = isMorse;
    thread->DotLength = dotLength;
    thread->DashLength = dashLength;
    thread->ElementGap = elementGap;
    thread->CharGap = charGap;
    thread->WordGap = wordGap;
    thread->start();
    while (!thread->wait(QDeadlineTimer(50)))
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (const std::exception_ptr failure = thread->failure())
        std::rethrow_exception(failure);
}

void TfMain::CancelPlayback()
{
    if (PlayThread)
        PlayThread->cancel();
}
