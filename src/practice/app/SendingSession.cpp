/*
 * Runs a keying session on a private copy of the settings and gathers what it decodes into one
 * string, which is emitted whole after each change. Each start stops the earlier keying, refreshes
 * the copy, overrides the rows an exercise controls and only then starts the session.
 */
#include "practice/app/SendingSession.h"

#include "morse/KeyingProtocol.h"
#include "settings/ParamIds.h"

// The session is built on m_params, so that member must stay declared before it; start() fills the
// table.
SendingSession::SendingSession(const ParamTable &params, const TMorseCodesArray &dictionary,
                               const ToneSlots &tones, AudioOutput &audio, QObject *parent)
    : QObject(parent), m_source(params), m_session(m_params, dictionary, tones, audio)
{
    m_session.setKeepKeyedLengths(true);
    connect(&m_session, &KeyingSession::textDecoded, this, [this](const QString &text) {
        m_decoded += text;
        emit decodedChanged(m_decoded);
    });
    connect(&m_session, &KeyingSession::wordEnded, this, [this] {
        // Only the last character decoded is passed on, an empty view when there is none yet.
        m_decoded += KeyingProtocol::WordSpaceAfter(QStringView(m_decoded).right(1));
        emit decodedChanged(m_decoded);
    });
    connect(&m_session, &KeyingSession::failed, this, [this](const QString &message) {
        m_session.stop();
        emit failed(message);
    });
}

void SendingSession::start(int wpm)
{
    // Keying ends before its settings change. The refill must precede the overrides below, which
    // it would otherwise overwrite.
    m_session.stop();
    m_params.Refill(m_source.values());
    m_params.SetParam(prmSpeedTracking, QStringLiteral("1"));
    // Practice starts no programs: neither a long press or pause nor a chosen code does here.
    for (int row = prmExtCommandOn; row <= prmOverloadCommand5; ++row)
        m_params.SetParam(row, QString());
    m_params.SetParam(prmKeyerSpeed, QString::number(wpm));
    m_decoded.clear();
    emit decodedChanged(m_decoded);
    m_session.start(QString());
}

void SendingSession::finish()
{
    m_session.stop();
}
