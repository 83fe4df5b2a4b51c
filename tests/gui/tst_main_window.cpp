// The main window as built: its controls, the menu tree, and what closing it does.
#include "AppFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Builds the whole application anew for each test and checks its main window through the real
// widgets and menu actions. Before a test or data row Qt Test calls init(), which makes the
// fixture and takes pointers to the application and three of its windows; cleanup() deletes the
// fixture afterwards. The tests then trigger actions or close windows and read back widget state,
// session state or the saved work file. No text, dictionary or running session in the application
// object carries over from one test to the next.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void controlsAsDesigned_data();
    void controlsAsDesigned();
    void keyClosedPictureShownBeforeFirstStart();
    void menuTree();
    void clearTextEmptiesAllThreeBoxes();
    void codeBoxesAreReadable();
    void aboutCommandToggles();
    void showSettingsFormTogglesAndChecks();
    void activatingTheSettingsWindowSavesWork();
    void closingSavesWorkAndEmptiesDictionary();
    void closingWhileRunningStopsFirst();

private:
    // Owned by this class: made in init() and deleted in cleanup(). The four pointers below it
    // point into the application it holds, so they are valid only between those two calls.
    AppFixture *m_fixture = nullptr;
    KeywrenApp *m_app = nullptr;
    TfMain *m_main = nullptr;
    TfmAbout *m_about = nullptr;
    TFormSettings *m_settings = nullptr;
};

void TestMainWindow::init()
{
    m_fixture = new AppFixture;
    m_app = m_fixture->app.get();
    m_main = &m_app->fMain;
    m_about = &m_app->fmAbout;
    m_settings = &m_app->FormSettings;
}

// Qt Test calls this even when a check has failed and returned early from the test, so the tests
// need no teardown of their own.
void TestMainWindow::cleanup()
{
    delete m_fixture;
}

// Geometries are relative to each widget's parent, in the order x, y, width, height. The object
// name is the lookup key, so renaming a widget breaks its row even if the layout stays the same.
void TestMainWindow::controlsAsDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("hiddenAtStart");
    QTest::newRow("hold time") << "leHold" << QRect(24, 0, 64, 15) << false;
    QTest::newRow("code heading") << "lML" << QRect(96, 0, 298, 15) << false;
    QTest::newRow("key picture panel") << "Panel2" << QRect(2, 17, 89, 30) << false;
    QTest::newRow("element box") << "stMorseCode" << QRect(96, 17, 26, 30) << false;
    QTest::newRow("collected code box") << "stMorseSymbol" << QRect(128, 17, 266, 30) << false;
    QTest::newRow("key position label") << "lKeyPos" << QRect(2, 29, 200, 15) << true;
    QTest::newRow("text label") << "lText" << QRect(2, 53, 200, 15) << false;
}

void TestMainWindow::controlsAsDesigned()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(bool, hiddenAtStart);
    auto *w = m_main->findChild<QWidget *>(name);
    // findChild() gives null for an unknown name; QVERIFY leaves the function then, before the
    // pointer is used.
    QVERIFY(w);
    QCOMPARE(w->geometry(), geometry);
    // isHidden() tells whether the widget itself is hidden. isVisible() would also be false for an
    // unhidden child whose window is not on the screen.
    QCOMPARE(w->isHidden(), hiddenAtStart);
}

void TestMainWindow::keyClosedPictureShownBeforeFirstStart()
{
    QVERIFY(m_main->controls().iKeyOpen->isHidden());
    QVERIFY(!m_main->controls().iKeyClose->isHidden());
    QCOMPARE(m_main->controls().iKeyClose->pixmap().size(), QSize(88, 30));
    QCOMPARE(m_main->controls().iKeyOpen->pixmap().size(), QSize(88, 30));
    QCOMPARE(m_main->controls().leHold->text(), QStringLiteral("0"));
    QCOMPARE(m_main->controls().leHoldLabel->text(), QStringLiteral("OFF"));
    QVERIFY(m_main->controls().leHold->isReadOnly());
    QCOMPARE(m_main->controls().Panel1->height(), 72);
    QVERIFY(!m_app->session.running());
}

