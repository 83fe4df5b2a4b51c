// The update check and the about box against a real HTTP server on 127.0.0.1, run by the test.
#include "AppFixture.h"
#include "dialogs/UpdateQuery.h"
#include "dialogs/app/TfmAbout.h"
#include "dialogs/app/UpdateCheck.h"
#include "localization/UIStrings.h"
#include "settings/ProgramInfo.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {

// A tiny HTTP/1.1 server: answers every request with the configured reply, or holds the
// connection open without answering. Records each request line.
class TestServer : public QObject
{
public:
    int status = 200;
    QByteArray body;
    QByteArray extraHeaders;
    // While false, requests are still recorded but their sockets go into held. reply() sets it
    // back to true for later requests and leaves the held ones waiting.
    bool answer = true;
    QStringList requests;         // request lines, e.g. "GET /update.php?... HTTP/1.1"
    QList<bool> busyCursorDuring; // was the busy cursor shown when each request arrived
    // The sockets delete themselves after disconnecting. QPointer turns null then, so an entry
    // must be tested before use; the entry itself stays in the list.
    QList<QPointer<QTcpSocket>> held;

    TestServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
        // No port is given, so the system picks a free one. If listening fails, port() returns 0,
        // which init() checks.
        m_server.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString &path = QStringLiteral("/update.php")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
    }
    void reply(int code, const QByteArray &content, const QByteArray &headers = {})
    {
        answer = true;
        status = code;
        body = content;
        extraHeaders = headers;
    }
    // The redirect target always answers "latest".
    void respond(QTcpSocket *socket, bool redirectTarget = false)
    {
        // The redirect target ignores the configured status; with it, /latest.txt would answer
        // with 301 or 302 again.
        const int code = redirectTarget ? 200 : status;
        const QByteArray content = redirectTarget ? QByteArray("latest") : body;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(code) + " Test\r\n";
        // extraHeaders must bring its own closing line break, because the "\r\n" after it is the
        // blank line that ends the header. Content-Length counts the bytes of the content.
        out += "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(content.size()) +
               "\r\nConnection: close\r\n" + (redirectTarget ? QByteArray() : extraHeaders) +
               "\r\n" + content;
        socket->write(out);
        // Qt writes out what is still waiting before it closes the connection, so the large body
        // of the 64 KiB row is sent too.
        socket->disconnectFromHost();
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // A request may arrive in pieces, so each connection collects its own bytes. The
            // buffer has to outlive this function and is freed together with its socket.
            auto *buffer = new QByteArray;
            QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                *buffer += socket->readAll();
                // The blank line ends the header. The queries are GET requests without a body, so
                // nothing after it is needed; until it arrives the lambda just waits for more
                // data.
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                requests << QString::fromLatin1(buffer->left(buffer->indexOf("\r\n")));
                // Client and server share one thread, so this slot runs while the client is
                // waiting and sees the cursor the user would see at that moment.
                busyCursorDuring << (QGuiApplication::overrideCursor() != nullptr);
                // Emptied so that further bytes on the same connection do not record the same
                // request a second time.
                buffer->clear();
                if (requests.constLast().startsWith(QStringLiteral("GET /latest.txt")))
                    respond(socket, true);
                else if (answer)
                    respond(socket);
                else
                    held << socket;
            });
        }
    }

    // The sockets are children of this server, so deleting it also frees those that were held and
    // never answered.
    QTcpServer m_server;
};

// What a message box showed.
struct SeenBox
{
    // Tells "no box came up" from a box whose texts are empty.
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
};

// Runs a command and records (then closes) the message box it opens, if any.
SeenBox runAndCatchBox(const std::function<void()> &command)
{
    SeenBox seen;
    // The command does not return while its modal box is open, so the box has to be caught from a
    // timer, which keeps firing inside the box's own event loop.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The cast gives null when no modal window is open or when it is some other kind of
        // window; the next tick, 10 ms later, tries again.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Everything is copied before the click, because the box may be gone once it is closed.
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.format = box->textFormat();
        // Ends the box's event loop and lets command() return. The box must have an Ok button, or
        // button() gives null.
        box->button(QMessageBox::Ok)->click();
    });
    // Has to start before the command, which comes back only after the box is closed. A command
    // that opens no box simply returns, with shown still false.
    poll.start();
    command();
    return seen;
}

QStringList lines(const QPlainTextEdit *memo)
{
    // Empty parts are kept. A version text of "latest\n" breaks the status in two, and the last
    // line is then " is available".
    return memo->toPlainText().split(u'\n');
}

