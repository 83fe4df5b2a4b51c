// The current-work file and the autosave, on a real main window: load and save, the typing
// that a reload must not lose, exclusive autosave creation, the error box that must not pile
// up, and the backup of a work file that is not UTF-8.
#include "AppFixture.h"
#include "platform/KeywrenError.h"
#include "settings/ParamTable.h"
#include "settings/app/TFormSettings.h"
#include "work/WorkFileText.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be read gives a text of its own, so it is not mistaken for an empty file,
    // which is a valid result in loadThenSave().
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed QVERIFY marks the test as failed but returns only from this helper. The file is
    // opened without text mode, so the bytes, line ends included, reach the disk as given.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QList<QMessageBox *> visibleBoxes(const QString &objectName = {})
{
    QList<QMessageBox *> boxes;
    // A message box is a window of its own even when it has a parent, so the top-level list
    // contains it. An empty objectName accepts every visible box.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w))
            if (box->isVisible() && (objectName.isEmpty() || box->objectName() == objectName))
                boxes << box;
    return boxes;
}

} // namespace

class TestWorkPersistence : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loadThenSave_data();
    void loadThenSave();
    void loadPutsCaretAtEnd();
    void missingWorkFileKeepsMemo();
    void blankPathMeansCurrentWorkTxt();
    void saveReplacesWholeContent();
    void saveFailureReportsCreateError();

    void reloadSavesTypedTextToItsOwnFileFirst();
    void reloadOfSamePathKeepsTypedText();
    void applyStepKeepsTypedText();
    void reloadWithUnchangedMemoWritesNothing();

    void autosaveNames_data();
    void autosaveNames();
    void autosaveNeverReplacesAnExistingFile();
    void autosaveDoesNotFollowAPlantedLink();
    void autosaveErrorBoxDoesNotPileUp();

    void invalidUtf8IsKeptAsBackupBeforeSaving();
    void invalidUtf8BackupDoesNotOverwriteOtherBackup();

private:
    QString path(const QString &name) const { return m_fixture->path(name); }
    QStringList autosaveFiles() const;

    // A new fixture for each test, deleted in cleanup(); the three pointers below lead into it and
    // die with it.
    AppFixture *m_fixture = nullptr;
    KeywrenApp *m_app = nullptr;
    TfMain *m_main = nullptr;
    TFormSettings *m_settings = nullptr;
};

void TestWorkPersistence::init()
{
    m_fixture = new AppFixture;
    m_app = m_fixture->app.get();
    m_main = &m_app->fMain;
    m_settings = &m_app->FormSettings;
}

void TestWorkPersistence::cleanup()
{
    // The backup notice stays open after a load returns, so a test may end with one showing. It is
    // closed while the application still exists.
    for (QMessageBox *box : visibleBoxes())
        box->close();
    delete m_fixture;
}

QStringList TestWorkPersistence::autosaveFiles() const
{
    // QDir::System is needed for the link test: on Unix a link whose target does not exist is
    // listed only with this flag.
    return QDir(m_fixture->dir.path())
        .entryList({QStringLiteral("user_data*")}, QDir::Files | QDir::System, QDir::Name);
}

void TestWorkPersistence::loadThenSave_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("CR LF lines") << QByteArray("first\r\nsecond") << QStringList{"first", "second"}
                                 << QByteArray("first\r\nsecond");
    // The text ends with a line break, so the memo gets a third, empty line. Saving joins the
    // three with CR LF and gives "a\r\nb\r\n".
    QTest::newRow("LF-only lines become CR LF")
        << QByteArray("a\nb\n") << QStringList{"a", "b", ""} << QByteArray("a\r\nb\r\n");
    // The bytes c2 a0 are the no-break space and e2 80 a6 the ellipsis; both must come back
    // unchanged after a load and a save.
    QTest::newRow("UTF-8 with a no-break space")
        << QByteArray("\xd0\x9f\xd1\x80\xd0\xb8\xc2\xa0\xe2\x80\xa6")
        << QStringList{QString::fromUtf8("При\u00a0…")}
        << QByteArray("\xd0\x9f\xd1\x80\xd0\xb8\xc2\xa0\xe2\x80\xa6");
    // A text document has at least one block, so an empty file shows as one empty line and is
    // saved as no bytes at all.
    QTest::newRow("empty file") << QByteArray() << QStringList{""} << QByteArray();
}