void TestMainWindow::menuTree()
{
    struct Item
    {
        QString caption;
        QKeySequence shortcut;
        bool visible;
    };
    // Lists one level of a menu in display order. A submenu appears as a single entry under its
    // title, so the submenus are walked separately below. A separator is recorded as "-", and
    // hidden actions are kept with their flag, so they count towards the sizes compared.
    auto walk = [](QMenu *menu) {
        QList<Item> items;
        for (QAction *a : menu->actions())
            items.append({a->isSeparator() ? QStringLiteral("-") : a->text(), a->shortcut(),
                          a->isVisible()});
        return items;
    };
    QCOMPARE(m_main->menuBar()->actions().size(), 1);
    QCOMPARE(m_main->menu().miMainMenu->title(), QStringLiteral("Menu"));
    const QList<Item> top = walk(m_main->menu().miMainMenu);
    const QList<Item> expectedTop = {
        {"About", Qt::Key_F1, true},
        {"Check Update", {}, true},
        {"-", {}, true},
        {"Start", Qt::Key_F2, true},
        {"Extra", {}, true},
        {"Listen", Qt::Key_F6, true},
        {"Practice", {}, true},
        {"-", {}, true},
        {"Settings", {}, true},
        {"Localization", {}, true},
        {"Clear Text", Qt::Key_F4, true},
        {"-", {}, true},
        {"Exit", Qt::Key_F10, true},
    };
    // Compared before the loop because a failed QCOMPARE returns, which keeps the indexing below
    // within both lists.
    QCOMPARE(top.size(), expectedTop.size());
    for (int i = 0; i < top.size(); ++i) {
        QCOMPARE(top[i].caption, expectedTop[i].caption);
        QCOMPARE(top[i].shortcut, expectedTop[i].shortcut);
        QCOMPARE(top[i].visible, expectedTop[i].visible);
    }
    const QList<Item> extra = walk(m_main->menu().miExtra);
    const QStringList extraCaptions = {"Play Text as Morse", "Play Morse as Morse",
                                       "Convert Text to Morse", "Convert Morse to Text"};
    // Visibility here is the action's own flag, so it can be read without opening the menu. The
    // two play commands are present but hidden.
    const QList<bool> extraVisible = {false, false, true, true};
    QCOMPARE(extra.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(extra[i].caption, extraCaptions[i]);
        QCOMPARE(extra[i].visible, extraVisible[i]);
        QVERIFY(extra[i].shortcut.isEmpty());
    }
    const QList<Item> settings = walk(m_main->menu().miSettings);
    const QStringList settingsCaptions = {
        "Show Settings Form", "Set Current",         "Load Profile", "Save Profile",
        "Load Settings Only", "Reset Settings Only", "Reset Profile"};
    const QList<bool> settingsVisible = {true, true, true, true, false, false, true};
    QCOMPARE(settings.size(), 7);
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(settings[i].caption, settingsCaptions[i]);
        QCOMPARE(settings[i].visible, settingsVisible[i]);
    }
    QCOMPARE(settings[0].shortcut, QKeySequence(Qt::Key_F3));
    const QList<Item> loc = walk(m_main->menu().miLocalization);
    const QStringList locCaptions = {"Set Language File", "Set English", "Set French",
                                     "Set Russian", "Dump Current Language"};
    const QList<bool> locVisible = {true, true, false, false, false};
    QCOMPARE(loc.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(loc[i].caption, locCaptions[i]);
        QCOMPARE(loc[i].visible, locVisible[i]);
    }
}

// The boxes are filled first, so finding them empty afterwards proves that the command cleared
// them.
void TestMainWindow::clearTextEmptiesAllThreeBoxes()
{
    m_main->controls().stMorseCode->setText(QStringLiteral("."));
    m_main->controls().stMorseSymbol->setText(QStringLiteral("-.-"));
    m_main->controls().mText->setPlainText(QStringLiteral("HELLO"));
    m_main->menu().miClear->trigger();
    QVERIFY(m_main->controls().stMorseCode->text().isEmpty());
    QVERIFY(m_main->controls().stMorseSymbol->text().isEmpty());
    QVERIFY(m_main->controls().mText->toPlainText().isEmpty());
}

