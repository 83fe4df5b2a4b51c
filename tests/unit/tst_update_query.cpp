// Building the update query and classifying the server's reply, without a network.
#include "dialogs/UpdateQuery.h"
#include "localization/UIStrings.h"
#include "platform/KeywrenError.h"
#include "settings/ProgramInfo.h"

#include <QRegularExpression>
#include <QTest>

// The tests follow a check from the query text through the classified reply to what the user
// reads. Two things outlive a single test, the environment variable for the server address and the
// UIStrings singleton, and cleanup() resets both.
class TestUpdateQuery : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void formatPutsFieldsInOrderUnencoded();
    void fieldValueKeepsOnlySafeCharacters_data();
    void fieldValueKeepsOnlySafeCharacters();
    void queryUsesServerConstantUnlessOverridden();
    void querySendsOnlySafeValues();

    void classification_data();
    void classification();

    void aboutStatus_data();
    void aboutStatus();

    void formatOneString_data();
    void formatOneString();
    void formatOneStringRejectsOtherPlaceholders_data();
    void formatOneStringRejectsOtherPlaceholders();

    void messageChoice_data();
    void messageChoice();
    void messageUsesTheTextsInForceNow();
};

// Qt Test calls this after every test function and every data row, also after a failed one. A
// failing check returns at once, so a reset at the end of a test body could be skipped and leak
// into the next test.
void TestUpdateQuery::cleanup()
{
    qunsetenv(UpdateUrlVariable);
    UIStrings::instance().setLines(UIStrings::InitialTexts());
}

// The fields come in the fixed order n, v, s, h, and an empty value still keeps its key and equals
// sign. Since nothing is encoded here, a value holding & would split into another field;
// UpdateQueryFieldValue is what removes such characters.
void TestUpdateQuery::formatPutsFieldsInOrderUnencoded()
{
    QCOMPARE(FormatUpdateQuery(QStringLiteral("http://h/update.php"), QStringLiteral("Keywren"),
                               QStringLiteral("1.24.6"), QStringLiteral("linux"),
                               QStringLiteral("x86_64")),
             QStringLiteral("http://h/update.php?n=Keywren&v=1.24.6&s=linux&h=x86_64"));
    // Values are not percent-encoded: what is given is what is sent.
    QCOMPARE(FormatUpdateQuery(QStringLiteral("u"), QStringLiteral("a b"), QStringLiteral("%"),
                               QString(), QString()),
             QStringLiteral("u?n=a b&v=%&s=&h="));
}

// ASCII letters, digits, dot, underscore and hyphen stay. Everything else is dropped without a
// replacement, so neighbouring words join up and a value can end up empty.
void TestUpdateQuery::fieldValueKeepsOnlySafeCharacters_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("sent");
    QTest::newRow("plain platform name") << "linux"
                                         << "linux";
    QTest::newRow("all allowed punctuation") << "x86_64.v-2"
                                             << "x86_64.v-2";
    QTest::newRow("query separators dropped") << "a&b=c?d#e"
                                              << "abcde";
    QTest::newRow("spaces and slashes dropped") << "Debian GNU/Linux 12"
                                                << "DebianGNULinux12";
    QTest::newRow("percent and plus dropped") << "100%+1"
                                              << "1001";
    QTest::newRow("non-ASCII letters dropped") << QStringLiteral("Gr\u00fc\u00dfe") << "Gre";
    QTest::newRow("nothing left") << " /?"
                                  << "";
}

void TestUpdateQuery::fieldValueKeepsOnlySafeCharacters()
{
    QFETCH(QString, value);
    QFETCH(QString, sent);
    QCOMPARE(UpdateQueryFieldValue(value), sent);
}

void TestUpdateQuery::queryUsesServerConstantUnlessOverridden()
{
    // The expected text stops at "s=" because the system and hardware values depend on the machine
    // running the test. KEYWREN_VERSION must be a string literal for the pieces to join.
    const QString prefix =
        ProgramInfo::UpdateServerUrl + QStringLiteral("?n=Keywren&v=" KEYWREN_VERSION "&s=");
    QVERIFY2(BuildUpdateQuery().startsWith(prefix), qPrintable(BuildUpdateQuery()));
    QVERIFY(ProgramInfo::UpdateServerUrl.startsWith(QStringLiteral("http://")));
    QVERIFY(ProgramInfo::UpdateServerUrl.endsWith(QStringLiteral("/update.php")));

    // The override replaces the whole address, including port and script name, while the fields
    // are appended as before. The variable is read on every call, so a change takes effect without
    // a restart.
    qputenv(UpdateUrlVariable, "http://127.0.0.1:8123/check.cgi");
    QVERIFY2(BuildUpdateQuery().startsWith(QStringLiteral(
                 "http://127.0.0.1:8123/check.cgi?n=Keywren&v=" KEYWREN_VERSION "&s=")),
             qPrintable(BuildUpdateQuery()));

    // Set but empty counts as not set.
    qputenv(UpdateUrlVariable, "");
    QVERIFY(BuildUpdateQuery().startsWith(prefix));
}