void TestWorkPersistence::loadThenSave()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, saved);
    writeFile(path("CurrentWork.txt"), file);
    // Other text goes in first, so a load that did nothing would be noticed, above all in the row
    // with the empty file.
    m_main->controls().mText->setPlainText(QStringLiteral("replaced"));
    m_main->LoadCurrentWork();
    QStringList shown;
    // Reads the blocks one by one, because toPlainText() turns a no-break space into an ordinary
    // one and would hide a difference.
    for (QTextBlock b = m_main->controls().mText->document()->begin(); b.isValid(); b = b.next())
        shown << b.text();
    QCOMPARE(shown, lines);
    // Without this, a save that wrote nothing would still pass in the rows where the saved bytes
    // equal the loaded ones.
    QFile::remove(path("CurrentWork.txt"));
    m_main->SaveCurrentWork();
    QCOMPARE(readFile(path("CurrentWork.txt")), saved);
}

void TestWorkPersistence::loadPutsCaretAtEnd()
{
    writeFile(path("CurrentWork.txt"), "abc\r\ndef");
    m_main->LoadCurrentWork();
    // The CR LF of the file is one position in the memo: 3 for "abc", 1 for the line break and 3
    // for "def" make 7.
    QCOMPARE(m_main->controls().mText->textCursor().position(), 7);
}

void TestWorkPersistence::missingWorkFileKeepsMemo()
{
    m_main->controls().mText->setPlainText(QStringLiteral("typed"));
    m_main->LoadCurrentWork();
    QCOMPARE(m_main->controls().mText->toPlainText(), QStringLiteral("typed"));
    // A load does not create the file it could not find.
    QVERIFY(!QFile::exists(path("CurrentWork.txt")));
}

void TestWorkPersistence::blankPathMeansCurrentWorkTxt()
{
    // A blank cell reads back as the default name.
    m_app->params.SetParam(prmCurrentWorkPath, QStringLiteral("  "));
    m_main->controls().mText->setPlainText(QStringLiteral("x"));
    m_main->SaveCurrentWork();
    QCOMPARE(readFile(path("CurrentWork.txt")), QByteArray("x"));
}

void TestWorkPersistence::saveReplacesWholeContent()
{
    // The old content is longer than the new, so writing over it without cutting it off would
    // leave a tail behind.
    writeFile(path("CurrentWork.txt"), "a much longer old content\r\nwith two lines");
    m_main->controls().mText->setPlainText(QStringLiteral("short"));
    m_main->SaveCurrentWork();
    QCOMPARE(readFile(path("CurrentWork.txt")), QByteArray("short"));
    // Written through a temporary file that is renamed into place: nothing else is left.
    QCOMPARE(QDir(m_fixture->dir.path()).entryList(QDir::Files), QStringList{"CurrentWork.txt"});
}

void TestWorkPersistence::saveFailureReportsCreateError()
{
    m_app->params.SetParam(prmCurrentWorkPath, QStringLiteral("no_such_folder/work.txt"));
    try {
        m_main->SaveCurrentWork();
        // Reached only if the save returned without throwing.
        QFAIL("no error");
    } catch (const KeywrenError &e) {
        // The message names the path as it stands in the parameter, not as a full path.
        QCOMPARE(e.message(), QStringLiteral("Unable to create file \"no_such_folder/work.txt\""));
    }
}

