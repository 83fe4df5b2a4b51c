#include "morse/KeyingDecoder.h"

#include "morse/HoldTime.h"
#include "settings/MorseTiming.h"

#include <algorithm>

namespace {
constexpr qint64 NsPerMs = 1000000;
// About 115 days: keeps every stamp sum far from overflowing 64 bits.
constexpr qint64 MaxThresholdMs = 10000000000LL;

// A keyer's timing is exact, so its gaps end a character and a word halfway between the
// rhythm's lengths: after 2 units of silence (between an element gap and a character gap) and
// after 5 (between a character gap and a word gap).
constexpr qint64 KeyerCharGapUnits = qint64(StandardRhythm.elementGap + StandardRhythm.charGap) / 2;
constexpr qint64 KeyerWordGapUnits = qint64(StandardRhythm.charGap + StandardRhythm.wordGap) / 2;
static_assert(KeyerCharGapUnits == 2 && KeyerWordGapUnits == 5);

qint64 recurring(qint64 ns)
{
    return std::max(ns, NsPerMs);
}
} // namespace

qint64 KeyingDecoder::msToNs(qint64 ms)
{
    return std::clamp(ms, -MaxThresholdMs, MaxThresholdMs) * NsPerMs;
}

KeyingDecoder::KeyingDecoder(KeyingState &state, const DecoderSettings &settings)
    : m_state(state), m_settings(settings), m_extOn(recurring(msToNs(settings.ExtOnTime))),
      m_extOff(recurring(msToNs(settings.ExtOffTime))),
      m_labels(recurring(msToNs(settings.LabelsUpdateTime)))
{
    // A dot time of 0 or less counts as the default, as everywhere else.
    m_settings.DotTime = settings.DotTime > 0 ? settings.DotTime : DefaultDotTime;
}

PressThresholds KeyingDecoder::PressThresholdsFor(const DecoderSettings &settings,
                                                  const KeyingState &state)
{
    const qint64 reject = msToNs(settings.RejectTime);
    if (settings.SpeedTracking)
        return {state.TrackedDot, state.TrackedDash, reject};
    return {msToNs(settings.DotTime > 0 ? settings.DotTime : DefaultDotTime),
            msToNs(settings.DashTime), reject};
}

GapThresholds KeyingDecoder::GapThresholdsFor(const DecoderSettings &settings,
                                              const KeyingState &state)
{
    if (settings.KeyerMode != 0)
        return {recurring(KeyerCharGapUnits * settings.unitNs()),
                recurring(KeyerWordGapUnits * settings.unitNs())};
    if (settings.SpeedTracking)
        return {recurring(state.TrackedCharGap), recurring(state.TrackedWordGap)};
    return {recurring(msToNs(settings.CharGapTime)), recurring(msToNs(settings.WordGapTime))};
}

std::optional<QString> KeyingDecoder::ElementFor(const PressThresholds &thresholds,
                                                 qint64 onLengthNs)
{
    if (onLengthNs >= thresholds.reject)
        return QString();
    if (onLengthNs >= thresholds.dash)
        return QStringLiteral("-");
    if (onLengthNs >= thresholds.dot)
        return QStringLiteral(".");
    return std::nullopt;
}

DecoderStep KeyingDecoder::step(DecoderStep::Kind kind, const QString &text, qint64 interval,
                                qint64 dueAt)
{
    DecoderStep s{kind, text, interval, dueAt};
    return s;
}

bool KeyingDecoder::gapArmed(qint64 mark) const
{
    // The keyer's gaps end a character and a word once per silence: nothing it sends can
    // change what a repeated step would find, and an idle keyer then costs no wake-ups.
    return m_settings.KeyerMode == 0 || mark == 0;
}

bool KeyingDecoder::offPass(qint64 now, Result &result)
{
    if (!m_state.OffActive)
        return false;
    const qint64 start = m_state.OffStart;
    bool acted = false;
    if (start != m_clearedOff) {
        m_clearedOff = start;
        result.steps << step(DecoderStep::ClearCodeElement, {}, start, start);
        acted = true;
    }
    const qint64 d = now - start;
    m_last = d;
    const GapThresholds gaps = GapThresholdsFor(m_settings, m_state);
    const qint64 extMark = m_state.ExtOffMark;
    const qint64 wordMark = m_state.WordGapMark;
    const qint64 charMark = m_state.CharGapMark;
    if (!m_settings.ExtOffCommand.isEmpty() && !m_state.ExtOffFired && d - extMark >= m_extOff) {
        m_state.ExtOffMark = d;
        m_state.ExtOffFired = true;
        result.steps << step(DecoderStep::RunExtCommand, m_settings.ExtOffCommand, start,
                             start + extMark + m_extOff);
        return true;
    }
    if (gapArmed(wordMark) && d - wordMark >= gaps.wordGap) {
        m_state.WordGapMark = d;
        result.steps << step(DecoderStep::AppendWordSpace, {}, start,
                             start + wordMark + gaps.wordGap);
        return true;
    }
    if (gapArmed(charMark) && d - charMark >= gaps.charGap) {
        m_state.CharGapMark = d;
        const qint64 due = start + charMark + gaps.charGap;
        result.steps << step(DecoderStep::DecodeCollectedCode, {}, start, due);
        if (m_settings.SpeedTracking && charMark == 0)
            result.steps << step(DecoderStep::ShowSpeed, {}, start, due);
        return true;
    }
    return acted;
}

