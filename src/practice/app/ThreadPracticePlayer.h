#pragma once

#include "practice/app/PracticePlayer.h"

#include <QPointer>

class TPlayTextAsMorseThread;

// Plays through the program's playback thread and audio output, at standard timing with
// Farnsworth spacing. Used on the GUI thread; deleting it stops and waits for the thread.
class ThreadPracticePlayer : public PracticePlayer
{
    Q_OBJECT
public:
    using PracticePlayer::PracticePlayer;
    ~ThreadPracticePlayer() override;

    void play(const QString &text, const ExerciseSpeeds &speeds) override;
    void stop() override;

private:
    QPointer<TPlayTextAsMorseThread> m_thread;
    bool m_stopped = false;
};
