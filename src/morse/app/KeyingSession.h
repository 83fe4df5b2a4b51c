#pragma once

#include "morse/DisplayStep.h"
#include "morse/IambicKeyer.h"
#include "morse/KeyedLength.h"
#include "morse/KeyingSnapshot.h"

#include <QList>
#include <QObject>

class AudioOutput;
class ParamTable;
class TKeyerThread;
class TMorseCodesArray;
class TMorseThread;
class TPlayTextAsMorseThread;
struct ToneSlots;

// The telegraph behind the main window: Start and Stop, the telegraph key and the paddles, the
// decoder and keyer threads, and the life of the playback thread. A key press sounds the side
// tone at once and goes, stamped, to the decoder thread's mailbox; the decoder alone owns the
// keying state, and the session tells the window what to show through its signals, in the
// order the decoder decided it. What the session knows of the key (down or up, since which
// event) keeps a step that was decided just before a key change from showing after it.
//
// Thread affinity: GUI thread only; its threads report to it through queued events.
class KeyingSession : public QObject
{
    Q_OBJECT
public:
    KeyingSession(ParamTable &params, const TMorseCodesArray &dictionary, const ToneSlots &tones,
                  AudioOutput &audio, QObject *parent = nullptr);
    ~KeyingSession() override;

    bool running() const;
    // The iambic keyer runs (a Start in a keyer mode): the keys are paddles.
    bool keyerRunning() const { return m_keyer != nullptr; }
    // Counts Starts, to match a failure reported late with the run it belongs to.
    quint64 run() const { return m_run; }
    // The keying as the decoder thread last published it (a stopped one while stopped).
    KeyingSnapshot snapshot() const;

    // Starts the telegraph with the settings the table holds now, `collectedCode` (the code the
    // window shows) still to be decoded. The steps of the first pass have been shown when it
    // returns.
    void start(const QString &collectedCode);
    // Stops it: the keyer and the decoder end, the steps they decided before are shown, the
    // side tone stops. Everything else the window shows stays as it is.
    void stop();

    // Asks the next runs to keep their marks and gaps (off at first).
    void setKeepKeyedLengths(bool keep) { m_keepKeyed = keep; }
    // With that asked: the marks and gaps of the last run, with the unit of the speed tracked
    // as they were decided (or of the set speed); filled at stop().
    const QList<KeyedLength> &keyedLengths() const { return m_keyed; }

    // The window's key events, as virtual-key codes (`sidedKey`: the left/right code, or 0).
    void keyDown(int key, int sidedKey);
    void keyUp(int key, int sidedKey);
    // The window lost the focus: a key held counts as released, the paddles come up.
    void focusLost();
    // The code box was emptied or rewritten by another command (Clear Text, a language's
    // captions): the code collected is now `code`.
    void setCollectedCode(const QString &code);
    // The side tone was rebuilt: the keyer sounds the new one from its next element.
    void toneChanged();
    // The modifier keys that serve as the telegraph key or a paddle while the telegraph runs.
    Qt::KeyboardModifiers keyModifiers() const;

    // Plays `text` (or Morse notation) on a playback thread and returns once it has ended,
    // processing events in 50 ms slices meanwhile; a failure of the thread is raised again
    // here.
    void StartPlayback(const QByteArray &text, bool isMorse, qint64 dotLength, qint64 dashLength,
                       qint64 elementGap, qint64 charGap, qint64 wordGap);
    // Asks a running playback to end at once (Esc, closing the window).
    void CancelPlayback();
    // The playback thread while a playback runs, or null.
    const TPlayTextAsMorseThread *PlayThread() const { return m_playThread; }

    // An element the keyer has decided, with its exact times: the decoder takes it in when it
    // starts (the keyer thread's report; any thread while the telegraph runs).
    void keyerElement(const IambicKeyer::Sent &sent);

    // Carries one step out as if the decoder had just handed it over (the decoder thread's
    // steps come through here).
    void carryOut(const DisplayStep &step);

signals:
    // The key's pictures and ON or OFF; up also sets the hold time to "0".
    void keyShown(bool down);
    void elementShown(const QString &element);
    // The element box is to be emptied.
    void elementCleared();
    void collectedCodeShown(const QString &code);
    void textDecoded(const QString &text);
    // The word ended: one space unless the memo is empty or ends in one.
    void wordEnded();
    void holdTimeShown(const QString &text);
    // Speed tracking: the speed and the fist figures after every character.
    void speedShown(const QString &speed, const QString &figures);
    void statusMessage(const QString &text);
    // A step failed (a command that cannot start): the decoder has ended; the telegraph of
    // `run` still counts as running until stopped. Queued.
    void failed(const QString &message, quint64 run);

private:
    void startKeyer();
    void stopSideTone();
    int inputKey() const;

    ParamTable &m_params;
    const TMorseCodesArray &m_dictionary;
    const ToneSlots &m_tones;
    AudioOutput &m_audio;
    TMorseThread *m_decoder = nullptr;
    TKeyerThread *m_keyer = nullptr; // in a keyer mode
    TPlayTextAsMorseThread *m_playThread = nullptr;
    quint64 m_run = 0;
    qint32 m_dotTime = 0;   // for the note on short presses
    int m_dotPaddleKey = 0; // the keyer's paddles, as read at Start
    int m_dashPaddleKey = 0;
    bool m_keyDown = false;  // the key (or a keyer element) is down, as shown
    quint64 m_keyEvent = 0;  // the key event that began the interval shown
    quint64 m_codeSetAt = 0; // the event that last rewrote the collected code
    QString m_shownCode;     // the collected code as last shown
    QList<KeyedLength> m_keyed;
    bool m_keepKeyed = false;
};
