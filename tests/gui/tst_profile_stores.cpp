// Loading and saving profiles through the window property stores on real windows: the file
// written from scratch, round trips, short and missing parameter lists, overrides, bindings,
// the reset of the default profile and the restore at first show.
#include "FileDialogAnswer.h"

#include "dialogs/app/TfmAbout.h"
#include "main/TfMain.h"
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

class TestProfileStores : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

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
    QString path(const QString &name) const { return m_dir.filePath(name); }
    static void writeFile(const QString &path, const QByteArray &text);

    QTemporaryDir m_dir;
    QString m_oldCwd;
    TfMain *m_main = nullptr;
    TfmAbout *m_about = nullptr;
    TFormSettings *m_settings = nullptr;
};

void TestProfileStores::writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

void TestProfileStores::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_oldCwd = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    m_main = new TfMain;
    m_about = new TfmAbout;
    m_settings = new TFormSettings;
    // Profiles with auto-start would start the decoder, and its start binds every store to the
    // default profile: these tests are about the profile alone.
    QObject::disconnect(m_main->miStart, &QAction::triggered, m_main, nullptr);
}

void TestProfileStores::init()
{
    QFile::remove(DefaultProfilePath());
    LastParameterList().clear();
    ParamTable::instance()->Refill(ParamTable::DefaultValues());
    SetProfileStores(QString(), StoreMode::Bind);
    m_main->CurrentProfilePath = path(QStringLiteral("current.ini"));
}

void TestProfileStores::cleanupTestCase()
{
    delete m_settings;
    delete m_about;
    delete m_main;
    QDir::setCurrent(m_oldCwd);
    QFile::remove(DefaultProfilePath());
}

void TestProfileStores::saveFromScratchWritesEverythingInOrder()
{
    m_main->setGeometry(11, 12, 413, 214);
    m_settings->setGeometry(421, 22, 623, 324);
    m_settings->sg->setColumnWidth(ParamTable::ValueColumn, 137);
    const QString file = path(QStringLiteral("new.ini"));
    m_main->SaveProfile(file);

    const IniFile ini = IniFile::load(file);
    QCOMPARE(ini.sections(), (QStringList{MainSection, SettingsSection}));
    QCOMPARE(ini.keys(MainSection),
             (QStringList{"fMain_Height", "fMain_Left", "fMain_Top", "fMain_Width"}));
    QStringList settingsKeys{"ParameterCount"};
    for (int i = 1; i <= 53; ++i)
        settingsKeys << QStringLiteral("ParameterItem%1").arg(i);
    settingsKeys << "SGColumnWidth1"
                 << "FormSettings_Height"
                 << "FormSettings_Left"
                 << "FormSettings_Top"
                 << "FormSettings_Width";
    QCOMPARE(ini.keys(SettingsSection), settingsKeys);
    QCOMPARE(ini.value(MainSection, QStringLiteral("fMain_Width"), QString()),
             QString::number(m_main->width()));
    QCOMPARE(ini.value(MainSection, QStringLiteral("fMain_Left"), QString()),
             QString::number(m_main->x()));
    QCOMPARE(ini.value(SettingsSection, QStringLiteral("FormSettings_Top"), QString()),
             QString::number(m_settings->y()));
    QCOMPARE(ini.value(SettingsSection, ColumnWidthKey, QString()), QStringLiteral("137"));
    QCOMPARE(ReadParameterList(ini), ParamTable::instance()->values());
    // Later automatic saves go to the same file.
    for (WindowPropertyStore *store : GetProfileStores())
        QCOMPARE(store->fileName, file);
    QVERIFY(!QFile::exists(DefaultProfilePath()));
}