// How the server side behaves in a table row. The rows carry it as an int, and serve() turns it
// into server settings or another address.
enum Mode
{
    Reply,
    Redirect,
    Refused,
    Silent
};

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void checkUpdateCommand_data();
    void checkUpdateCommand();
    void aboutBoxStatus_data();
    void aboutBoxStatus();

    void queryIsOneHttp11GetWithBusyCursor();
    void versionFormatWithoutPlaceholderShowsUnchanged();
    void fillDoesNotBlockAndShowsStatusLater();
    void newerFillDropsOlderQuery();
    void aboutCommandTogglesAndQueriesOnlyWhenShowing();
    void okButtonHidesUnlessSurpriseWordInMemo();
    void webAddressLabelOpensWebPage();

private:
    void replyTable();
    void serve(int mode, int status, const QByteArray &body);

    // A new server for each row, made in init() and deleted in cleanup(), so the request list
    // starts empty and counts can be compared exactly.
    TestServer *m_server = nullptr;
    // The main window, made by the tests of its menu commands only; the about box's own tests
    // run on a box of their own.
    TfMain &mainWindow();

    std::unique_ptr<AppFixture> m_fixture;
    // Either this box or the one inside m_fixture is alive, and m_about points to that one. init()
    // makes this box; mainWindow() swaps it for the application's.
    std::unique_ptr<TfmAbout> m_ownAbout;
    TfmAbout *m_about = nullptr;
    QString m_refusedUrl;
};

void TestUpdateCheck::init()
{
    // The texts are one shared object, and a test below replaces some of them, so each test starts
    // by putting the initial ones back.
    UIStrings::instance().setLines(UIStrings::InitialTexts());
    m_server = new TestServer;
    QVERIFY(m_server->port() != 0);
    // Leads the query to this test's own server. serve() may put another address in its place
    // before the query is sent.
    qputenv(UpdateUrlVariable, m_server->url().toUtf8());
    // A port that was just listened on and closed refuses connections.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    // The port is read before close(), since a closed server reports port 0.
    m_refusedUrl = QStringLiteral("http://127.0.0.1:%1/update.php").arg(closed.serverPort());
    closed.close();
    m_ownAbout = std::make_unique<TfmAbout>();
    m_about = m_ownAbout.get();
}

TfMain &TestUpdateCheck::mainWindow()
{
    // The test's own box goes away before the application brings its own. Pointers and signal
    // spies on the old box are dead after this, so call mainWindow() first and attach a spy to
    // m_about afterwards.
    m_ownAbout.reset();
    m_fixture = std::make_unique<AppFixture>();
    m_about = &m_fixture->app->fmAbout;
    return m_fixture->app->fMain;
}

