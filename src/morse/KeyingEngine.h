#pragma once

#include "morse/DisplayStep.h"
#include "morse/KeyingDecoder.h"
#include "morse/KeyingEvent.h"
#include "morse/KeyingProtocol.h"
#include "morse/KeyingSnapshot.h"

#include <QList>
#include <functional>

class TMorseCodesArray;

// The keying protocol and the decoder as one machine: it takes key events in at their times,
// visits every deadline the decoder names, carries out the decoder's decisions (decoding the
// collected code through the dictionary, ending words, the long commands) and says what the
// window shows, as a list of display steps. The decoder thread of the window and every replay
// on a simulated clock run this same code.
//
// Events are taken in the order of their times: before an event, every decision due up to its
// time is taken, so a decoder that wakes late decides as if it had woken in time.
//
// Thread affinity: one thread at a time (the owner of the keying state); not locked.
class KeyingEngine
{
public:
    // Called for every pass of the decoder with its time and result, before the decisions are
    // carried out.
    using Observer = std::function<void(qint64 now, const KeyingDecoder::Result &pass)>;

    KeyingEngine(const DecoderSettings &settings, const TMorseCodesArray &dictionary);

    void setObserver(Observer observer) { m_observer = std::move(observer); }

    // Start at `now`: an OFF interval with `collectedCode` still to be decoded (a Stop leaves
    // it shown); the decoder takes its first decisions at once.
    void start(qint64 now, const QString &collectedCode = {});
    // Takes the event in at its time, after every decision due until then. A key change makes
    // the decoder look at once; a press while ON or a release while OFF changes nothing.
    void take(const KeyingEvent &event);
    // Visits every deadline up to and including `now`.
    void runUntil(qint64 now);
    // One pass of the decoder at `now` (a wake-up of the decoder thread).
    void advance(qint64 now);
    // When the decoder must look again (after a pass it never asks for the same instant).
    qint64 deadline() const { return m_deadline; }

    // The display steps made since the last call, in order.
    QList<DisplayStep> takeSteps();
    KeyingSnapshot snapshot() const;

    const DecoderSettings &settings() const { return m_settings; }
    const KeyingState &state() const { return m_state; }
    KeyingProtocol &protocol() { return m_protocol; }
    const KeyingProtocol &protocol() const { return m_protocol; }
    int passes() const { return m_passes; }

private:
    void carryOut(const DecoderStep &step);
    void add(DisplayStep::Kind kind, qint64 dueAt, const QString &text = {},
             const QString &detail = {});
    void showCollectedCode(qint64 dueAt);

    const TMorseCodesArray &m_dictionary;
    DecoderSettings m_settings;
    KeyingState m_state;
    KeyingProtocol m_protocol{m_state};
    KeyingDecoder m_decoder;
    Observer m_observer;
    QList<DisplayStep> m_steps;
    QString m_shownCode;    // the collected code as the window shows it
    quint64 m_interval = 0; // the event that began the current interval
    quint64 m_seen = 0;     // the last event taken in
    qint64 m_deadline = 0;
    int m_passes = 0;
};
