#include "morse/app/KeyingSession.h"

#include "localization/FurtherTexts.h"
#include "morse/DecoderSettings.h"
#include "morse/app/TKeyerThread.h"
#include "morse/app/TMorseThread.h"
#include "platform/AudioOutput.h"
#include "platform/VirtualKeys.h"
#include "settings/ParamTable.h"
#include "sound/app/TPlayTextAsMorseThread.h"
#include "sound/app/ToneSlots.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <memory>

namespace {

constexpr int VkEscape = 27;

// The paddle a key is, if any: the dash key first, so a dot key of "any Ctrl" leaves the right
// Ctrl to a dash key set to it.
std::optional<IambicKeyer::Element> paddleFor(int dotKey, int dashKey, int key, int sidedKey)
{
    if (KeyCodeMatches(dashKey, key, sidedKey))
        return IambicKeyer::Element::Dash;
    if (KeyCodeMatches(dotKey, key, sidedKey))
        return IambicKeyer::Element::Dot;
    return std::nullopt;
}

} // namespace

KeyingSession::KeyingSession(ParamTable &params, const TMorseCodesArray &dictionary,
                             const ToneSlots &tones, AudioOutput &audio, QObject *parent)
    : QObject(parent), m_params(params), m_dictionary(dictionary), m_tones(tones), m_audio(audio)
{
}

KeyingSession::~KeyingSession()
{
    // The playback's wait loop runs inside a command: it ends first, then the telegraph.
    CancelPlayback();
    if (m_playThread)
        m_playThread->wait();
    stop();
}

bool KeyingSession::running() const
{
    return m_decoder != nullptr;
}

KeyingSnapshot KeyingSession::snapshot() const
{
    return m_decoder ? m_decoder->snapshot() : KeyingSnapshot{};
}

int KeyingSession::inputKey() const
{
    return m_params.GetParamInt(prmInputKeyCode);
}

void KeyingSession::start(const QString &collectedCode)
{
    if (m_decoder)
        return;
    DecoderSettings settings = ReadDecoderSettings(m_params);
    settings.KeepKeyedLengths = m_keepKeyed;
    const quint64 run = ++m_run;
    m_dotTime = qint32(settings.DotTime);
    m_keyDown = false;
    m_keyEvent = 0;
    m_codeSetAt = 0;
    m_shownCode = collectedCode;
    m_decoder = new TMorseThread(m_dictionary, this);
    m_decoder->SetParameters(settings);
    m_decoder->setStepHandler([this](const DisplayStep &step) { carryOut(step); });
    // A command that cannot start fails inside a step: the report comes back queued, after
    // the step has returned, with the run it belongs to.
    connect(
        m_decoder, &TMorseThread::failed, this,
        [this, run](const QString &message) { emit failed(message, run); }, Qt::QueuedConnection);
    m_decoder->startKeying(collectedCode);
    if (settings.KeyerMode != 0)
        startKeyer();
}

void KeyingSession::startKeyer()
{
    const DecoderSettings &settings = m_decoder->settings();
    m_dotPaddleKey = inputKey();
    m_dashPaddleKey = m_params.GetParamInt(prmDashKeyCode);
    m_keyer = new TKeyerThread(
        m_audio, settings.KeyerMode == 2 ? IambicKeyer::Mode::B : IambicKeyer::Mode::A,
        settings.unitNs(), this);
    m_keyer->setTone(m_tones.KeyToneImage);
    // Each element goes to the decoder as soon as it is decided: it takes the element in when
    // it starts, before any gap decision that the element ends. The keyer ends before the
    // decoder does (stop()), so the decoder outlives every report.
    m_keyer->onDecided([this](const IambicKeyer::Sent &sent) { keyerElement(sent); });
    m_keyer->start();
}

void KeyingSession::keyerElement(const IambicKeyer::Sent &sent)
{
    if (!m_decoder)
        return;
    KeyingEvent event;
    event.keyer = true;
    event.element = sent.element == IambicKeyer::Element::Dash ? u'-' : u'.';
    event.at = sent.start;
    m_decoder->post(event);
    event.kind = KeyingEvent::Release;
    event.at = sent.end;
    m_decoder->post(event);
}

void KeyingSession::stop()
{
    if (!m_decoder)
        return;
    // The keyer first: it reports to the decoder.
    if (m_keyer) {
        m_keyer->Stop();
        delete m_keyer;
        m_keyer = nullptr;
    }
    m_decoder->Stop();
    m_keyed = m_decoder->keyedLengths();
    delete m_decoder;
    m_decoder = nullptr;
    if (m_keyDown)
        stopSideTone();
    m_keyDown = false;
}

void KeyingSession::stopSideTone()
{
    if (m_tones.KeyToneImage)
        m_audio.stopAll();
}

void KeyingSession::keyDown(int key, int sidedKey)
{
    if (m_playThread && key == VkEscape) {
        CancelPlayback();
        stopSideTone();
    }
    if (m_keyer) {
        if (const auto paddle = paddleFor(m_dotPaddleKey, m_dashPaddleKey, key, sidedKey))
            m_keyer->paddle(*paddle, true);
        return;
    }
    if (!m_decoder || m_keyDown || !KeyCodeMatches(inputKey(), key, sidedKey))
        return;
    if (m_tones.KeyToneImage) {
        try {
            m_audio.play(m_tones.KeyToneImage, true);
        } catch (...) {
            // A tone that cannot sound must not stop the keying.
        }
    }
    KeyingEvent press;
    press.kind = KeyingEvent::Press;
    m_keyEvent = m_decoder->post(press).number;
    m_keyDown = true;
    emit keyShown(true);
}

