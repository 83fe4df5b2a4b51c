#pragma once

#include "morse/KeyedLength.h"
#include "morse/app/KeyingSession.h"
#include "settings/ParamTable.h"

#include <QList>
#include <QObject>
#include <QString>

class AudioOutput;
class TMorseCodesArray;
struct ToneSlots;

// The keying of a sending exercise: a keying session of its own on a copy of the program's
// settings, with speed tracking on from the exercise's character speed, so the learner is read
// at whatever speed they key and the main window's text and work file stay as they were. The
// telegraph key, the paddles, the keyer mode and the side tone are the program's; the programs
// that long presses, long pauses and chosen codes start are not run. GUI thread only.
class SendingSession : public QObject
{
    Q_OBJECT
public:
    SendingSession(const ParamTable &params, const TMorseCodesArray &dictionary,
                   const ToneSlots &tones, AudioOutput &audio, QObject *parent = nullptr);

    // Starts keying afresh, the tracker (and the keyer) at `wpm`.
    void start(int wpm);
    // Ends the keying: what was decoded and the lengths keyed are final.
    void finish();
    bool running() const { return m_session.running(); }

    const QString &decoded() const { return m_decoded; }
    // Every mark and gap keyed, in units of the speed tracked as it was decided.
    const QList<KeyedLength> &lengths() const { return m_session.keyedLengths(); }

    void keyDown(int key, int sidedKey) { m_session.keyDown(key, sidedKey); }
    void keyUp(int key, int sidedKey) { m_session.keyUp(key, sidedKey); }
    void focusLost() { m_session.focusLost(); }

signals:
    // The text decoded so far.
    void decodedChanged(const QString &text);
    // The keying could not go on (a command of the settings that cannot start).
    void failed(const QString &message);

private:
    const ParamTable &m_source;
    ParamTable m_params;
    KeyingSession m_session;
    QString m_decoded;
};
