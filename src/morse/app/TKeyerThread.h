#pragma once

#include "morse/KeyerLoop.h"
#include "sound/ElementTimeline.h"
#include "sound/ToneImage.h"

#include <QThread>
#include <functional>
#include <mutex>

class AudioOutput;

// The iambic keyer's thread: runs a KeyerLoop on the paddles the session passes in, places
// each element's side tone on the player's time line as soon as the element is decided (a
// little ahead of its start, so it sounds exactly its length), and reports the element with its
// exact start and end at that moment (the decoder takes it in when it starts). A player without
// a time line gets the tone at the start and its stop at the end instead.
//
// Thread affinity: the object lives on the GUI thread that creates it; the keyer, the tone
// commands and the reports run on the worker. paddle(), releaseAll() and setTone() from any
// thread.
class TKeyerThread : public QThread
{
    Q_OBJECT
public:
    using Report = std::function<void(const IambicKeyer::Sent &)>;

    TKeyerThread(AudioOutput &output, IambicKeyer::Mode mode, qint64 unitNs,
                 QObject *parent = nullptr);
    ~TKeyerThread() override;

    // Called on the worker for each element as soon as it is decided (before start()).
    void onDecided(Report report) { m_report = std::move(report); }

    // The side tone of the elements from the next one on (empty: silent).
    void setTone(const ToneImage &tone);
    void paddle(IambicKeyer::Element which, bool down) { m_loop.paddle(which, down); }
    // Both paddles up (the window lost the focus).
    void releaseAll() { m_loop.releaseAll(); }
    // Ends the worker and silences what it scheduled. GUI thread.
    void Stop();

    // How far ahead of its start an element is decided and its tone placed: a third of a unit,
    // between 5 and 15 ms.
    static qint64 LeadNs(qint64 unitNs);

protected:
    void run() override;

private:
    void schedule(const IambicKeyer::Sent &sent);
    ToneImage tone();

    AudioOutput &m_output;
    const qint64 m_unit;
    Report m_report;
    KeyerLoop m_loop;
    ElementTimeline m_timeline;
    bool m_direct = false; // the player has no time line: tones follow the reports
    bool m_stopped = false;
    std::mutex m_toneMutex;
    ToneImage m_tone;
};