void TestUpdateCheck::cleanup()
{
    // The windows go before the server they talk to, and m_about is cleared because it pointed
    // into one of them.
    m_fixture.reset();
    m_ownAbout.reset();
    delete m_server;
    m_about = nullptr;
    m_server = nullptr;
    qunsetenv(UpdateUrlVariable);
    // A busy cursor that was not taken back is counted against the test that left it, not against
    // the next one.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestUpdateCheck::serve(int mode, int status, const QByteArray &body)
{
    switch (mode) {
    case Reply:
        m_server->reply(status, body);
        break;
    case Redirect:
        // The target would answer "latest": following the redirect would hide the error.
        m_server->reply(status, QByteArray(),
                        "Location: " + m_server->url(QStringLiteral("/latest.txt")).toUtf8() +
                            "\r\n");
        break;
    case Refused:
        // The server keeps running, but the query no longer goes to it. The row's status and body
        // are not used here.
        qputenv(UpdateUrlVariable, m_refusedUrl.toUtf8());
        break;
    case Silent:
        m_server->answer = false;
        break;
    }
}

// One table for both users of the query, so the menu command and the about box meet the same
// replies. The command's test reads icon and message, the about box's test reads aboutLine.
void TestUpdateCheck::replyTable()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("icon"); // NoIcon: no message box
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("aboutLine");

    const int info = QMessageBox::Information;
    const int error = QMessageBox::Critical;
    const QString latestMsg = QStringLiteral("You already have a latest version");
    const QString latestLine = QStringLiteral("Your current version is the latest");
    const QString errorMsg = QStringLiteral("Error in Connection");
    const QString errorLine = QStringLiteral("Information about updates is unavailable");

    QTest::newRow("latest") << int(Reply) << 200 << QByteArray("latest") << info << latestMsg
                            << latestLine;
    // Three spellings with one expected result: the word is recognised whatever its case.
    QTest::newRow("Latest") << int(Reply) << 200 << QByteArray("Latest") << info << latestMsg
                            << latestLine;
    QTest::newRow("LATEST") << int(Reply) << 200 << QByteArray("LATEST") << info << latestMsg
                            << latestLine;
    // The line break stays part of the version text; the about box shows it on two lines.
    QTest::newRow("latest with a line break")
        << int(Reply) << 200 << QByteArray("latest\n") << info
        << QStringLiteral("Version: \"latest\n\"") << QStringLiteral(" is available");
    // The same version appears in two forms: in quotes in the message box, without quotes in the
    // about box.
    QTest::newRow("new version 1.25.0") << int(Reply) << 200 << QByteArray("1.25.0") << info
                                        << QStringLiteral("Version: \"1.25.0\"")
                                        << QStringLiteral("New version: 1.25.0 is available");
    // The tags must stay visible. Reading the text back gives them in either format, so
    // checkUpdateCommand() also compares the box's format with PlainText.
    QTest::newRow("markup shown as plain text")
        << int(Reply) << 200 << QByteArray("<b>2.0</b>") << info
        << QStringLiteral("Version: \"<b>2.0</b>\"")
        << QStringLiteral("New version: <b>2.0</b> is available");
    // With an empty answer the command opens no box. The about box still gets its heading,
    // followed by an empty last line.
    QTest::newRow("empty body") << int(Reply) << 200 << QByteArray() << int(QMessageBox::NoIcon)
                                << QString() << QString();
    // The status is 200 here, so it is the word in the body that leads to the connection error.
    QTest::newRow("server text Error")
        << int(Reply) << 200 << QByteArray("Error") << error << errorMsg << errorLine;
    QTest::newRow("301 redirect") << int(Redirect) << 301 << QByteArray() << error << errorMsg
                                  << errorLine;
    QTest::newRow("302 redirect") << int(Redirect) << 302 << QByteArray() << error << errorMsg
                                  << errorLine;
    // This body and the one in the 500 row would be good answers with status 200, so these rows
    // show that the status counts and not the text alone.
    QTest::newRow("404 not found")
        << int(Reply) << 404 << QByteArray("latest") << error << errorMsg << errorLine;
    QTest::newRow("500 server error")
        << int(Reply) << 500 << QByteArray("1.25.0") << error << errorMsg << errorLine;
    QTest::newRow("connection refused")
        << int(Refused) << 0 << QByteArray() << error << errorMsg << errorLine;
    // Nothing is ever sent back, so this row lasts as long as the client's own time-out.
    QTest::newRow("server never answers: time-out")
        << int(Silent) << 0 << QByteArray() << error << errorMsg << errorLine;
    // 64 * 1024 + 1 is 65537 bytes, one more than 64 KiB. Without the limit the long run of digits
    // would be shown as a version.
    QTest::newRow("body over 64 KiB")
        << int(Reply) << 200 << QByteArray(64 * 1024 + 1, '1') << error << errorMsg << errorLine;
}

void TestUpdateCheck::checkUpdateCommand_data()
{
    replyTable();
}

void TestUpdateCheck::checkUpdateCommand()
{
    QFETCH(int, mode);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, icon);
    QFETCH(QString, message);
    // Before mainWindow() and before the click, because the address and the reply must be in place
    // when the query starts.
    serve(mode, status, body);
    m_server->held.clear();

    TfMain &fMain = mainWindow();
    const SeenBox box = runAndCatchBox([&fMain] { TfMain::Click(fMain.menu().miCheckUpdate); });
    // Checked before the branches below, so it holds for answers, errors and the silent case
    // alike.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    if (icon == QMessageBox::NoIcon) {
        QVERIFY(!box.shown);
        // A missing box alone could also mean that nothing was asked; the count shows that the
        // query did take place.
        QCOMPARE(m_server->requests.size(), 1);
        return;
    }
    QVERIFY(box.shown);
    QCOMPARE(box.title, QStringLiteral("Information about available updates"));
    QCOMPARE(box.text, message);
    QCOMPARE(int(box.icon), icon);
    QCOMPARE(box.format, Qt::PlainText);
    // Redirects are not followed: only the one query reached the server.
    if (mode != Refused)
        QCOMPARE(m_server->requests.size(), 1);
}

void TestUpdateCheck::aboutBoxStatus_data()
{
    replyTable();
}

