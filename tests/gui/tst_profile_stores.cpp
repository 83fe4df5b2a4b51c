// Loading and saving profiles through the window property stores on real windows: the file
// written from scratch, round trips, short and missing parameter lists, overrides, bindings,
// the reset of the default profile and the restore at first show.
#include "FileDialogAnswer.h"

#include "AppFixture.h"
#include "settings/IniFile.h"
#include "settings/ParamTable.h"
#include "settings/ProfileFormat.h"
#include "settings/ProfilePaths.h"
#include "settings/app/ProfileStores.h"
#include "settings/app/SharedFileDialog.h"
#include "settings/app/TFormSettings.h"
#include "settings/app/WindowPropertyStore.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace ProfileFormat;

// Drives a whole application built by AppFixture and checks what its profile code reads, writes
// and leaves alone. Each test puts windows and parameters into a known state, saves, loads or
// resets through the stores, the profiles object or the menu, then compares the live values or the
// file as IniFile reads it. Named profiles go where the fixture's path() puts them, while the
// default profile has one path shared by the tests, so it is deleted before and after each of
// them.
class TestProfileStores : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void saveFromScratchWritesEverythingInOrder();
    void loadGivesBackWhatWasSaved();
    void loadWithoutApplyMovesNoWindow();
    void shortAndMissingParameterLists_data();
    void shortAndMissingParameterLists();
    void missingFileKeepsTheLastList();
    void overridesPatchTheLoadedList();
    void saveWithoutANameWritesGeometryOnly();
    void resetProfileRewritesTheDefaultProfile();
    void windowRestoresAtFirstShow();
    void profileCommandsUseTheSharedDialogs();

private:
    // Usable only between init() and cleanup(), as it goes through the live fixture.
    QString path(const QString &name) const { return m_fixture->path(name); }
    static void writeFile(const QString &path, const QByteArray &text);

    // Owned here: made in init() and deleted in cleanup(). The pointers below refer to objects
    // inside its application and are valid no longer than it is.
    AppFixture *m_fixture = nullptr;
    KeywrenApp *m_app = nullptr;
    TfMain *m_main = nullptr;
    TfmAbout *m_about = nullptr;
    TFormSettings *m_settings = nullptr;
};

// Writes the bytes unchanged, so a test chooses its own line endings. The file is closed on
// return, ready to be loaded. A failed open marks the test as failed but leaves only this helper,
// not the caller.
void TestProfileStores::writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

void TestProfileStores::init()
{
    // Has to come before the application is built: a default profile left by an interrupted run
    // would otherwise be restored when a window is first shown.
    QFile::remove(DefaultProfilePath());
    m_fixture = new AppFixture;
    m_app = m_fixture->app.get();
    m_main = &m_app->fMain;
    m_about = &m_app->fmAbout;
    m_settings = &m_app->FormSettings;
    // Profiles with auto-start would start the decoder, and its start binds every store to the
    // default profile: these tests are about the profile alone.
    QObject::disconnect(m_main->menu().miStart, &QAction::triggered, m_main, nullptr);
    // Only a path, no file is created. The reset test relies on it to see that a reset leaves the
    // current profile's name alone.
    m_app->stores.CurrentProfilePath = path(QStringLiteral("current.ini"));
}

void TestProfileStores::cleanup()
{
    // The application goes first, so a default profile written during its teardown would be
    // removed as well.
    delete m_fixture;
    QFile::remove(DefaultProfilePath());
}