void TestMainWindow::codeBoxesAreReadable()
{
    // Black boxes: their element and code must show in a colour that stands out on black.
    for (QLabel *box : {m_main->controls().stMorseCode, m_main->controls().stMorseSymbol}) {
        box->setText(QStringLiteral("-"));
        // grab() renders the widget into a pixmap, so the real painted colours are examined
        // without the window having to be shown.
        const QImage image = box->grab().toImage();
        int bright = 0;
        // Counts light pixels, leaving out a two-pixel margin so that the edge of the box cannot
        // count as text. qGray() weights the channels: pure red gives 87 and is not counted,
        // yellow gives 215 and is.
        for (int y = 2; y < image.height() - 2; ++y)
            for (int x = 2; x < image.width() - 2; ++x)
                bright += qGray(image.pixel(x, y)) > 160;
        QVERIFY2(bright >= 10, qPrintable(box->objectName()));
        // The box itself stays black.
        QCOMPARE(image.pixelColor(image.width() - 3, 2), QColor(Qt::black));
    }
}

void TestMainWindow::aboutCommandToggles()
{
    QVERIFY(!m_about->isVisible());
    m_main->menu().miAbout->trigger();
    QVERIFY(m_about->isVisible());
    m_main->menu().miAbout->trigger();
    QVERIFY(!m_about->isVisible());
}

// The check mark must follow the window both when the menu opens it and when the window closes
// itself.
void TestMainWindow::showSettingsFormTogglesAndChecks()
{
    m_main->controls().mText->setPlainText(QStringLiteral("typed"));
    m_main->menu().miShowSettingsForm->trigger();
    QVERIFY(m_settings->isVisible());
    QVERIFY(m_main->menu().miShowSettingsForm->isChecked());
    // Showing the settings window saves the work.
    QFile work(QStringLiteral("CurrentWork.txt"));
    QVERIFY(work.open(QIODevice::ReadOnly));
    QCOMPARE(work.readAll(), QByteArray("typed"));
    // Its own Close hides it and clears the check mark.
    m_settings->miClose->trigger();
    QVERIFY(!m_settings->isVisible());
    QVERIFY(!m_main->menu().miShowSettingsForm->isChecked());
}

void TestMainWindow::activatingTheSettingsWindowSavesWork()
{
    m_main->show();
    m_main->activateWindow();
    // Activation arrives through the event loop, so the test waits for it. The main window must be
    // active first, so that activating the settings window is a real change.
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    m_settings->show();
    // Set after show(), so a save made during show() would hold older text and fail the final
    // comparison.
    m_main->controls().mText->setPlainText(QStringLiteral("saved on activation"));
    m_settings->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_settings));
    QFile file(QStringLiteral("CurrentWork.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("saved on activation"));
}

void TestMainWindow::closingSavesWorkAndEmptiesDictionary()
{
    m_app->MorseCodes.loadFromBytes("A .-\nB -...\n");
    // Confirms that two entries were loaded, so the size of 0 after closing shows a real change.
    QCOMPARE(m_app->MorseCodes.size(), 2);
    m_main->controls().mText->setPlainText(QStringLiteral("line one\nline two"));
    m_main->close();
    QFile work(QStringLiteral("CurrentWork.txt"));
    QVERIFY(work.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so the bytes are compared as stored. The line break is
    // saved as CR LF, turning 17 characters into 18 bytes, and no break is added at the end.
    QCOMPARE(work.readAll(), QByteArray("line one\r\nline two"));
    QCOMPARE(m_app->MorseCodes.size(), 0);
}

void TestMainWindow::closingWhileRunningStopsFirst()
{
    // Start the telegraph with the real Start command, then close: Stop runs before the work is
    // saved, so the window is back in the stopped state with the Start caption.
    m_main->menu().miStart->trigger();
    // Without this check, a Start that did nothing would let the test for a stopped session pass
    // after closing.
    QVERIFY(m_app->session.running());
    m_main->close();
    QVERIFY(!m_app->session.running());
    QCOMPARE(m_main->menu().miStart->text(), QStringLiteral("Start"));
    QVERIFY(QFile::exists(QStringLiteral("CurrentWork.txt")));
}

// Supplies main() with the QApplication that widgets need, and runs the private slots. The moc
// output is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
