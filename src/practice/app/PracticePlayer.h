#pragma once

#include "practice/PracticeSettings.h"

#include <QObject>
#include <QString>

// Plays an exercise's text as Morse for the practice window. Used on the GUI thread.
class PracticePlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts playing `text` at the characters' speed, the gaps stretched to the effective
    // speed; finished() follows when it has ended.
    virtual void play(const QString &text, const ExerciseSpeeds &speeds) = 0;
    // Ends the playback at once; finished(false) follows.
    virtual void stop() = 0;

signals:
    // `completed`: played to its end rather than stopped.
    void finished(bool completed);
};
