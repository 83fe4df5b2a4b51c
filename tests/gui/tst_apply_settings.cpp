// The apply step on real windows: auto-start and restart decisions, the decoder taking over a
// changed dot time, the autosave period and the pinned panel height.
#include "AppFixture.h"
#include "localization/UIStrings.h"
#include "main/TfMain.h"
#include "settings/ParamTable.h"
#include "settings/ProfilePaths.h"
#include "settings/app/TFormSettings.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Each test writes values into the parameter table, calls the main window's ApplySettings and
// checks the effect on the session, the menu, the autosave timer or the panel. init builds a whole
// new application for each test function and data row, and cleanup stops the decoder before
// deleting it. ApplySettings starts and stops by triggering the Start menu action, so the first
// test counts that signal while the decoder test follows the real session.
class TestApplySettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void autoStartAndRestart_data();
    void autoStartAndRestart();
    void decoderTakesOverAChangedDotTime();
    void autosaveInterval_data();
    void autosaveInterval();
    void panelHeightIsPinned();

private:
    // Owned: made in init and deleted in cleanup. The two pointers below point into it.
    AppFixture *m_fixture = nullptr;
    KeywrenApp *m_app = nullptr;
    TfMain *m_main = nullptr;
};

void TestApplySettings::init()
{
    m_fixture = new AppFixture; // a fresh main window: stopped, caption "Start"
    m_app = m_fixture->app.get();
    m_main = &m_app->fMain;
    m_app->params.Refill(ParamTable::DefaultValues());
    // The default is 1, with which the first ApplySettings of a test would start the decoder.
    m_app->params.SetParam(prmAutoStart, QStringLiteral("0"));
}

void TestApplySettings::cleanup()
{
    // Applying auto-start 0 makes the window stop a running decoder, so the fixture is destroyed
    // with the telegraph stopped.
    if (m_app->session.running()) {
        m_app->params.SetParam(prmAutoStart, QStringLiteral("0"));
        m_main->ApplySettings();
    }
    delete m_fixture;
    // Start and Stop save the window stores to the default profile beside this test.
    QFile::remove(DefaultProfilePath());
}

void TestApplySettings::autoStartAndRestart_data()
{
    QTest::addColumn<QString>("autoStart");
    QTest::addColumn<bool>("running");
    // Expected triggers of the Start action: 1 is a single start or stop, 2 is a stop followed by
    // a start.
    QTest::addColumn<int>("triggers");
    QTest::newRow("1 starts a stopped decoder") << "1" << false << 1;
    QTest::newRow("0 leaves a stopped decoder") << "0" << false << 0;
    QTest::newRow("2 never starts") << "2" << false << 0;
    QTest::newRow("unparsable reads as the default 1") << "yes" << false << 1;
    QTest::newRow("0 stops a running decoder, no restart") << "0" << true << 1;
    QTest::newRow("1 restarts a running decoder") << "1" << true << 2;
    QTest::newRow("2 restarts a running decoder") << "2" << true << 2;
}

void TestApplySettings::autoStartAndRestart()
{
    QFETCH(QString, autoStart);
    QFETCH(bool, running);
    QFETCH(int, triggers);
    // Without the window's handler a trigger is only counted and the session keeps the state the
    // row set up. For the same reason the test starts and stops the session directly.
    QObject::disconnect(m_main->menu().miStart, &QAction::triggered, m_main, nullptr);
    if (running)
        m_app->session.start(QString());
    QSignalSpy spy(m_main->menu().miStart, &QAction::triggered);
    m_app->params.SetParam(prmAutoStart, autoStart);
    m_main->ApplySettings();
    QCOMPARE(spy.count(), triggers);
    m_app->session.stop();
}

void TestApplySettings::decoderTakesOverAChangedDotTime()
{
    // Times in milliseconds, so only the dot threshold moves.
    m_app->params.SetParam(prmTimeMode, QStringLiteral("1"));
    // Only the dot time is lowered later. With the dash at 8000, a key held for 2 s can show
    // nothing but a dot.
    m_app->params.SetParam(prmDotOnTime, QStringLiteral("4000"));
    m_app->params.SetParam(prmDashOnTime, QStringLiteral("8000"));
    m_app->params.SetParam(prmRejectOnTime, QStringLiteral("9000"));
    m_app->params.SetParam(prmAutoStart, QStringLiteral("1"));
    m_main->ApplySettings();
    QVERIFY(m_app->session.running());
    QCOMPARE(m_main->menu().miStart->text(), GetUIString(uiStop));

    // Applied again while running: restarted with the new dot time.
    m_app->params.SetParam(prmDotOnTime, QStringLiteral("30"));
    m_main->ApplySettings();
    QVERIFY(m_app->session.running());
    QCOMPARE(m_main->menu().miStart->text(), GetUIString(uiStop));
    const int enter = m_app->params.GetParamInt(prmInputKeyCode);
    m_main->FormKeyDown(enter);
    QTRY_VERIFY2(m_app->session.snapshot().state.OnActive,
                 "key input is not available in this build");
    // With the old 4000 ms the dot could not show within 2 s.
    QTRY_COMPARE_WITH_TIMEOUT(m_main->controls().stMorseCode->text(), QStringLiteral("."), 2000);
    m_main->FormKeyUp(enter);

    m_app->params.SetParam(prmAutoStart, QStringLiteral("0"));
    m_main->ApplySettings();
    QVERIFY(!m_app->session.running());
    QCOMPARE(m_main->menu().miStart->text(), GetUIString(uiStart));
}

void TestApplySettings::autosaveInterval_data()
{
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<bool>("active");
    // Milliseconds, compared only when the timer should be active; the 0 in the two "off" rows is
    // a filler.
    QTest::addColumn<int>("interval");
    QTest::newRow("5 seconds") << "5" << true << 5000;
    QTest::newRow("default 120 seconds") << "" << true << 120000;
    QTest::newRow("0 switches autosave off") << "0" << false << 0;
    QTest::newRow("negative switches autosave off") << "-3" << false << 0;
    // 3000000 s would be 3000000000 ms, above the 2147483647 an int holds.
    QTest::newRow("product beyond 32 bits is clamped") << "3000000" << true << INT_MAX;
    QTest::newRow("largest value is clamped") << "2147483647" << true << INT_MAX;
}

void TestApplySettings::autosaveInterval()
{
    QFETCH(QString, seconds);
    QFETCH(bool, active);
    QFETCH(int, interval);
    // An apply that left the timer alone would fail every row: it would still be active, at 1000
    // ms.
    m_main->controls().tAutoSaveFile->start(1000); // running from an earlier apply
    m_app->params.SetParam(prmAutoSaveInterval, seconds);
    m_main->ApplySettings();
    QCOMPARE(m_main->controls().tAutoSaveFile->isActive(), active);
    if (active)
        QCOMPARE(m_main->controls().tAutoSaveFile->interval(), interval);
}

void TestApplySettings::panelHeightIsPinned()
{
    // Both 40 and the 100 asked for below differ from 72, so the test fails if the apply step
    // leaves the panel alone or takes the parameter as given. The height in force must also be
    // written back to the table.
    m_main->controls().Panel1->setFixedHeight(40);
    m_app->params.SetParam(prmPanelHeight, QStringLiteral("100"));
    m_main->ApplySettings();
    QCOMPARE(m_main->controls().Panel1->height(), 72);
    QCOMPARE(m_app->params.GetParamStr(prmPanelHeight), QStringLiteral("72"));
}

QTEST_MAIN(TestApplySettings)
#include "tst_apply_settings.moc"