void TestProfileStores::loadGivesBackWhatWasSaved()
{
    SetParam(prmExtCommandOn, QStringLiteral("\"/opt/x/run\" \"my file\""));
    SetParam(prmUnknownSymbol, QStringLiteral("'?'"));
    SetParam(prmDictionaryPath, QStringLiteral("  my dict.dat  "));
    m_settings->setGeometry(431, 33, 611, 312);
    m_settings->sg->setColumnWidth(ParamTable::ValueColumn, 144);
    const QString file = path(QStringLiteral("round.ini"));
    m_main->SaveProfile(file);
    QStringList expected = ParamTable::instance()->values();
    expected[prmDictionaryPath] =
        QStringLiteral("my dict.dat"); // blanks around a value are not kept

    SetProfileStores(QString(), StoreMode::Bind);
    ParamTable::instance()->Refill(ParamTable::DefaultValues());
    m_settings->setGeometry(400, 0, 500, 300);
    m_settings->sg->setColumnWidth(ParamTable::ValueColumn, 90);
    m_main->LoadProfile(file, true);

    QCOMPARE(ParamTable::instance()->values(), expected);
    QCOMPARE(m_settings->geometry().size(), QSize(611, 312));
    QCOMPARE(m_settings->pos(), QPoint(431, 33));
    QCOMPARE(m_settings->sg->columnWidth(ParamTable::ValueColumn), 144);
    // The bindings are back where the settings store had them.
    for (WindowPropertyStore *store : GetProfileStores())
        QVERIFY(store->fileName.isEmpty());
}

void TestProfileStores::loadWithoutApplyMovesNoWindow()
{
    const QString file = path(QStringLiteral("other.ini"));
    writeFile(file, "[TApplication.FormSettings]\r\nParameterCount=53\r\nParameterItem4=0\r\n"
                    "ParameterItem6=77\r\nSGColumnWidth1=120\r\nFormSettings_Left="
                    "5\r\nFormSettings_Width=333\r\n");
    m_settings->setGeometry(400, 10, 500, 300);
    m_main->LoadProfile(file, false);
    QCOMPARE(GetParamStr(prmSoundVolume), QStringLiteral("77"));
    QCOMPARE(ParamTable::instance()->count(), 53);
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
    writeFile(
        file,
        "[TApplication.fMain]\nfMain_Width=377\n[TApplication.FormSettings]\nSGColumnWidth1=133\n" +
            settingsSection);
    ParamTable::instance()->Refill(ParamTable::DefaultValues());
    m_main->LoadProfile(file, false);
    QCOMPARE(ParamTable::instance()->count(), rows);
    QCOMPARE(GetParamStr(prmSoundVolume), volume);
    QCOMPARE(GetParamInt(prmAutoSaveInterval), 120);
    // The column width comes from the file whatever its list holds.
    m_main->resize(400, 250);
    m_main->LoadProfile(file, true);
    QCOMPARE(m_main->width(), geometryRestored ? 377 : 400);
    QCOMPARE(m_settings->sg->columnWidth(ParamTable::ValueColumn), 133);
}

void TestProfileStores::missingFileKeepsTheLastList()
{
    const QString file = path(QStringLiteral("some.ini"));
    writeFile(
        file,
        "[TApplication.FormSettings]\nParameterCount=53\nParameterItem4=0\nParameterItem6=42\n");
    m_main->LoadProfile(file, false);
    SetParam(prmSoundVolume, QStringLiteral("1"));
    m_main->LoadProfile(path(QStringLiteral("gone.ini")), false);
    QCOMPARE(GetParamStr(prmSoundVolume), QStringLiteral("42"));
}

void TestProfileStores::overridesPatchTheLoadedList()
{
    const QString file = path(QStringLiteral("base.ini"));
    writeFile(file,
              ProfileFormat::DefaultProfileText().replace("ParameterItem4=1", "ParameterItem4=0"));
    m_main->LoadProfile(file, false, QStringLiteral("5=10&7=#&0=x&53=x&x=1&6=&6=1=2"));
    QStringList expected = ParamTable::DefaultValues();
    expected[prmAutoStart] = QStringLiteral("0");
    expected[prmSoundVolume] = QStringLiteral("10");
    expected[prmUnknownSymbol] = QStringLiteral("#");
    QCOMPARE(ParamTable::instance()->values(), expected);
    // Custom separators.
    m_main->LoadProfile(file, false, QStringLiteral("4:1000;5:80"), u';', u':');
    QCOMPARE(GetParamStr(prmSoundFrequency), QStringLiteral("1000"));
    QCOMPARE(GetParamStr(prmSoundVolume), QStringLiteral("80"));
}

