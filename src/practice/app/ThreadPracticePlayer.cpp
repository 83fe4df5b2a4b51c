/*
 * Plays text as Morse on a worker thread, one playback at a time, and signals the outcome of a
 * playback that ends or is replaced. Starting a new one waits for the old one to end, while
 * stopping only asks the thread to finish, so that result comes later from the thread's own
 * finished signal.
 */
#include "practice/app/ThreadPracticePlayer.h"

#include "settings/MorseTiming.h"
#include "sound/app/TPlayTextAsMorseThread.h"

ThreadPracticePlayer::ThreadPracticePlayer(AudioOutput &output, const TMorseCodesArray &dictionary,
                                           const ToneSlots &tones, QObject *parent)
    : PracticePlayer(parent), m_output(output), m_dictionary(dictionary), m_tones(tones)
{
}

ThreadPracticePlayer::~ThreadPracticePlayer()
{
    if (m_thread) {
        m_thread->disconnect(this);
        m_thread->cancel();
        // The thread is a child of this object, and destroying a QThread that still runs aborts
        // the program.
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
    auto *thread = new TPlayTextAsMorseThread(m_output, m_dictionary, m_tones, this);
    // Everything the thread reads is set before start(), after which it runs alongside this code.
    thread->PlayText = text.toUtf8();
    thread->DotLength = t.DotTime;
    thread->DashLength = t.DashTime;
    thread->ElementGap = t.RejectTime;
    thread->CharGap = t.CharGapTime;
    thread->WordGap = t.WordGapTime;
    // The flag describes the playback about to start, so an earlier stop() must not count against
    // it.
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
    // A thread that has already run to its end is not marked as stopped, so a result still on its
    // way stays a completed one.
    if (m_thread && m_thread->isRunning()) {
        m_stopped = true;
        m_thread->cancel();
    }
}