bool KeyingDecoder::onPass(qint64 now, Result &result)
{
    // A keyer's element is known when it starts and has no long-ON command.
    if (!m_state.OnActive || m_settings.KeyerMode != 0)
        return false;
    const qint64 start = m_state.OnStart;
    const qint64 d = now - start;
    m_last = d;
    const qint64 extMark = m_state.ExtOnMark;
    if (!m_settings.ExtOnCommand.isEmpty() && !m_state.ExtOnFired && d - extMark >= m_extOn) {
        m_state.ExtOnMark = d;
        m_state.ExtOnFired = true;
        result.steps << step(DecoderStep::RunExtCommand, m_settings.ExtOnCommand, start,
                             start + extMark + m_extOn);
        return true;
    }
    const PressThresholds t = PressThresholdsFor(m_settings, m_state);
    const std::optional<QString> element = ElementFor(t, d);
    if (!element || (start == m_shownOn && *element == m_shownElement))
        return false;
    m_shownOn = start;
    m_shownElement = *element;
    const qint64 threshold = d >= t.reject ? t.reject : d >= t.dash ? t.dash : t.dot;
    result.steps << step(DecoderStep::ShowCodeElement, *element, start, start + threshold);
    return true;
}

qint64 KeyingDecoder::nextDeadline(qint64 now) const
{
    qint64 next = m_state.HoldShownAt + m_labels;
    if (m_state.OffActive) {
        const qint64 start = m_state.OffStart;
        if (!m_settings.ExtOffCommand.isEmpty() && !m_state.ExtOffFired)
            next = std::min(next, start + m_state.ExtOffMark + m_extOff);
        const GapThresholds gaps = GapThresholdsFor(m_settings, m_state);
        const qint64 wordMark = m_state.WordGapMark;
        const qint64 charMark = m_state.CharGapMark;
        if (gapArmed(wordMark))
            next = std::min(next, start + wordMark + gaps.wordGap);
        if (gapArmed(charMark))
            next = std::min(next, start + charMark + gaps.charGap);
    }
    if (m_state.OnActive && m_settings.KeyerMode == 0) {
        const qint64 start = m_state.OnStart;
        if (!m_settings.ExtOnCommand.isEmpty() && !m_state.ExtOnFired)
            next = std::min(next, start + m_state.ExtOnMark + m_extOn);
        const PressThresholds t = PressThresholdsFor(m_settings, m_state);
        for (const qint64 threshold : {t.dot, t.dash, t.reject}) {
            if (start + threshold > now)
                next = std::min(next, start + threshold);
        }
    }
    return next;
}

KeyingDecoder::Result KeyingDecoder::advance(qint64 now)
{
    Result result;
    // Passes at the same instant until none acts: each rule fires at most once per instant
    // (its mark then equals the length), so this ends after a few passes.
    for (int pass = 0; pass < 16; ++pass) {
        const bool offActed = offPass(now, result);
        const bool onActed = onPass(now, result);
        if (!offActed && !onActed)
            break;
    }

    const qint64 shownAt = m_state.HoldShownAt;
    if (now - shownAt >= m_labels) {
        m_state.HoldShownAt = now;
        const qint64 interval = m_state.OnActive ? m_state.OnStart : m_state.OffStart;
        // Rounded to the nearest millisecond.
        const qint64 lastMs = (m_last >= 0 ? m_last + NsPerMs / 2 : m_last - NsPerMs / 2) / NsPerMs;
        const QString text = FormatHoldTime(m_settings.TimeMode, lastMs, m_settings.DotTime);
        if (interval != m_holdInterval || text != m_holdText) {
            m_holdInterval = interval;
            m_holdText = text;
            result.steps << step(DecoderStep::ShowHoldTime, text, interval, shownAt + m_labels);
        }
    }
    result.nextDeadline = nextDeadline(now);
    // A character decided while tracking moves the thresholds: look again once it has run.
    if (m_settings.SpeedTracking &&
        std::any_of(result.steps.cbegin(), result.steps.cend(), [](const DecoderStep &s) {
            return s.kind == DecoderStep::DecodeCollectedCode;
        }))
        result.nextDeadline = std::min(result.nextDeadline, now + NsPerMs);
    return result;
}
