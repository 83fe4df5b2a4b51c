/*
 * Runs one HTTP query at a time and turns the way it ends into a single result string. start()
 * sends the request and arms the deadline; readBody() then gathers data until complete()
 * classifies it, or until fail() reports an error for a time-out or an oversized body. All these
 * ends, and cancel(), go through release(), which leaves m_reply null, the mark that no query is
 * running. QueryUpdate() wraps this in a local event loop for callers that need the answer before
 * going on.
 */
#include "dialogs/app/UpdateCheck.h"

#include "dialogs/UpdateQuery.h"
#include "platform/app/BusyCursor.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

UpdateCheck::UpdateCheck(QObject *parent) : QObject(parent)
{
    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, &UpdateCheck::fail);
}

UpdateCheck::~UpdateCheck()
{
    release();
}

void UpdateCheck::start(const QString &url, int timeoutMs)
{
    release();
    m_manager = new QNetworkAccessManager(this);
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateCheck::readBody);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateCheck::complete);
    m_deadline->start(timeoutMs);
}

void UpdateCheck::cancel()
{
    release();
}

void UpdateCheck::readBody()
{
    if (!m_reply)
        return;
    m_body += m_reply->readAll();
    // Stop reading an oversized reply at once instead of holding all of it.
    if (m_body.size() > MaxUpdateReplySize)
        fail();
}

void UpdateCheck::complete()
{
    if (!m_reply)
        return;
    m_body += m_reply->readAll();
    const bool ok = m_reply->error() == QNetworkReply::NoError;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString result = ClassifyUpdateReply(ok, status, m_body);
    // Released before the signal, so a slot that starts the next query from finished() does not
    // have it torn down here; the result is already a separate string when m_body is cleared.
    release();
    emit finished(result);
}

void UpdateCheck::fail()
{
    if (!m_reply)
        return;
    release();
    emit finished(UpdateResultError);
}

void UpdateCheck::release()
{
    m_deadline->stop();
    m_body.clear();
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        // abort() can emit finished() at once, so the member is cleared and the connections cut
        // first; otherwise complete() would report a result for a dropped query.
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        // Deleted later because release() can run inside a slot that this reply's own signal
        // called.
        reply->deleteLater();
    }
    if (m_manager) {
        m_manager->deleteLater();
        m_manager = nullptr;
    }
}

QString QueryUpdate(const QString &url, int timeoutMs)
{
    BusyCursor busy;
    UpdateCheck check;
    QEventLoop loop;
    QString result = UpdateResultError;
    // Covers a result that arrives inside start(): quit() has no effect on a loop not yet running,
    // and exec() would then wait for a signal already gone.
    bool done = false;
    QObject::connect(&check, &UpdateCheck::finished, &loop, [&](const QString &r) {
        result = r;
        done = true;
        loop.quit();
    });
    check.start(url, timeoutMs);
    // The windows take no input meanwhile, so no command (a second check, Exit) can run
    // inside this one; painting and the network go on.
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

QString QueryUpdate(const QString &url)
{
    return QueryUpdate(url, UpdateQueryTimeoutMs);
}