// Typing, then entering another work file and applying: the typing goes to the old file, the
// memo then shows the new one.
void TestWorkPersistence::reloadSavesTypedTextToItsOwnFileFirst()
{
    writeFile(path("a.txt"), "old a");
    writeFile(path("b.txt"), "content of b");
    m_app->params.SetParam(prmCurrentWorkPath, QStringLiteral("a.txt"));
    m_main->LoadCurrentWork();
    m_main->controls().mText->moveCursor(QTextCursor::End);
    // Inserted at the end like real typing, after a load, so the memo now differs from what a.txt
    // gave it.
    m_main->controls().mText->insertPlainText(QStringLiteral("\ntyped"));

    m_app->params.SetParam(prmCurrentWorkPath, QStringLiteral("b.txt"));
    m_main->LoadCurrentWork();
    // The parameter already names b.txt at this point, so the window has to remember which file
    // the memo came from. The typed line break is saved as CR LF.
    QCOMPARE(readFile(path("a.txt")), QByteArray("old a\r\ntyped"));
    QCOMPARE(m_main->controls().mText->toPlainText(), QStringLiteral("content of b"));
    // The typed text must not reach the new file either.
    QCOMPARE(readFile(path("b.txt")), QByteArray("content of b"));
}

void TestWorkPersistence::reloadOfSamePathKeepsTypedText()
{
    writeFile(path("CurrentWork.txt"), "saved");
    m_main->LoadCurrentWork();
    m_main->controls().mText->setPlainText(QStringLiteral("saved and more"));
    // The memo is written to the file before the file is read again, so both end up with the
    // longer text. Reading first would bring back "saved".
    m_main->LoadCurrentWork();
    QCOMPARE(m_main->controls().mText->toPlainText(), QStringLiteral("saved and more"));
    QCOMPARE(readFile(path("CurrentWork.txt")), QByteArray("saved and more"));
}

// The same through the whole apply step (Set Current), as the user meets it.
void TestWorkPersistence::applyStepKeepsTypedText()
{
    writeFile(path("CurrentWork.txt"), "before");
    writeFile(path("next.txt"), "next file");
    m_app->params.SetParam(prmAutoStart, QStringLiteral("0"));
    // The first apply loads CurrentWork.txt, which gives the memo a file of its own to be saved to
    // in the second apply.
    m_main->ApplySettings();
    QCOMPARE(m_main->controls().mText->toPlainText(), QStringLiteral("before"));
    m_main->controls().mText->setPlainText(QStringLiteral("before\nand typed since"));
    m_app->params.SetParam(prmCurrentWorkPath, QStringLiteral("next.txt"));
    m_main->ApplySettings();
    // Keeps the autosave timer from firing after the apply step.
    m_main->controls().tAutoSaveFile->stop();
    QCOMPARE(readFile(path("CurrentWork.txt")), QByteArray("before\r\nand typed since"));
    QCOMPARE(m_main->controls().mText->toPlainText(), QStringLiteral("next file"));
}

// Only a changed memo is saved first: a file changed by someone else is loaded, not overwritten.
void TestWorkPersistence::reloadWithUnchangedMemoWritesNothing()
{
    writeFile(path("CurrentWork.txt"), "first");
    m_main->LoadCurrentWork();
    // The memo still holds "first" and the file no longer does. Whether to save must therefore be
    // judged by changes to the memo since the load, not by comparing it with the file, or this
    // text would be overwritten.
    writeFile(path("CurrentWork.txt"), "edited elsewhere");
    m_main->LoadCurrentWork();
    QCOMPARE(m_main->controls().mText->toPlainText(), QStringLiteral("edited elsewhere"));
    QCOMPARE(readFile(path("CurrentWork.txt")), QByteArray("edited elsewhere"));
}

void TestWorkPersistence::autosaveNames_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("firstName");
    // The picture holds nothing but the year, so the first name can be worked out in advance.
    const QString year = QString::number(QDate::currentDate().year());
    QTest::newRow("star replaced") << "user_data_*.txt"
                                   << "YYYY"
                                   << "user_data_" + year + ".txt";
    // Without a star the stamp goes before the extension, joined with an underscore; in the next
    // row, which has no extension, it goes to the end.
    QTest::newRow("no star") << "user_data_notes.txt"
                             << "YYYY"
                             << "user_data_notes_" + year + ".txt";
    QTest::newRow("no extension") << "user_data"
                                  << "YYYY"
                                  << "user_data_" + year;
    // A star is replaced where it stands, even after the dot, and no underscore is added.
    QTest::newRow("star in the extension") << "user_data.*"
                                           << "YYYY"
                                           << "user_data." + year;
}

