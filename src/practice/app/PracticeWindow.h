#pragma once

#include "practice/CourseOrder.h"
#include "practice/ExerciseRecord.h"
#include "practice/PracticeFile.h"
#include "practice/PracticeTexts.h"

#include <QWidget>
#include <optional>

class AccuracyChart;
class FistReport;
class ScoreView;
class PracticePlayer;
class SendingPad;
class SendingSession;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TMorseCodesArray;

// The practice window: Koch lessons copied by ear or keyed. Copying, Keywren plays a lesson's
// groups through the player it is given and the learner types what they hear; sending, the
// learner keys the lesson's groups (or a line of their own) on the sending pad, read by a
// sending session that follows their speed, and a picture of their fist follows. The score
// shows each error in place and the confusions; at 90 % the next lesson is offered. Settings
// and exercises live in the practice file, the accuracy of each exercise of the lesson is
// charted. Used on the GUI thread.
class PracticeWindow : public QWidget
{
    Q_OBJECT
public:
    PracticeWindow(PracticePlayer &player, SendingSession &sending, const QString &practiceFile,
                   const TMorseCodesArray &dictionary, PracticeTexts texts,
                   QWidget *parent = nullptr);

    const PracticeData &data() const { return m_data; }

protected:
    // Closing the window stops its playback.
    void hideEvent(QHideEvent *event) override;

private:
    // The exercise under way: what was sent, in which lesson, and whether it was heard whole.
    struct Exercise
    {
        QString sent;
        CourseOrder order;
        PracticeSettings settings;
        bool complete = true;
        bool ownLine = false; // a line of the learner's own, not the lesson's groups
        ExerciseKind kind() const { return settings.kind; }
    };

    void buildControls();
    void showSettings();
    void takeSettings();
    void showLesson();
    void play();
    void stop();
    void playbackFinished(bool completed);
    void score();
    void showKind();
    void nextLesson();
    void save();
    void setPlaying(bool playing);
    void clearResult();

    PracticePlayer &m_player;
    SendingSession &m_sending;
    PracticeFile m_file;
    const TMorseCodesArray &m_dictionary;
    PracticeTexts m_texts;
    PracticeData m_data;
    bool m_canSave = true;
    bool m_playing = false;
    std::optional<Exercise> m_exercise;

    QWidget *m_settings = nullptr; // the exercise's settings, fixed while it runs
    class QFormLayout *m_form = nullptr;
    QComboBox *m_kind = nullptr;
    QComboBox *m_order = nullptr;
    QLineEdit *m_customOrder = nullptr;
    QSpinBox *m_lesson = nullptr;
    QLabel *m_characters = nullptr;
    QComboBox *m_content = nullptr;
    QSpinBox *m_count = nullptr;
    QSpinBox *m_characterSpeed = nullptr;
    QSpinBox *m_effectiveSpeed = nullptr;
    QLineEdit *m_ownLine = nullptr;
    QPushButton *m_play = nullptr;
    QPushButton *m_stop = nullptr;
    QWidget *m_copyArea = nullptr;
    QPlainTextEdit *m_typed = nullptr;
    SendingPad *m_pad = nullptr;
    QPushButton *m_score = nullptr;
    ScoreView *m_result = nullptr;
    QLabel *m_status = nullptr;
    AccuracyChart *m_chart = nullptr;
    FistReport *m_fist = nullptr;
};
