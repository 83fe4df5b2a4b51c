#pragma once

#include "practice/app/PracticePlayer.h"

#include <QPointer>

class AudioOutput;
class TMorseCodesArray;
class TPlayTextAsMorseThread;
struct ToneSlots;

// Plays through the program's playback thread and audio output, at standard timing with
// Farnsworth spacing. Used on the GUI thread; deleting it stops and waits for the thread.
class ThreadPracticePlayer : public PracticePlayer
{
    Q_OBJECT
public:
    // Plays through `output` with the dictionary's codes and the playback tones of `tones`;
    // all three outlive the player.
    ThreadPracticePlayer(AudioOutput &output, const TMorseCodesArray &dictionary,
                         const ToneSlots &tones, QObject *parent = nullptr);
    ~ThreadPracticePlayer() override;

    void play(const QString &text, const ExerciseSpeeds &speeds) override;
    void stop() override;

private:
    AudioOutput &m_output;
    const TMorseCodesArray &m_dictionary;
    const ToneSlots &m_tones;
    QPointer<TPlayTextAsMorseThread> m_thread;
    bool m_stopped = false;
};