void TestUpdateQuery::querySendsOnlySafeValues()
{
    const QString query = BuildUpdateQuery();
    // Splitting at & also proves that no value contains one, since a stray separator would give
    // more than four parts. The count is checked before keys[2] and keys[3] are used.
    const QStringList keys = query.mid(query.indexOf(u'?') + 1).split(u'&');
    QCOMPARE(keys.size(), 4);
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9._-]*$"));
    for (const QString &pair : keys) {
        // Takes everything after the first equals sign, so a second one inside a value stays in
        // the text and fails the pattern. An empty value passes.
        const QString value = pair.section(u'=', 1);
        QVERIFY2(safe.match(value).hasMatch(), qPrintable(pair));
    }
    QVERIFY(keys[2].startsWith(QStringLiteral("s=")));
    QVERIFY(keys[3].startsWith(QStringLiteral("h=")));
}

// The order of precedence is failure first: a failed transfer, a status other than 200 or a body
// over the limit gives "Error" whatever the body says. After that, "latest" in any letter case
// becomes "Latest", and other text is decoded as UTF-8 and passed on unchanged.
void TestUpdateQuery::classification_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("result");

    QTest::newRow("latest") << true << 200 << QByteArray("latest") << "Latest";
    QTest::newRow("Latest") << true << 200 << QByteArray("Latest") << "Latest";
    QTest::newRow("LATEST") << true << 200 << QByteArray("LATEST") << "Latest";
    QTest::newRow("mixed case lAtEsT") << true << 200 << QByteArray("lAtEsT") << "Latest";
    // The whole body must match. With a line break or space around it, the word counts as a
    // version text and would be announced as a new version.
    QTest::newRow("latest with line break is not trimmed")
        << true << 200 << QByteArray("latest\n") << "latest\n";
    QTest::newRow("latest with trailing space")
        << true << 200 << QByteArray("latest ") << "latest ";
    QTest::newRow("leading space") << true << 200 << QByteArray(" latest") << " latest";
    // Only ASCII letters fold: the Kelvin sign or a dotted capital I are not "k" or "i".
    QTest::newRow("non-ASCII look-alike")
        << true << 200 << QByteArray("LAT\xc4\xb0ST") << QStringLiteral("LAT\u0130ST");
    QTest::newRow("version text") << true << 200 << QByteArray("1.25.0") << "1.25.0";
    QTest::newRow("UTF-8 text") << true << 200 << QByteArray("v2 \xe2\x80\x94 new")
                                << QStringLiteral("v2 \u2014 new");
    QTest::newRow("empty body") << true << 200 << QByteArray() << "";
    // A server that sends this word gives the same result as a failed transfer, and later steps
    // cannot tell the two apart.
    QTest::newRow("server says Error") << true << 200 << QByteArray("Error") << "Error";
    // Status 200 is not enough by itself: the transfer flag overrides both the status and a valid
    // body.
    QTest::newRow("transfer failed") << false << 200 << QByteArray("latest") << "Error";
    QTest::newRow("no status") << false << 0 << QByteArray() << "Error";
    // Redirects are not treated as answers, even when the transfer succeeded and the body reads
    // "latest".
    QTest::newRow("301 redirect") << true << 301 << QByteArray("latest") << "Error";
    QTest::newRow("302 redirect") << true << 302 << QByteArray() << "Error";
    // Only 200 is accepted, not the whole 2xx range. An empty body with 200 gives an empty result
    // instead of an error.
    QTest::newRow("204 no content") << true << 204 << QByteArray() << "Error";
    QTest::newRow("404") << false << 404 << QByteArray("latest") << "Error";
    QTest::newRow("500") << false << 500 << QByteArray("1.25.0") << "Error";
    // The limit is inclusive and counted in bytes: 65536 are accepted, and 65537 give "Error"
    // rather than a shortened text.
    QTest::newRow("body of exactly 64 KiB")
        << true << 200 << QByteArray(64 * 1024, 'x') << QString(64 * 1024, u'x');
    QTest::newRow("body over 64 KiB") << true << 200 << QByteArray(64 * 1024 + 1, 'x') << "Error";
}

void TestUpdateQuery::classification()
{
    QFETCH(bool, ok);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, result);
    QCOMPARE(ClassifyUpdateReply(ok, status, body), result);
}

// The words "Error" and "Latest" are matched exactly as ClassifyUpdateReply writes them. Any other
// non-empty text is taken as a version, and an empty one gives an empty status.
void TestUpdateQuery::aboutStatus_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("status");
    QTest::newRow("error") << "Error"
                           << "Information about updates is unavailable";
    QTest::newRow("latest") << "Latest"
                            << "Your current version is the latest";
    QTest::newRow("new version") << "1.25.0"
                                 << "New version: 1.25.0 is available";
    // The server's text is inserted as plain data. Neither a printf-style %s nor a Qt-style %1 in
    // it may be expanded.
    QTest::newRow("reply holding a placeholder") << "%s %1"
                                                 << "New version: %s %1 is available";
    QTest::newRow("lower-case error is a version text") << "error"
                                                        << "New version: error is available";
    QTest::newRow("empty") << ""
                           << "";
}

