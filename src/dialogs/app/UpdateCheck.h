#pragma once

#include <QObject>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// One update query over HTTP: a GET of the query URL with HTTP/1.1, redirects not followed
// (a redirect is an error like any status but 200), a total time-out and a cap on the body's
// size. The result is "Latest", "Error" or the reply text (ClassifyUpdateReply).
// Each query creates and releases its own HTTP client. Lives on the GUI thread.
class UpdateCheck : public QObject
{
    Q_OBJECT
public:
    explicit UpdateCheck(QObject *parent = nullptr);
    ~UpdateCheck() override;

    // Starts a query, cancelling one still running (its finished() never comes).
    void start(const QString &url, int timeoutMs);
    // Drops a running query without a result.
    void cancel();
    bool isRunning() const { return m_reply != nullptr; }

signals:
    void finished(const QString &result);

private:
    void readBody();
    void complete();
    void fail();
    void release();

    QNetworkAccessManager *m_manager = nullptr;
    QNetworkReply *m_reply = nullptr;
    QTimer *m_deadline = nullptr;
    QByteArray m_body;
};

// Runs one query and waits for its result, with the busy cursor shown and no user input
// handled until it is there (the Check Update command). The cursor is restored on every way out.
QString QueryUpdate(const QString &url, int timeoutMs);
QString QueryUpdate(const QString &url);