// Two autosaves with a year-only picture: the first takes the plain name, the second a unique
// one, and both hold the memo as CR LF text; nothing else is touched.
void TestWorkPersistence::autosaveNames()
{
    QFETCH(QString, pattern);
    QFETCH(QString, picture);
    QFETCH(QString, firstName);
    m_app->params.SetParam(prmUserDataFileName, pattern);
    m_app->params.SetParam(prmTimeStampFormat, picture);
    m_main->controls().mText->setPlainText(QStringLiteral("line 1\nline 2"));
    // The timer's slot is called directly, so the test needs no waiting and decides how many
    // autosaves take place.
    m_main->tAutoSaveFileTimer();
    QCOMPARE(autosaveFiles(), QStringList{firstName});
    m_main->tAutoSaveFileTimer();
    const QStringList files = autosaveFiles();
    QCOMPARE(files.size(), 2);
    for (const QString &f : files) {
        QCOMPARE(readFile(path(f)), QByteArray("line 1\r\nline 2"));
        // The second name is 18 characters longer than the first. With "user_data_*.txt" and a
        // four-digit year, that is 18 characters for the first and 36 for the second. The added
        // characters themselves are not checked.
        QVERIFY2(f == firstName || f.size() == firstName.size() + 18, qPrintable(f));
    }
    // The autosave writes to files of its own and leaves the work file alone.
    QVERIFY(!QFile::exists(path("CurrentWork.txt")));
}

void TestWorkPersistence::autosaveNeverReplacesAnExistingFile()
{
    m_app->params.SetParam(prmTimeStampFormat, QStringLiteral("YYYY"));
    // prmUserDataFileName is not set here, so this name has to match what the default pattern
    // gives for a picture of the year only.
    const QString taken = path(QStringLiteral("user_data_%1.txt").arg(QDate::currentDate().year()));
    writeFile(taken, "precious");
    m_main->controls().mText->setPlainText(QStringLiteral("memo"));
    m_main->tAutoSaveFileTimer();
    QCOMPARE(readFile(taken), QByteArray("precious"));
    // The file that was there and the new one, which had to take another name.
    QCOMPARE(autosaveFiles().size(), 2);
}

// A link to nowhere under the autosave's name counts as taken: the creation does not write
// through it.
void TestWorkPersistence::autosaveDoesNotFollowAPlantedLink()
{
#ifdef Q_OS_WIN
    QSKIP("symbolic links need privileges on Windows");
#endif
    m_app->params.SetParam(prmTimeStampFormat, QStringLiteral("YYYY"));
    const QString link = path(QStringLiteral("user_data_%1.txt").arg(QDate::currentDate().year()));
    QVERIFY(QFile::link(path("elsewhere/target.txt"), link));
    // Made after the link, so that the folder exists while the target does not. Without the
    // folder, writing through the link would fail anyway and the check below would prove nothing.
    QDir(m_fixture->dir.path()).mkdir(QStringLiteral("elsewhere"));
    m_main->controls().mText->setPlainText(QStringLiteral("memo"));
    m_main->tAutoSaveFileTimer();
    QVERIFY(!QFile::exists(path("elsewhere/target.txt")));
    QCOMPARE(autosaveFiles().size(), 2); // the link and the new file
}

