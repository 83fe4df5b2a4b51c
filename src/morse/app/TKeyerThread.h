#pragma once

#include "morse/KeyerLoop.h"
#include "sound/ElementTimeline.h"
#include "sound/ToneImage.h"

#include <QThread>
#include <mutex>

// The iambic keyer's thread: runs a KeyerLoop on the paddles the window passes in, places each
// element's side tone on the player's time line as soon as the element is decided (a little
// ahead of its start, so it sounds exactly its length), and reports each element's start and
// end to the window. A player without a time line gets the tone at the start and its stop at
// the end instead.
//
// Thread affinity: the object lives on the GUI thread that creates it; the keyer and the tone
// commands run on the worker. paddle(), releaseAll() and setTone() from any thread; the signals
// are emitted on the worker (connect them queued: the element times they carry are exact).
class TKeyerThread : public QThread
{
    Q_OBJECT
public:
    TKeyerThread(IambicKeyer::Mode mode, qint64 unitNs, QObject *parent = nullptr);
    ~TKeyerThread() override;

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

signals:
    // `dash`: the element is a dash. Times on the monotonic clock (ns).
    void elementStarted(bool dash, qint64 start);
    void elementEnded(bool dash, qint64 start, qint64 end);

protected:
    void run() override;

private:
    void schedule(const IambicKeyer::Sent &sent);
    ToneImage tone();

    const qint64 m_unit;
    KeyerLoop m_loop;
    ElementTimeline m_timeline;
    bool m_direct = false; // the player has no time line: tones follow the reports
    bool m_stopped = false;
    std::mutex m_toneMutex;
    ToneImage m_tone;
};
