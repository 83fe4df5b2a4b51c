#pragma once

#include "morse/MorseDictionary.h"
#include "sound/ToneImage.h"

#include <QByteArray>
#include <QThread>
#include <condition_variable>
#include <exception>
#include <mutex>

class AudioOutput;
struct ToneSlots;

// Sounds a text or a Morse notation as timed tones on its own thread, through the player it
// is given. It takes its own copy of the dictionary and of the dot and dash images when it is
// created, so applying settings or closing the window while it plays cannot change or free
// anything it reads. Each tone and gap ends on a deadline counted from the start of the
// playback (no drift, no spinning: the thread sleeps until the deadline or until cancel()
// wakes it).
//
// Thread affinity: created, started, cancelled and deleted on the GUI thread; run() on its
// own thread. cancel() may be called from any thread.
class TPlayTextAsMorseThread : public QThread
{
    Q_OBJECT
public:
    TPlayTextAsMorseThread(AudioOutput &output, const TMorseCodesArray &dictionary,
                           const ToneSlots &tones, QObject *parent = nullptr);

    // Set before start().
    QByteArray PlayText;
    qint64 DotLength = 0;
    qint64 DashLength = 0;
    qint64 ElementGap = 0;
    qint64 CharGap = 0;
    qint64 WordGap = 0;
    bool IsMorse = false;

    // Ends the playback at once: the waiting tone or gap is cut and nothing further starts.
    void cancel();
    // The failure that ended run(), if any (read after the thread has finished).
    std::exception_ptr failure() const { return m_failure; }

protected:
    void run() override;

private:
    void Execute();
    // Sleeps until the deadline; false when cancelled first.
    bool waitUntil(std::chrono::steady_clock::time_point deadline);

    AudioOutput &m_output;
    const TMorseCodesArray m_dictionary;
    const ToneImage m_dotImage;
    const ToneImage m_dashImage;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_cancelled = false;
    std::exception_ptr m_failure;
};