void TestProfileStores::saveFromScratchWritesEverythingInOrder()
{
    // All eight numbers differ, so a value stored under the wrong key or for the wrong window
    // shows up.
    m_main->setGeometry(11, 12, 413, 214);
    m_settings->setGeometry(421, 22, 623, 324);
    m_settings->sg->setColumnWidth(ParamTable::ValueColumn, 137);
    const QString file = path(QStringLiteral("new.ini"));
    m_app->stores.SaveProfile(file);

    const IniFile ini = IniFile::load(file);
    QCOMPARE(ini.sections(), (QStringList{MainSection, SettingsSection}));
    QCOMPARE(ini.keys(MainSection),
             (QStringList{"fMain_Height", "fMain_Left", "fMain_Top", "fMain_Width"}));
    QStringList settingsKeys{"ParameterCount"};
    // The keys count from 1 while the list counts from 0: the sound volume, index 5, is stored as
    // ParameterItem6.
    for (int i = 1; i <= 53; ++i)
        settingsKeys << QStringLiteral("ParameterItem%1").arg(i);
    settingsKeys << "SGColumnWidth1"
                 << "FormSettings_Height"
                 << "FormSettings_Left"
                 << "FormSettings_Top"
                 << "FormSettings_Width";
    QCOMPARE(ini.keys(SettingsSection), settingsKeys);
    // Compared with what the window reports, not with 413, because the window system may adjust a
    // requested geometry.
    QCOMPARE(ini.value(MainSection, QStringLiteral("fMain_Width"), QString()),
             QString::number(m_main->width()));
    QCOMPARE(ini.value(MainSection, QStringLiteral("fMain_Left"), QString()),
             QString::number(m_main->x()));
    QCOMPARE(ini.value(SettingsSection, QStringLiteral("FormSettings_Top"), QString()),
             QString::number(m_settings->y()));
    QCOMPARE(ini.value(SettingsSection, ColumnWidthKey, QString()), QStringLiteral("137"));
    QCOMPARE(ReadParameterList(ini), m_app->params.values());
    // Later automatic saves go to the same file.
    for (WindowPropertyStore *store : m_app->stores.GetProfileStores())
        QCOMPARE(store->fileName, file);
    // Saving under a name must not create the default profile on the side.
    QVERIFY(!QFile::exists(DefaultProfilePath()));
}

void TestProfileStores::loadGivesBackWhatWasSaved()
{
    // These values are easily damaged by an INI reader: one that begins and ends with a quote
    // without being one quoted string, one in single quotes, and one with outer blanks.
    m_app->params.SetParam(prmExtCommandOn, QStringLiteral("\"/opt/x/run\" \"my file\""));
    m_app->params.SetParam(prmUnknownSymbol, QStringLiteral("'?'"));
    m_app->params.SetParam(prmDictionaryPath, QStringLiteral("  my dict.dat  "));
    m_settings->setGeometry(431, 33, 611, 312);
    m_settings->sg->setColumnWidth(ParamTable::ValueColumn, 144);
    const QString file = path(QStringLiteral("round.ini"));
    m_app->stores.SaveProfile(file);
    QStringList expected = m_app->params.values();
    expected[prmDictionaryPath] =
        QStringLiteral("my dict.dat"); // blanks around a value are not kept

    // The save bound the stores to round.ini. Clearing the names gives the load a different
    // binding to put back, which the last loop checks.
    m_app->stores.SetProfileStores(QString(), StoreMode::Bind);
    // List, geometry and column width all move away from the saved values, so only a working load
    // can bring them back.
    m_app->params.Refill(ParamTable::DefaultValues());
    m_settings->setGeometry(400, 0, 500, 300);
    m_settings->sg->setColumnWidth(ParamTable::ValueColumn, 90);
    m_app->profiles.LoadProfile(file, true);

    QCOMPARE(m_app->params.values(), expected);
    QCOMPARE(m_settings->geometry().size(), QSize(611, 312));
    QCOMPARE(m_settings->pos(), QPoint(431, 33));
    QCOMPARE(m_settings->sg->columnWidth(ParamTable::ValueColumn), 144);
    // The bindings are back where the settings store had them.
    for (WindowPropertyStore *store : m_app->stores.GetProfileStores())
        QVERIFY(store->fileName.isEmpty());
}

void TestProfileStores::loadWithoutApplyMovesNoWindow()
{
    const QString file = path(QStringLiteral("other.ini"));
    writeFile(file, "[TApplication.FormSettings]\r\nParameterCount=53\r\nParameterItem4=0\r\n"
                    "ParameterItem6=77\r\nSGColumnWidth1=120\r\nFormSettings_Left="
                    "5\r\nFormSettings_Width=333\r\n");
    // Differs from the file's left of 5 and width of 333, so applying either would show in the
    // comparison below.
    m_settings->setGeometry(400, 10, 500, 300);
    m_app->profiles.LoadProfile(file, false);
    QCOMPARE(m_app->params.GetParamStr(prmSoundVolume), QStringLiteral("77"));
    QCOMPARE(m_app->params.count(), 53);
    QCOMPARE(m_settings->geometry(), QRect(400, 10, 500, 300));
    // The column width is read with or without apply.
    QCOMPARE(m_settings->sg->columnWidth(ParamTable::ValueColumn), 120);
}