void TestUpdateCheck::aboutBoxStatus()
{
    QFETCH(int, mode);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, aboutLine);
    serve(mode, status, body);

    // Attached before the fill, so the signal cannot be missed.
    QSignalSpy shown(m_about, &TfmAbout::updateStatusShown);
    m_about->FillAboutBox();
    // The limit must outlast the client's time-out in the row where the server stays silent.
    QVERIFY(shown.wait(15000));
    QCOMPARE(lines(m_about->mDescription).constLast(), aboutLine);
    QCOMPARE(m_about->mDescription->toPlainText().count(QStringLiteral("UPDATES:")), 1);
    QVERIFY(m_about->mDescription->toPlainText().startsWith(TfmAbout::DescriptionText));
    QCOMPARE(m_about->windowTitle(), QStringLiteral("Keywren About"));
    QCOMPARE(m_about->lProductVersion->text(),
             QStringLiteral("Keywren v") + QStringLiteral(KEYWREN_VERSION));
}

void TestUpdateCheck::queryIsOneHttp11GetWithBusyCursor()
{
    m_server->reply(200, "latest");
    // The server answers from this same thread, so the call has to handle events while it waits.
    // "latest" comes back as "Latest", the one spelling callers get.
    QCOMPARE(QueryUpdate(BuildUpdateQuery()), QStringLiteral("Latest"));
    QCOMPARE(m_server->requests.size(), 1);
    const QString line = m_server->requests.first();
    // Fixes the order n, v, s at the start of the query. The value of s is left open, and h is
    // looked for separately, wherever it stands.
    QVERIFY2(line.startsWith(QStringLiteral("GET /update.php?n=Keywren&v=" KEYWREN_VERSION "&s=")),
             qPrintable(line));
    QVERIFY2(line.contains(QStringLiteral("&h=")), qPrintable(line));
    QVERIFY2(line.endsWith(QStringLiteral(" HTTP/1.1")), qPrintable(line));
    // One entry means one request, and true means that it arrived while the busy cursor was shown.
    QCOMPARE(m_server->busyCursorDuring, QList<bool>{true});
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestUpdateCheck::versionFormatWithoutPlaceholderShowsUnchanged()
{
    QStringList texts = UIStrings::InitialTexts();
    // The text numbers count from 1 and the list from 0, hence the - 1.
    texts[uiVersionFormat - 1] = QStringLiteral("A new version is out");
    texts[uiUpdateInfo - 1] = QStringLiteral("Mises \u00e0 jour");
    UIStrings::instance().setLines(texts);
    m_server->reply(200, "1.25.0");
    TfMain &fMain = mainWindow();
    const SeenBox box = runAndCatchBox([&fMain] { TfMain::Click(fMain.menu().miCheckUpdate); });
    QVERIFY(box.shown);
    QCOMPARE(box.title, QStringLiteral("Mises \u00e0 jour"));
    QCOMPARE(box.text, QStringLiteral("A new version is out"));
}

void TestUpdateCheck::fillDoesNotBlockAndShowsStatusLater()
{
    // The query stays open for as long as the test wants, so the checks below cannot be overtaken
    // by a quick reply.
    m_server->answer = false;
    m_about->FillAboutBox();
    // Back before the server answered: the status comes later.
    QVERIFY(m_about->updatePending());
    QCOMPARE(m_about->mDescription->toPlainText(), TfmAbout::DescriptionText);
    QTRY_COMPARE(m_server->held.size(), 1);
    // Not null means that the client is still connected and waiting for its answer.
    QVERIFY(m_server->held.first());
    // respond() reads status and body when it is called, so the held request gets this text with
    // the default status 200.
    m_server->body = "1.25.0";
    m_server->respond(m_server->held.first());
    QTRY_VERIFY(!m_about->updatePending());
    QCOMPARE(m_about->mDescription->toPlainText(),
             TfmAbout::DescriptionText +
                 QStringLiteral("\n\nUPDATES:\nNew version: 1.25.0 is available"));
}

void TestUpdateCheck::newerFillDropsOlderQuery()
{
    // The first fill's query hangs; a second fill answers; then the first server connection
    // answers too late. Only the second answer may show.
    m_server->answer = false;
    QSignalSpy shown(m_about, &TfmAbout::updateStatusShown);
    m_about->FillAboutBox();
    // The first request must have arrived before reply() is called; otherwise it would be answered
    // at once with the second reply.
    QTRY_COMPARE(m_server->held.size(), 1);

    m_server->reply(200, "1.25.0");
    m_about->FillAboutBox();
    QTRY_COMPARE(shown.size(), 1);
    // If the second fill has already closed the first connection, the pointer is null and there is
    // nobody to answer. In both cases no further status may appear.
    if (m_server->held.first()) {
        m_server->body = "latest";
        m_server->respond(m_server->held.first());
    }
    // A signal that must not come cannot be waited for, so a late answer gets a fixed time to show
    // itself.
    QTest::qWait(200);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(m_about->mDescription->toPlainText().count(QStringLiteral("UPDATES:")), 1);
    QCOMPARE(lines(m_about->mDescription).constLast(),
             QStringLiteral("New version: 1.25.0 is available"));

    // Filled again after an answer: the memo starts afresh.
    m_server->reply(200, "latest");
    m_about->FillAboutBox();
    // The spy counts from the start of the test: one status from the second fill and one from this
    // third.
    QTRY_COMPARE(shown.size(), 2);
    QCOMPARE(m_about->mDescription->toPlainText(),
             TfmAbout::DescriptionText +
                 QStringLiteral("\n\nUPDATES:\nYour current version is the latest"));
}

void TestUpdateCheck::aboutCommandTogglesAndQueriesOnlyWhenShowing()
{
    m_server->reply(200, "latest");
    TfMain &fMain = mainWindow();
    // After mainWindow(), which made m_about point to the application's box.
    QSignalSpy shown(m_about, &TfmAbout::updateStatusShown);

    TfMain::Click(fMain.menu().miAbout);
    QVERIFY(m_about->isVisible());
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(m_server->requests.size(), 1);

    TfMain::Click(fMain.menu().miAbout);
    QVERIFY(!m_about->isVisible());
    QVERIFY(!m_about->updatePending());
    // Hiding must not ask again; a stray request gets time to arrive before the count is compared.
    QTest::qWait(100);
    QCOMPARE(m_server->requests.size(), 1);

    TfMain::Click(fMain.menu().miAbout);
    QVERIFY(m_about->isVisible());
    QTRY_COMPARE(shown.size(), 2);
    // Each showing asks anew, so the second one brings the count to 2, while the heading below
    // still appears once.
    QCOMPARE(m_server->requests.size(), 2);
    QCOMPARE(m_about->mDescription->toPlainText().count(QStringLiteral("UPDATES:")), 1);

    // The window's own close button only hides it; the box lives on.
    QPointer<TfmAbout> about = m_about;
    m_about->close();
    QVERIFY(about);
    QVERIFY(!m_about->isVisible());
}

void TestUpdateCheck::okButtonHidesUnlessSurpriseWordInMemo()
{
    m_server->reply(200, "latest");
    m_about->show();
    QTest::mouseClick(m_about->bOk, Qt::LeftButton);
    QVERIFY(!m_about->isVisible());

    m_about->show();
    // The word stands after other text, so it has to be found within the memo and not only as its
    // whole content.
    m_about->mDescription->appendPlainText(QStringLiteral("73 ") + TfmAbout::SurpriseWord);
    QTest::mouseClick(m_about->bOk, Qt::LeftButton);
    QVERIFY(m_about->isVisible());
    QCOMPARE(m_about->mDescription->toPlainText(), TfmAbout::SurpriseText);
    // The description itself does not hold the word, or OK would never close the box.
    QVERIFY(!TfmAbout::DescriptionText.contains(TfmAbout::SurpriseWord));
    // Waits until no query is open, so that cleanup() does not take the box and the server away in
    // the middle of one.
    QTRY_VERIFY(!m_about->updatePending());
}

// Receives the addresses QDesktopServices::openUrl hands to the https handler.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by the name given to setUrlHandler(), so it must stay a slot
    // called open that takes a QUrl.
    void open(const QUrl &url) { opened << url; }
};

void TestUpdateCheck::webAddressLabelOpensWebPage()
{
    UrlCatcher catcher;
    const QString scheme = QUrl(ProgramInfo::WebAddress).scheme();
    // Set before the click, which would otherwise start the system's browser.
    QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    m_about->FillAboutBox();
    m_about->show();
    QCOMPARE(m_about->lWebAddress->text(), ProgramInfo::WebAddress);
    QCOMPARE(m_about->lWebAddress->textFormat(), Qt::PlainText);
    QTest::mouseClick(m_about->lWebAddress, Qt::LeftButton);
    // The catcher lives on the stack, so the handler is taken back before the function ends.
    QDesktopServices::unsetUrlHandler(scheme);
    // Comparing whole lists also proves that one click opens the page once.
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl(ProgramInfo::WebAddress)});
    QTRY_VERIFY(!m_about->updatePending());
}

QTEST_MAIN(TestUpdateCheck)
#include "tst_update_check.moc"