void KeyingSession::keyUp(int key, int sidedKey)
{
    if (m_keyer) {
        if (const auto paddle = paddleFor(m_dotPaddleKey, m_dashPaddleKey, key, sidedKey))
            m_keyer->paddle(*paddle, false);
        return;
    }
    if (!m_decoder || !m_keyDown || !KeyCodeMatches(inputKey(), key, sidedKey))
        return;
    // Stamped before the tone stops: a player that is slow to stop (its server gone) must not
    // lengthen the press.
    KeyingEvent release;
    release.kind = KeyingEvent::Release;
    release.at = KeyingState::now();
    stopSideTone();
    // The element is the one the press's length gives: the decoder adds it to the code even
    // when the element box was cleared meanwhile.
    m_keyEvent = m_decoder->post(release).number;
    m_keyDown = false;
    emit keyShown(false);
    emit elementCleared();
}

void KeyingSession::focusLost()
{
    // A key released while another window has the focus never reaches us: losing the focus
    // while the key is down counts as its release, or the ON interval and the tone never end.
    // The keyer finishes the element it sends, as when both paddles are released.
    if (m_keyer)
        m_keyer->releaseAll();
    else if (m_keyDown)
        keyUp(inputKey(), 0);
}

void KeyingSession::setCollectedCode(const QString &code)
{
    if (!m_decoder || code == m_shownCode)
        return;
    m_shownCode = code;
    KeyingEvent event;
    event.kind = KeyingEvent::SetCollectedCode;
    event.code = code;
    m_codeSetAt = m_decoder->post(event).number;
}

void KeyingSession::toneChanged()
{
    if (m_keyer)
        m_keyer->setTone(m_tones.KeyToneImage);
}

Qt::KeyboardModifiers KeyingSession::keyModifiers() const
{
    if (!m_decoder)
        return Qt::NoModifier;
    Qt::KeyboardModifiers keys = ModifierOfVirtualKey(inputKey());
    if (m_keyer)
        keys |= ModifierOfVirtualKey(m_dashPaddleKey);
    return keys;
}

void KeyingSession::carryOut(const DisplayStep &step)
{
    switch (step.kind) {
    case DisplayStep::KeyDown:
    case DisplayStep::KeyUp:
        m_keyDown = step.kind == DisplayStep::KeyDown;
        m_keyEvent = step.interval;
        emit keyShown(m_keyDown);
        if (m_keyDown)
            emit elementShown(step.text);
        else
            emit elementCleared();
        break;
    case DisplayStep::ClearElement:
        // A clear decided for a silence that has ended since would wipe the element of the
        // press that followed it.
        if (!m_keyDown && step.interval == m_keyEvent)
            emit elementCleared();
        break;
    case DisplayStep::ShowElement:
        if (m_keyDown && step.interval == m_keyEvent)
            emit elementShown(step.text);
        break;
    case DisplayStep::ShowCollectedCode:
        // Decided before the code box was rewritten: the box as rewritten stands.
        if (step.seen >= m_codeSetAt) {
            m_shownCode = step.text;
            emit collectedCodeShown(step.text);
        }
        break;
    case DisplayStep::AppendText:
        if (step.seen >= m_codeSetAt)
            emit textDecoded(step.text);
        break;
    case DisplayStep::AppendWordSpace:
        emit wordEnded();
        break;
    case DisplayStep::ShowHoldTime:
        emit holdTimeShown(step.text);
        break;
    case DisplayStep::RunCommand:
        if (m_decoder)
            m_decoder->RunExtCommand(step.text);
        break;
    case DisplayStep::ShowSpeed:
        emit speedShown(step.text, step.detail);
        break;
    case DisplayStep::ExplainShortPresses:
        emit statusMessage(GetFurtherText(ftShortPresses).arg(m_dotTime));
        break;
    }
}

void KeyingSession::StartPlayback(const QByteArray &text, bool isMorse, qint64 dotLength,
                                  qint64 dashLength, qint64 elementGap, qint64 charGap,
                                  qint64 wordGap)
{
    auto thread = std::make_unique<TPlayTextAsMorseThread>(m_audio, m_dictionary, m_tones);
    m_playThread = thread.get();
    struct ClearReference
    {
        KeyingSession &session;
        TPlayTextAsMorseThread &thread;
        ~ClearReference()
        {
            // Only an exception leaves the wait loop early: the thread must still end first.
            if (thread.isRunning()) {
                thread.cancel();
                thread.wait();
            }
            session.m_playThread = nullptr;
        }
    } clearReference{*this, *thread};
    thread->PlayText = text;
    thread->IsMorse = isMorse;
    thread->DotLength = dotLength;
    thread->DashLength = dashLength;
    thread->ElementGap = elementGap;
    thread->CharGap = charGap;
    thread->WordGap = wordGap;
    thread->start();
    while (!thread->wait(QDeadlineTimer(50)))
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (const std::exception_ptr failure = thread->failure())
        std::rethrow_exception(failure);
}

void KeyingSession::CancelPlayback()
{
    if (m_playThread)
        m_playThread->cancel();
}
