/*
 * Carries timed key events through the keying protocol and the decoder and queues what the window
 * has to show. take() first lets the decoder catch up to the event's time, then has the protocol
 * change the state, then wakes the decoder at that same time. Each pass in advance() hands its
 * decisions to carryOut(), which queues display steps until takeSteps() collects them. Protocol
 * and decoder work on the same m_state, so the order of these calls decides what the decoder sees.
 */
#include "morse/KeyingEngine.h"

#include "morse/FistStatistics.h"

#include <algorithm>

namespace {
// The defaults want a dot of half a second: a brisk hand gets nothing and must learn why.
constexpr int ShortPressesToExplain = 3;
} // namespace

// The dictionary is kept by reference and must outlive the engine. m_state is declared before
// m_protocol and m_decoder because both are built on it.
KeyingEngine::KeyingEngine(const DecoderSettings &settings, const TMorseCodesArray &dictionary)
    : m_dictionary(dictionary), m_settings(settings), m_decoder(m_state, settings)
{
}

void KeyingEngine::start(qint64 now, const QString &collectedCode)
{
    m_protocol.start(now, m_settings);
    m_protocol.setCollectedCode(collectedCode);
    m_shownCode = collectedCode;
    if (m_settings.SpeedTracking)
        carryOut({DecoderStep::ShowSpeed, {}, 0, now}); // the speed the tracking starts from
    advance(now);
}

void KeyingEngine::take(const KeyingEvent &event)
{
    // Decisions due by now must be taken on the old state; after the key change the decoder would
    // no longer see the interval they belong to.
    runUntil(event.at);
    // Set only after the earlier deadlines have run, so their steps still carry the number of the
    // event before.
    m_seen = event.number;
    bool changed = false;
    switch (event.kind) {
    case KeyingEvent::Press:
        changed = m_protocol.press(event.at);
        if (changed) {
            m_interval = event.number;
            if (event.keyer)
                add(DisplayStep::KeyDown, event.at, QString(event.element));
        }
        break;
    case KeyingEvent::Release:
        // Read before release() clears it: the string release() returns is empty for a press that
        // was too short as well as for an ignored release.
        changed = m_state.OnActive;
        if (changed) {
            m_protocol.release(event.at,
                               event.keyer ? std::optional<QChar>(event.element) : std::nullopt);
            m_interval = event.number;
            // The test for equality makes the hint appear once in a run: at the third short press,
            // not again at the fourth.
            if (event.keyer)
                add(DisplayStep::KeyUp, event.at);
            else if (m_protocol.shortPressesInARow() == ShortPressesToExplain)
                add(DisplayStep::ExplainShortPresses, event.at);
        }
        break;
    case KeyingEvent::SetCollectedCode:
        m_protocol.setCollectedCode(event.code);
        m_shownCode = event.code; // the window shows it already
        break;
    }
    showCollectedCode(event.at);
    if (changed)
        advance(event.at); // the key change wakes the decoder
}

void KeyingEngine::runUntil(qint64 now)
{
    // Every pass leaves m_deadline at least 1 ns beyond its own time, so this loop ends.
    while (m_deadline <= now)
        advance(m_deadline);
}

void KeyingEngine::advance(qint64 now)
{
    ++m_passes;
    const KeyingDecoder::Result r = m_decoder.advance(now);
    if (m_observer)
        m_observer(now, r);
    for (const DecoderStep &s : r.steps)
        carryOut(s);
    // A decoder that asks to run again at once would spin its thread (or hang a replay): time
    // moves on regardless.
    m_deadline = std::max(r.nextDeadline, now + 1);
}

void KeyingEngine::carryOut(const DecoderStep &step)
{
    switch (step.kind) {
    case DecoderStep::ClearCodeElement:
        add(DisplayStep::ClearElement, step.dueAt);
        break;
    case DecoderStep::ShowCodeElement:
        add(DisplayStep::ShowElement, step.dueAt, step.text);
        break;
    case DecoderStep::AppendWordSpace:
        add(DisplayStep::AppendWordSpace, step.dueAt);
        break;
    case DecoderStep::DecodeCollectedCode: {
        // The callback queues commands while the codes are being decoded, so their steps come
        // ahead of the text step.
        const std::optional<QString> text =
            m_protocol.decodeCollectedCode(m_dictionary, [this, &step](const QString &command) {
                add(DisplayStep::RunCommand, step.dueAt, command);
            });
        if (text)
            add(DisplayStep::AppendText, step.dueAt, *text);
        showCollectedCode(step.dueAt);
        break;
    }
    case DecoderStep::ShowHoldTime:
        add(DisplayStep::ShowHoldTime, step.dueAt, step.text);
        break;
    case DecoderStep::RunExtCommand:
        add(DisplayStep::RunCommand, step.dueAt, step.text);
        break;
    case DecoderStep::ShowSpeed:
        add(DisplayStep::ShowSpeed, step.dueAt, m_protocol.speedText(),
            FistStatistics::symbols(m_protocol.fistFigures()));
        break;
    }
}

void KeyingEngine::add(DisplayStep::Kind kind, qint64 dueAt, const QString &text,
                       const QString &detail)
{
    m_steps.append({kind, text, detail, m_interval, m_seen, dueAt});
}

void KeyingEngine::showCollectedCode(qint64 dueAt)
{
    if (m_protocol.collectedCode() == m_shownCode)
        return;
    m_shownCode = m_protocol.collectedCode();
    add(DisplayStep::ShowCollectedCode, dueAt, m_shownCode);
}

QList<DisplayStep> KeyingEngine::takeSteps()
{
    return std::exchange(m_steps, {});
}

KeyingSnapshot KeyingEngine::snapshot() const
{
    return {m_state, m_protocol.collectedCode(), m_seen};
}