// A failing autosave shows one box; while it is open the timer holds, and it runs again once
// the box is closed.
void TestWorkPersistence::autosaveErrorBoxDoesNotPileUp()
{
    // The folder does not exist, so every autosave in this test fails.
    m_app->params.SetParam(prmUserDataFileName, QStringLiteral("no_such_folder/user_data_*.txt"));
    // At 10 ms, a timer that kept running would fire many times in the 300 ms before the box is
    // looked at.
    m_main->controls().tAutoSaveFile->setInterval(10);
    m_main->controls().tAutoSaveFile->start();
    // Stays -1 if the look at the boxes never took place, which differs from having found none.
    int boxesSeen = -1;
    bool timerHeld = false;
    QString text;
    // Set up before the call below, which blocks while the box is open; this runs inside the box's
    // event loop.
    QTimer::singleShot(300, this, [&] {
        const QList<QMessageBox *> boxes = visibleBoxes();
        boxesSeen = boxes.size();
        // Read while the box is still open; after accept() the timer may be running again.
        timerHeld = !m_main->controls().tAutoSaveFile->isActive();
        if (!boxes.isEmpty()) {
            text = boxes.first()->text();
            boxes.first()->accept();
        }
    });
    m_main->tAutoSaveFileTimer(); // returns when the box is closed
    QCOMPARE(boxesSeen, 1);
    QVERIFY(timerHeld);
    // Only the beginning is compared, because a time stamp follows it.
    QVERIFY2(text.startsWith(QStringLiteral("Unable to create file \"no_such_folder/user_data_")),
             qPrintable(text));
    QVERIFY(m_main->controls().tAutoSaveFile->isActive());
    QCOMPARE(m_main->controls().tAutoSaveFile->interval(), 10);
    // Stopped at once, since the next tick would fail again and open another box.
    m_main->controls().tAutoSaveFile->stop();
}

void TestWorkPersistence::invalidUtf8IsKeptAsBackupBeforeSaving()
{
    // Not valid UTF-8: cf announces a two-byte character, but the f0 after it is not a
    // continuation byte.
    const QByteArray cp1251("\xcf\xf0\xe8\xe2\xe5\xf2\r\nok");
    writeFile(path("CurrentWork.txt"), cp1251);
    m_main->LoadCurrentWork();
    QCOMPARE(readFile(path("CurrentWork.txt.bak")), cp1251);
    // The load has returned and the notice is still showing, so the notice does not block. It is
    // found by its object name, apart from other boxes.
    const QList<QMessageBox *> notices = visibleBoxes(QStringLiteral("WorkBackupNotice"));
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices.first()->text().contains(QStringLiteral("CurrentWork.txt.bak")));
    notices.first()->close();
    // The last line is plain ASCII and reads the same in either encoding; what the first line
    // looks like is left open.
    QCOMPARE(m_main->controls().mText->document()->lastBlock().text(), QStringLiteral("ok"));

    // The same file again (no save in between): no second backup, no second notice.
    m_main->LoadCurrentWork();
    QVERIFY(visibleBoxes(QStringLiteral("WorkBackupNotice")).isEmpty());
    QCOMPARE(QDir(m_fixture->dir.path()).entryList({QStringLiteral("*.bak")}, QDir::Files).size(),
             1);

    // Saving replaces the work file; the backup keeps the original.
    m_main->SaveCurrentWork();
    // The saved file is valid UTF-8, so the original bytes are now found only in the backup, as
    // the next line checks.
    QVERIFY(IsValidUtf8(readFile(path("CurrentWork.txt"))));
    QCOMPARE(readFile(path("CurrentWork.txt.bak")), cp1251);
}

void TestWorkPersistence::invalidUtf8BackupDoesNotOverwriteOtherBackup()
{
    writeFile(path("CurrentWork.txt.bak"), "an older backup");
    // Not valid UTF-8: e9 opens a three-byte character and the text ends right after it.
    writeFile(path("CurrentWork.txt"), "caf\xe9");
    m_main->LoadCurrentWork();
    QCOMPARE(readFile(path("CurrentWork.txt.bak")), QByteArray("an older backup"));
    // When the plain backup name is taken, a number goes in before .bak, and the older backup
    // keeps its content.
    QCOMPARE(readFile(path("CurrentWork.txt.1.bak")), QByteArray("caf\xe9"));
    QCOMPARE(visibleBoxes(QStringLiteral("WorkBackupNotice")).size(), 1);
}

// The test class is defined in this source file, so the generated .moc has to be included at its
// end.
QTEST_MAIN(TestWorkPersistence)
#include "tst_work_persistence.moc"