void TestProfileStores::shortAndMissingParameterLists_data()
{
    QTest::addColumn<QByteArray>("settingsSection");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("volume");
    QTest::addColumn<bool>(
        "geometryRestored"); // an empty list ends in a reset, which restores none
    QTest::newRow("ten items: ten rows, others read defaults")
        << QByteArray("ParameterCount=10\nParameterItem4=0\nParameterItem6=15\n") << 10 << "15"
        << true;
    // Without a count the items are not read: volume stays at the default 60 although the file
    // says 15. Unlike a count of 0, this is no reset, so the geometry is still restored.
    QTest::newRow("no count: the defaults list")
        << QByteArray("ParameterItem6=15\n") << 53 << "60" << true;
    QTest::newRow("count 0: reset to the defaults")
        << QByteArray("ParameterCount=0\nParameterItem6=15\n") << 53 << "60" << false;
    QTest::newRow("count not a number: reset to the defaults")
        << QByteArray("ParameterCount=lots\nParameterItem6=15\n") << 53 << "60" << false;
}

void TestProfileStores::shortAndMissingParameterLists()
{
    QFETCH(QByteArray, settingsSection);
    QFETCH(int, rows);
    QFETCH(QString, volume);
    QFETCH(bool, geometryRestored);
    const QString file = path(QStringLiteral("short.ini"));
    // The row's text continues the FormSettings section, whose header is the last one written.
    writeFile(
        file,
        "[TApplication.fMain]\nfMain_Width=377\n[TApplication.FormSettings]\nSGColumnWidth1=133\n" +
            settingsSection);
    m_app->params.Refill(ParamTable::DefaultValues());
    m_app->profiles.LoadProfile(file, false);
    QCOMPARE(m_app->params.count(), rows);
    QCOMPARE(m_app->params.GetParamStr(prmSoundVolume), volume);
    // No data row sets this parameter, so 120 is the default, also when the list has only ten
    // rows.
    QCOMPARE(m_app->params.GetParamInt(prmAutoSaveInterval), 120);
    // The column width comes from the file whatever its list holds.
    m_main->resize(400, 250);
    // The second load applies geometry: the main window goes from 400 to the file's 377, or stays
    // at 400 if the load ended in a reset.
    m_app->profiles.LoadProfile(file, true);
    QCOMPARE(m_main->width(), geometryRestored ? 377 : 400);
    QCOMPARE(m_settings->sg->columnWidth(ParamTable::ValueColumn), 133);
}

void TestProfileStores::missingFileKeepsTheLastList()
{
    const QString file = path(QStringLiteral("some.ini"));
    writeFile(
        file,
        "[TApplication.FormSettings]\nParameterCount=53\nParameterItem4=0\nParameterItem6=42\n");
    m_app->profiles.LoadProfile(file, false);
    m_app->params.SetParam(prmSoundVolume, QStringLiteral("1"));
    m_app->profiles.LoadProfile(path(QStringLiteral("gone.ini")), false);
    // 42 is the value of the last successful load: neither the 1 set since then nor the default
    // 60.
    QCOMPARE(m_app->params.GetParamStr(prmSoundVolume), QStringLiteral("42"));
}

void TestProfileStores::overridesPatchTheLoadedList()
{
    const QString file = path(QStringLiteral("base.ini"));
    writeFile(file,
              ProfileFormat::DefaultProfileText().replace("ParameterItem4=1", "ParameterItem4=0"));
    // Overrides use the 0-based index, so 5=10 sets the volume and 7=# the unknown symbol. The
    // rest must change nothing: 0 is not accepted, 53 is past the last index 52, x is no number,
    // 6= has no value and 6=1=2 has two separators.
    m_app->profiles.LoadProfile(file, false, QStringLiteral("5=10&7=#&0=x&53=x&x=1&6=&6=1=2"));
    QStringList expected = ParamTable::DefaultValues();
    expected[prmAutoStart] = QStringLiteral("0");
    expected[prmSoundVolume] = QStringLiteral("10");
    expected[prmUnknownSymbol] = QStringLiteral("#");
    QCOMPARE(m_app->params.values(), expected);
    // Custom separators.
    m_app->profiles.LoadProfile(file, false, QStringLiteral("4:1000;5:80"), u';', u':');
    QCOMPARE(m_app->params.GetParamStr(prmSoundFrequency), QStringLiteral("1000"));
    QCOMPARE(m_app->params.GetParamStr(prmSoundVolume), QStringLiteral("80"));
}