void TestUpdateQuery::aboutStatus()
{
    QFETCH(QString, result);
    QFETCH(QString, status);
    QCOMPARE(AboutUpdateStatus(result), status);
}

// The format may hold one %s, and %% stands for a single percent sign. Without a placeholder the
// argument is simply left out, which lets a translated text omit the version.
void TestUpdateQuery::formatOneString_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("text");
    QTest::newRow("English version format") << "Version: \"%s\""
                                            << "1.25.0"
                                            << "Version: \"1.25.0\"";
    QTest::newRow("no placeholder: unchanged") << "New version out"
                                               << "1.25.0"
                                               << "New version out";
    QTest::newRow("percent sign escaped") << "%s (100%%)"
                                          << "x"
                                          << "x (100%)";
    // The format is scanned once, so placeholders brought in by the argument come out literally.
    QTest::newRow("argument not re-read") << "[%s]"
                                          << "%s%d"
                                          << "[%s%d]";
    QTest::newRow("empty format") << ""
                                  << "x"
                                  << "";
}

void TestUpdateQuery::formatOneString()
{
    QFETCH(QString, format);
    QFETCH(QString, argument);
    QFETCH(QString, text);
    QCOMPARE(FormatOneString(format, argument), text);
}

// Anything after a percent sign other than a single plain %s or %% raises KeywrenError. One
// argument cannot fill a second %s, and a width such as %10s is refused rather than ignored.
void TestUpdateQuery::formatOneStringRejectsOtherPlaceholders_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("integer placeholder") << "Version %d";
    QTest::newRow("second string placeholder") << "%s and %s";
    QTest::newRow("lone percent at the end") << "Version %";
    QTest::newRow("width") << "%10s";
}

void TestUpdateQuery::formatOneStringRejectsOtherPlaceholders()
{
    QFETCH(QString, format);
    QVERIFY_THROWS_EXCEPTION(KeywrenError, FormatOneString(format, QStringLiteral("1.25.0")));
}

// The kind is held as an int in the table, and messageChoice() converts m.kind in the same way
// before comparing.
void TestUpdateQuery::messageChoice_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("error") << "Error" << int(UpdateMessage::ConnectionError)
                           << "Error in Connection";
    QTest::newRow("latest") << "Latest" << int(UpdateMessage::LatestVersion)
                            << "You already have a latest version";
    QTest::newRow("version") << "1.25.0" << int(UpdateMessage::NewVersion) << "Version: \"1.25.0\"";
    // Case matters here because ClassifyUpdateReply has already folded "latest" and writes its
    // error word in one spelling only. "ERROR" can therefore only be server text.
    QTest::newRow("error is case-sensitive")
        << "ERROR" << int(UpdateMessage::NewVersion) << "Version: \"ERROR\"";
    // An empty result has a kind of its own, so an empty reply does not lead to a version message
    // without a number.
    QTest::newRow("empty shows nothing") << "" << int(UpdateMessage::None) << "";
}

void TestUpdateQuery::messageChoice()
{
    QFETCH(QString, result);
    QFETCH(int, kind);
    QFETCH(QString, text);
    const UpdateMessage m = ChooseUpdateMessage(result);
    QCOMPARE(int(m.kind), kind);
    QCOMPARE(m.text, text);
}

void TestUpdateQuery::messageUsesTheTextsInForceNow()
{
    QStringList lines = UIStrings::InitialTexts();
    // The text numbers start at one and the list at zero, hence the minus one. Starting from the
    // full initial list leaves all other texts in place.
    lines[uiVersionFormat - 1] = QStringLiteral("A newer version exists");
    lines[uiConnectionError - 1] = QStringLiteral("Pas de connexion");
    UIStrings::instance().setLines(lines);
    // The text is looked up at the moment of the call, so replaced lines show at once. This format
    // has no %s, so the version number does not appear.
    QCOMPARE(ChooseUpdateMessage(QStringLiteral("1.25.0")).text,
             QStringLiteral("A newer version exists"));
    QCOMPARE(ChooseUpdateMessage(QStringLiteral("Error")).text, QStringLiteral("Pas de connexion"));

    lines[uiVersionFormat - 1] = QStringLiteral("Version %d");
    UIStrings::instance().setLines(lines);
    // A bad format in the loaded texts surfaces only when the message is built, and the exception
    // reaches the caller of ChooseUpdateMessage.
    QVERIFY_THROWS_EXCEPTION(KeywrenError, ChooseUpdateMessage(QStringLiteral("1.25.0")));
}

QTEST_GUILESS_MAIN(TestUpdateQuery)
#include "tst_update_query.moc"