void TestProfileStores::saveWithoutANameWritesGeometryOnly()
{
    SetProfileStores(QString(), StoreMode::Save);
    const IniFile ini = IniFile::load(DefaultProfilePath());
    QVERIFY(ini.hasKey(MainSection, QStringLiteral("fMain_Width")));
    QVERIFY(ini.hasKey(SettingsSection, QStringLiteral("FormSettings_Width")));
    QVERIFY(!ini.hasKey(SettingsSection, ParameterCountKey));
    QVERIFY(!ini.hasKey(SettingsSection, ColumnWidthKey));
}

void TestProfileStores::resetProfileRewritesTheDefaultProfile()
{
    writeFile(DefaultProfilePath(),
              "[TApplication.FormSettings]\nParameterCount=2\nParameterItem2=x\n");
    const QString current = m_main->CurrentProfilePath;
    SetParam(prmSoundVolume, QStringLiteral("5"));
    m_main->ResetProfile();
    QCOMPARE(m_main->CurrentProfilePath, current);
    QCOMPARE(ParamTable::instance()->values(), ParamTable::DefaultValues());
    const IniFile ini = IniFile::load(DefaultProfilePath());
    QCOMPARE(ReadParameterList(ini), ParamTable::DefaultValues());
    QCOMPARE(ini.value(SettingsSection, ColumnWidthKey, QString()), QStringLiteral("100"));
}

void TestProfileStores::windowRestoresAtFirstShow()
{
    writeFile(DefaultProfilePath(),
              "[TApplication.fMain]\nfMain_Left=21\nfMain_Top=23\nfMain_Width=345\n");
    auto *window = new TfMain; // becomes the instance the stores act on
    window->resize(400, 250);
    GetProfileStores();
    window->show();
    QCOMPARE(window->pos(), QPoint(21, 23));
    QCOMPARE(window->width(), 345);
    QCOMPARE(window->height(), 250); // no key: unchanged
    window->hide();
    window->move(0, 0);
    window->show();
    QCOMPARE(window->pos(), QPoint(0, 0)); // only the first show restores
    delete window;
}

void TestProfileStores::profileCommandsUseTheSharedDialogs()
{
    // Save Profile through the settings window's save dialog.
    const QString saved = path(QStringLiteral("saved.ini"));
    SetParam(prmSoundVolume, QStringLiteral("41"));
    answerFileDialog(saved);
    m_main->miSaveProfileClick();
    QCOMPARE(QFileInfo(m_settings->SaveDialog1->FileName).canonicalFilePath(),
             QFileInfo(saved).canonicalFilePath());
    QCOMPARE(ReadParameterList(IniFile::load(saved)).value(prmSoundVolume), QStringLiteral("41"));

    // Load Profile through the open dialog, which the grid and the language command share.
    SetParam(prmSoundVolume, QStringLiteral("60"));
    answerFileDialog(saved);
    m_main->miLoadProfileClick();
    QCOMPARE(GetParamStr(prmSoundVolume), QStringLiteral("41"));
    QCOMPARE(QFileInfo(m_settings->OpenDialog1->FileName).canonicalFilePath(),
             QFileInfo(saved).canonicalFilePath());
    // The next open dialog starts on that file, whichever command opens it.
    QString openedOn;
    answerFileDialog(QString(), &openedOn);
    m_main->miSetLanguageFileClick();
    QCOMPARE(QFileInfo(openedOn).canonicalFilePath(), QFileInfo(saved).canonicalFilePath());
}

QTEST_MAIN(TestProfileStores)
#include "tst_profile_stores.moc"