void TestProfileStores::saveWithoutANameWritesGeometryOnly()
{
    // With an empty name the stores write to the default profile, and only the window geometry:
    // the parameter list and column width are left out.
    m_app->stores.SetProfileStores(QString(), StoreMode::Save);
    const IniFile ini = IniFile::load(DefaultProfilePath());
    QVERIFY(ini.hasKey(MainSection, QStringLiteral("fMain_Width")));
    QVERIFY(ini.hasKey(SettingsSection, QStringLiteral("FormSettings_Width")));
    QVERIFY(!ini.hasKey(SettingsSection, ParameterCountKey));
    QVERIFY(!ini.hasKey(SettingsSection, ColumnWidthKey));
}

void TestProfileStores::resetProfileRewritesTheDefaultProfile()
{
    // A short list with a stray value, so the reset has to replace an existing file and not just
    // create one.
    writeFile(DefaultProfilePath(),
              "[TApplication.FormSettings]\nParameterCount=2\nParameterItem2=x\n");
    const QString current = m_app->stores.CurrentProfilePath;
    m_app->params.SetParam(prmSoundVolume, QStringLiteral("5"));
    m_app->profiles.ResetProfile();
    QCOMPARE(m_app->stores.CurrentProfilePath, current);
    QCOMPARE(m_app->params.values(), ParamTable::DefaultValues());
    const IniFile ini = IniFile::load(DefaultProfilePath());
    QCOMPARE(ReadParameterList(ini), ParamTable::DefaultValues());
    QCOMPARE(ini.value(SettingsSection, ColumnWidthKey, QString()), QStringLiteral("100"));
}

void TestProfileStores::windowRestoresAtFirstShow()
{
    writeFile(DefaultProfilePath(),
              "[TApplication.fMain]\nfMain_Left=21\nfMain_Top=23\nfMain_Width=345\n");
    AppFixture fresh; // its stores read the profile when its windows are first shown
    TfMain *window = &fresh.app->fMain;
    // Width 400 must give way to the file's 345, while height 250 has to survive because the file
    // has no key for it.
    window->resize(400, 250);
    window->show();
    QCOMPARE(window->pos(), QPoint(21, 23));
    QCOMPARE(window->width(), 345);
    QCOMPARE(window->height(), 250); // no key: unchanged
    window->hide();
    window->move(0, 0);
    window->show();
    QCOMPARE(window->pos(), QPoint(0, 0)); // only the first show restores
}

void TestProfileStores::profileCommandsUseTheSharedDialogs()
{
    // Save Profile through the settings window's save dialog.
    const QString saved = path(QStringLiteral("saved.ini"));
    m_app->params.SetParam(prmSoundVolume, QStringLiteral("41"));
    // The answer is arranged before the click, since the click opens the dialog and the checks
    // follow directly after it.
    answerFileDialog(saved);
    TfMain::Click(m_main->menu().profile.miSaveProfile);
    // Canonical paths resolve symbolic links, so two spellings of one file compare equal. They are
    // empty for a file that does not exist.
    QCOMPARE(QFileInfo(m_settings->SaveDialog1->FileName).canonicalFilePath(),
             QFileInfo(saved).canonicalFilePath());
    QCOMPARE(ReadParameterList(IniFile::load(saved)).value(prmSoundVolume), QStringLiteral("41"));

    // Load Profile through the open dialog, which the grid and the language command share.
    m_app->params.SetParam(prmSoundVolume, QStringLiteral("60"));
    answerFileDialog(saved);
    TfMain::Click(m_main->menu().profile.miLoadProfile);
    // The list held 60 just before the click, so 41 can only come from the saved file.
    QCOMPARE(m_app->params.GetParamStr(prmSoundVolume), QStringLiteral("41"));
    QCOMPARE(QFileInfo(m_settings->OpenDialog1->FileName).canonicalFilePath(),
             QFileInfo(saved).canonicalFilePath());
    // The next open dialog starts on that file, whichever command opens it.
    QString openedOn;
    // No file is chosen this time; the call only captures the file the dialog starts on.
    answerFileDialog(QString(), &openedOn);
    TfMain::Click(m_main->menu().miSetLanguageFile);
    QCOMPARE(QFileInfo(openedOn).canonicalFilePath(), QFileInfo(saved).canonicalFilePath());
}

// The generated moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestProfileStores)
#include "tst_profile_stores.moc"
