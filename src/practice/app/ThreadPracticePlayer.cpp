#include "practice/app/ThreadPracticePlayer.h"

#include "settings/MorseTiming.h"
#include "sound/app/TPlayTextAsMorseThread.h"

ThreadPracticePlayer::~ThreadPracticePlayer()
{
    if (m_thread) {
        m_thread->disconnect(this);
        m_thread->cancel();
        m_thread->wait();
    }
}

void ThreadPracticePlayer::play(const QString &text, const ExerciseSpeeds &speeds)
{
    if (m_thread) {
        // One playback at a time: the one under way ends before the next starts. It only
        // sounds, handing nothing to this thread, so waiting for it cannot deadlock.
        m_thread->disconnect(this);
        m_thread->cancel();
        m_thread->wait();
        delete m_thread;
        emit finished(false);
    }
    const MorseTimings t = StandardTimings(speeds.character, speeds.effective);
    auto *thread = new TPlayTextAsMorseThread(this);
    thread->PlayText = text.toUtf8();
    thread->DotLength = t.dot;
    thread->DashLength = t.dash;
    thread->ElementGap = t.reject;
    thread->CharGap = t.charGap;
    thread->WordGap = t.wordGap;
    m_stopped = false;
    m_thread = thread;
    connect(thread, &QThread::finished, this, [this, thread] {
        const bool completed = !m_stopped && !thread->failure();
        m_thread = nullptr;
        thread->deleteLater();
        emit finished(completed);
    });
    thread->start();
}

void ThreadPracticePlayer::stop()
{
    if (m_thread && m_thread->isRunning()) {
        m_stopped = true;
        m_thread->cancel();
    }
}
