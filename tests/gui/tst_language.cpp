// Switching language on real windows: built-in lists, language files, the dump, the caption
// walk and what the grid and the Start/Stop item show afterwards.
#include "FileDialogAnswer.h"

#include "AppFixture.h"
#include "localization/BuiltinLanguages.h"
#include "localization/FurtherTexts.h"
#include "localization/LanguageList.h"
#include "localization/UIStrings.h"
#include "localization/app/CaptionWalk.h"
#include "localization/app/Language.h"
#include "main/TfMain.h"
#include "platform/KeywrenError.h"
#include "settings/ParamTable.h"
#include "settings/ProgramInfo.h"
#include "settings/app/TFormSettings.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using LanguageList::Separator;

namespace {

// The tests index straight into these lists, so the layout matters: 133 lines with separators at
// 0, 17, 71, 110, 127 and 132. That leaves 16 texts (1 to 16), 53 row labels (18 to 70), 38
// main-window captions (72 to 109), 16 settings captions (111 to 126) and a fifth section of four
// lines (128 to 131). Adding a line to any section shifts the fixed indexes used further down.
const QStringList &english()
{
    return BuiltinLanguageList(BuiltinLanguage::English);
}
const QStringList &french()
{
    return BuiltinLanguageList(BuiltinLanguage::French);
}
const QStringList &russian()
{
    return BuiltinLanguageList(BuiltinLanguage::Russian);
}

// Everything a language changes, plus row 1 and the current list.
struct Snapshot
{
    // The defaulted operator== compares all of these, so a field added here joins the "nothing
    // changed" checks without further work.
    QStringList mainCaptions, settingsCaptions, labels, labelList, texts, localization;
    QList<int> hiddenRows;
    QString row1;
    bool operator==(const Snapshot &) const = default;
};

// Captions, labels and row heights are read from the windows and the table, not from the language
// list, so a test sees what was really applied. Labels are taken twice, by labels() and by
// CurrentLabelsList(), because both have to follow a language.
Snapshot snapshot(const Language &language, TfMain *main, TFormSettings *settings)
{
    Snapshot s;
    CollectCaptions(main, s.mainCaptions);
    CollectCaptions(settings, s.settingsCaptions);
    s.labels = settings->table()->labels();
    s.labelList = settings->table()->CurrentLabelsList();
    s.texts = UIStrings::instance().lines();
    s.localization = language.CurrentLanguageList();
    // A hidden row is recognised by its height of 0, which is what the view reports for it.
    for (int row = 0; row < settings->table()->rowCount(); ++row)
        if (settings->sg->rowHeight(row) == 0)
            s.hiddenRows << row;
    s.row1 = settings->table()->value(prmLanguageFile);
    return s;
}

// Returns void because QVERIFY and QCOMPARE leave the function with a bare return. Every line gets
// the terminator, the last one too, so 133 strings give 133 terminators and an empty list gives an
// empty file. The file is opened without QIODevice::Text, so the bytes on disk are exactly the eol
// and prefix passed in.
void writeLines(const QString &path, const QStringList &lines, const QByteArray &eol = "\n",
                const QByteArray &prefix = {})
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray bytes = prefix;
    for (const QString &line : lines)
        bytes += line.toUtf8() + eol;
    QCOMPARE(file.write(bytes), bytes.size());
}

// Gives the rows that ought to be hidden, since a row without a label is not shown. The result is
// in ascending order, like Snapshot::hiddenRows, so the two lists can be compared directly.
QList<int> emptyRows(const QStringList &labels)
{
    QList<int> rows;
    for (int row = 0; row < labels.size(); ++row)
        if (labels[row].isEmpty())
            rows << row;
    return rows;
}

} // namespace

// Qt Test runs the private slots in the order declared here, and calls init() and cleanup() around
// each one and around each data row. A slot ending in _data only fills the table for the test of
// the same name.
class TestLanguage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void designCaptionsFollowTheEnglishList();
    void builtinNames_data();
    void builtinNames();
    void fileNamedLikeABuiltinNameWins_data();
    void fileNamedLikeABuiltinNameWins();
    void languageFileLineCount_data();
    void languageFileLineCount();
    void fileWithoutSeparatorsFillsOnlyTheTexts();
    void furtherTexts_data();
    void furtherTexts();
    void shortAndLongCaptionSections();
    void labelSectionSetsRowsAndHiddenRows();
    void startCaptionFollowsTheTelegraph();
    void menuCommands();
    void chooseLanguageFile();
    void dumpOfTheDesignTexts();
    void dumpLoadsBackUnchanged_data();
    void dumpLoadsBackUnchanged();
    void editedDumpChangesEveryText();
    void failedDumpWriteIsReported();
    void unreadableFileIsReported();

private:
    // The only owning pointer. The three below point into the fixture's application and are valid
    // from init() until cleanup() deletes it.
    AppFixture *m_fixture = nullptr;
    KeywrenApp *m_app = nullptr;
    TfMain *m_main = nullptr;
    TFormSettings *m_settings = nullptr;
};

// Gives each test a new application with no language applied. The texts live in a shared instance
// that outlives the fixture, so they are reset first; otherwise the new windows would be built
// while the last test's language was still in it. A dump left on disk is removed so that a test
// finding one knows it wrote it.
void TestLanguage::init()
{
    UIStrings::instance().setLines(UIStrings::InitialTexts());
    m_fixture = new AppFixture;
    m_app = m_fixture->app.get();
    m_main = &m_app->fMain;
    m_settings = &m_app->FormSettings;
    QFile::remove(Language::LanguageDumpPath());
}

// Runs after a failed test as well, so it has to cope with whatever state was left behind.
void TestLanguage::cleanup()
{
    delete m_fixture;
    // The dump path may hold a file or, after failedDumpWriteIsReported, a folder. QFile::remove
    // deals with the first and rmdir with the second; the call that does not fit simply fails.
    QFile::remove(Language::LanguageDumpPath());
    QDir().rmdir(Language::LanguageDumpPath());
    // Override cursors form a stack, so they are popped until none is left. One left over would
    // fail the next test that expects no override cursor.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

// The English list is the design: applying it changes no caption but the main window's title,
// which proves the walk visits the targets in the list's order.
void TestLanguage::designCaptionsFollowTheEnglishList()
{
    QStringList mainCaptions, settingsCaptions;
    CollectCaptions(m_main, mainCaptions);
    CollectCaptions(m_settings, settingsCaptions);
    QCOMPARE(mainCaptions.size(), 38);
    QCOMPARE(settingsCaptions.size(), 16);
    QStringList expected = GetLanguageSection(english(), 3);
    // The first caption is the window title, which still differs from the list at this point, so
    // the comparison starts at index 1. Once "Eng" is set, all 38 have to match.
    QCOMPARE(mainCaptions.mid(1), expected.mid(1));
    QCOMPARE(settingsCaptions, GetLanguageSection(english(), 4));

    m_app->language.SetLanguage(QStringLiteral("Eng"));
    mainCaptions.clear();
    CollectCaptions(m_main, mainCaptions);
    QCOMPARE(mainCaptions, expected);
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Keywren by ") + ProgramInfo::WebAddress);
}

void TestLanguage::builtinNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("row1");
    QTest::newRow("Eng") << "Eng" << int(BuiltinLanguage::English) << "Eng";
    QTest::newRow("Fre") << "Fre" << int(BuiltinLanguage::French) << "Fre";
    QTest::newRow("Rus") << "Rus" << int(BuiltinLanguage::Russian) << "Rus";
    // Only this lower-case spelling ends up as its own language. "rus" in the next row is not
    // recognised and falls back to English, so both store "Eng" in row 1 but for different
    // reasons.
    QTest::newRow("lower-case eng becomes Eng") << "eng" << int(BuiltinLanguage::English) << "Eng";
    QTest::newRow("lower-case rus is no name") << "rus" << int(BuiltinLanguage::English) << "Eng";
    QTest::newRow("empty value") << "" << int(BuiltinLanguage::English) << "Eng";
    // SetLanguage answers a missing file with English. LoadLanguageFile, called directly with a
    // missing path in languageFileLineCount, leaves the present language alone instead.
    QTest::newRow("a file that has gone") << "gone.lng" << int(BuiltinLanguage::English) << "Eng";
    QTest::newRow("a directory is no file") << "." << int(BuiltinLanguage::English) << "Eng";
}

void TestLanguage::builtinNames()
{
    QFETCH(QString, name);
    QFETCH(int, language);
    QFETCH(QString, row1);
    // A value that no row expects, so row 1 can only match if SetLanguage wrote it.
    m_app->params.SetParam(prmLanguageFile, QStringLiteral("before"));
    m_app->language.SetLanguage(name);
    const QStringList &list = BuiltinLanguageList(BuiltinLanguage(language));
    const Snapshot s = snapshot(m_app->language, m_main, m_settings);
    QCOMPARE(s.row1, row1);
    QCOMPARE(s.localization, list);
    QCOMPARE(s.texts, GetLanguageSection(list, 1));
    QCOMPARE(s.labels, GetLanguageSection(list, 2));
    QCOMPARE(s.labelList, GetLanguageSection(list, 2));
    QCOMPARE(s.mainCaptions, GetLanguageSection(list, 3));
    QCOMPARE(s.settingsCaptions, GetLanguageSection(list, 4));
    // The expected hidden rows come from the same list's label section, so the check holds for
    // each language without a fixed set of row numbers.
    QCOMPARE(s.hiddenRows, emptyRows(GetLanguageSection(list, 2)));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestLanguage::fileNamedLikeABuiltinNameWins_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("eng") << "eng";
    QTest::newRow("Eng") << "Eng";
}

// The file is looked for before the built-in names. It holds the Russian list, so Russian texts
// prove that it was read, even for "Eng", where row 1 would look the same either way. For "eng",
// row 1 must also keep the lower-case spelling and not become "Eng".
void TestLanguage::fileNamedLikeABuiltinNameWins()
{
    QFETCH(QString, name);
    // A bare name, so the file is written to the current directory, which is also where
    // SetLanguage has to find it.
    writeLines(name, russian());
    m_app->language.SetLanguage(name);
    QCOMPARE(m_app->params.GetParamStr(prmLanguageFile), name);
    QCOMPARE(GetUIString(uiStop), QStringLiteral("Стоп"));
    QCOMPARE(m_main->menu().miExit->text(), QStringLiteral("Выход"));
    QCOMPARE(m_app->language.CurrentLanguageList(), russian());
}

void TestLanguage::languageFileLineCount_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("eol");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<bool>("accepted");
    // Indexes 0 and 17 are the separators around section 1. One gets blanks after it and the other
    // a blank before it; the test still expects the plain French list back, so the blanks must be
    // gone from the current list too.
    QStringList padded = french();
    padded[0] += QStringLiteral("  ");
    padded[17] = QStringLiteral(" ") + padded[17];
    QTest::newRow("133 lines, LF") << french() << QByteArray("\n") << QByteArray() << true;
    QTest::newRow("133 lines, CR LF") << french() << QByteArray("\r\n") << QByteArray() << true;
    QTest::newRow("133 lines, CR") << french() << QByteArray("\r") << QByteArray() << true;
    QTest::newRow("byte-order mark before the first separator")
        << french() << QByteArray("\r\n") << QByteArray("\xEF\xBB\xBF") << true;
    QTest::newRow("separators with blanks are repaired")
        << padded << QByteArray("\n") << QByteArray() << true;
    // The terminator of the last line does not start another line, but an empty line with its own
    // terminator counts: 133 + 1 = 134, which is refused.
    QTest::newRow("134 lines: an empty line at the end")
        << (french() + QStringList{QString()}) << QByteArray("\n") << QByteArray() << false;
    QTest::newRow("a sixth section not closed by a separator")
        << (french() + QStringList{QStringLiteral("text"), QStringLiteral("text")})
        << QByteArray("\n") << QByteArray() << false;
    // A sixth section is optional, but when present it needs at least one line before its
    // separator. Here only the separator follows, while furtherTexts has 135 lines with one text
    // and is accepted.
    QTest::newRow("134 lines: an empty sixth section")
        << (french() + QStringList{Separator}) << QByteArray("\n") << QByteArray() << false;
    QTest::newRow("132 lines") << french().mid(1) << QByteArray("\n") << QByteArray() << false;
    QTest::newRow("empty file") << QStringList{} << QByteArray("\n") << QByteArray() << false;
}

// English is applied first so that any part of the French file getting through shows up as a
// difference. A refused file has to leave everything as it was, row 1 included, and the cursor has
// to be restored on both paths.
void TestLanguage::languageFileLineCount()
{
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, eol);
    QFETCH(QByteArray, prefix);
    QFETCH(bool, accepted);
    m_app->language.SetLanguage(QStringLiteral("Eng"));
    const Snapshot before = snapshot(m_app->language, m_main, m_settings);
    const QString path = m_fixture->path(QStringLiteral("lang.lng"));
    writeLines(path, lines, eol, prefix);

    m_app->language.SetLanguage(path);
    Snapshot after = snapshot(m_app->language, m_main, m_settings);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    if (!accepted) {
        QVERIFY(after == before);
        return;
    }
    QCOMPARE(after.row1, path);
    QCOMPARE(after.localization, french());
    QCOMPARE(after.texts, GetLanguageSection(french(), 1));
    QCOMPARE(after.labels, GetLanguageSection(french(), 2));
    QCOMPARE(after.mainCaptions, GetLanguageSection(french(), 3));
    QCOMPARE(after.settingsCaptions, GetLanguageSection(french(), 4));

    // LoadLanguageFile directly: a missing file changes nothing, row 1 included.
    m_app->language.LoadLanguageFile(m_fixture->path(QStringLiteral("missing.lng")));
    QVERIFY(snapshot(m_app->language, m_main, m_settings) == after);
}

void TestLanguage::furtherTexts_data()
{
    // The texts beyond the sixteen numbered ones: the built-in language's own, a language
    // file's sixth section, or the built-in English for what a file lacks.
    QTest::addColumn<QString>("language"); // a built-in name, or empty for the file below
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QStringList>("expected");
    const QStringList englishTexts = BuiltinFurtherTexts(BuiltinLanguage::English);
    QTest::newRow("built-in French")
        << QStringLiteral("Fre") << QStringList{} << BuiltinFurtherTexts(BuiltinLanguage::French);
    QTest::newRow("built-in Russian")
        << QStringLiteral("Rus") << QStringList{} << BuiltinFurtherTexts(BuiltinLanguage::Russian);
    QTest::newRow("file of five sections: English") << QString() << french() << englishTexts;
    // French's 133 lines plus three make 136. The empty second line and the two texts not given at
    // all are filled from English, so only the first expected text comes from the file.
    QTest::newRow("sixth section, its empty line English")
        << QString() << (french() + QStringList{QStringLiteral("Pas de son"), QString(), Separator})
        << QStringList{QStringLiteral("Pas de son"), englishTexts[1], englishTexts[2],
                       englishTexts[3]};
    QTest::newRow("sixth section of one line")
        << QString() << (french() + QStringList{QStringLiteral("Silence"), Separator})
        << QStringList{QStringLiteral("Silence"), englishTexts[1], englishTexts[2],
                       englishTexts[3]};
}

void TestLanguage::furtherTexts()
{
    QFETCH(QString, language);
    QFETCH(QStringList, file);
    QFETCH(QStringList, expected);
    QCOMPARE(expected.size(), int(FurtherTextCount));
    // Starting from Russian makes the English fallback visible: texts merely left over from the
    // previous language would be Russian, not English.
    m_app->language.SetLanguage(QStringLiteral("Rus"));
    QString name = language;
    if (name.isEmpty()) {
        name = m_fixture->path(QStringLiteral("further.lng"));
        writeLines(name, file);
    }
    m_app->language.SetLanguage(name);
    QCOMPARE(m_settings->table()->value(prmLanguageFile), name); // the file was taken
    // Ids count from 1 and the expected list from 0, hence the shift by one.
    for (int id = 1; id <= FurtherTextCount; ++id)
        QCOMPARE(GetFurtherText(id), expected[id - 1]);
}

void TestLanguage::fileWithoutSeparatorsFillsOnlyTheTexts()
{
    QStringList lines;
    for (int i = 1; i <= 133; ++i)
        lines << QStringLiteral("line %1").arg(i);
    const QString path = m_fixture->path(QStringLiteral("flat.lng"));
    writeLines(path, lines);
    const Snapshot before = snapshot(m_app->language, m_main, m_settings);
    m_app->language.SetLanguage(path);
    const Snapshot after = snapshot(m_app->language, m_main, m_settings);
    QCOMPARE(after.texts, lines.mid(1));
    QCOMPARE(GetUIString(uiStart), QStringLiteral("line 2"));
    QCOMPARE(after.labels, before.labels);
    QCOMPARE(after.settingsCaptions, before.settingsCaptions);
    // Only the Start/Stop item follows the new texts.
    QStringList expectedMain = before.mainCaptions;
    // Index 14 among the main captions is the Start/Stop item. It is drawn from the texts and not
    // from section 3, so it changes although the file has no captions.
    expectedMain[14] = QStringLiteral("line 2");
    QCOMPARE(after.mainCaptions, expectedMain);
    QCOMPARE(after.row1, path);
}

// ApplyCaptions returns how many captions it set, which is the smaller of the list's length and
// the window's number of targets: 5 for five lines, 38 and 16 for fifty. Targets past the end of a
// short list keep their text, and surplus lines are ignored.
void TestLanguage::shortAndLongCaptionSections()
{
    QStringList before;
    CollectCaptions(m_main, before);
    const QStringList five{"t0", "t1", "t2", "t3", "t4"};
    QCOMPARE(ApplyCaptions(m_main, five), 5);
    QStringList after;
    CollectCaptions(m_main, after);
    QCOMPARE(after.mid(0, 5), five);
    QCOMPARE(after.mid(5), before.mid(5));
    QCOMPARE(m_main->controls().leHoldLabel->text(), QStringLiteral("t3"));

    QStringList many;
    for (int i = 0; i < 50; ++i)
        many << QStringLiteral("c%1").arg(i);
    QCOMPARE(ApplyCaptions(m_main, many), 38);
    QCOMPARE(ApplyCaptions(m_settings, many), 16);
    QCOMPARE(ApplyCaptions(m_main, {}), 0);
    after.clear();
    CollectCaptions(m_settings, after);
    QCOMPARE(after, many.mid(0, 16));
    QCOMPARE(m_settings->windowTitle(), QStringLiteral("c0"));
    // Spot checks that tie positions to widgets: the last settings caption is number 15, the last
    // main caption number 37, and the Localization menu takes number 29 through its menu action.
    QCOMPARE(m_settings->miClose->text(), QStringLiteral("c15"));
    QCOMPARE(m_main->menu().miExit->text(), QStringLiteral("c37"));
    QCOMPARE(m_main->menu().miLocalization->menuAction()->text(), QStringLiteral("c29"));

    // Through a language file: a section 3 of five lines (and a longer section 5 to keep the
    // count at 133) leaves the other main-window captions as they were.
    m_app->language.SetLanguage(QStringLiteral("Eng"));
    QStringList list = english();
    const QStringList shortSection{"Titre", "P", "K", "H", "C"};
    // 72 lines up to the separator before section 3, the 5 short captions, and 23 lines from index
    // 110 on make 100. The loop then adds 33 fillers just before the closing separator, which
    // keeps them inside section 5.
    list = list.mid(0, 72) + shortSection + list.mid(110);
    while (list.size() < 133)
        list.insert(list.size() - 1, QStringLiteral("free"));
    const QString path = m_fixture->path(QStringLiteral("short.lng"));
    writeLines(path, list);
    m_app->language.LoadLanguageFile(path);
    after.clear();
    CollectCaptions(m_main, after);
    QCOMPARE(after.mid(0, 5), shortSection);
    QCOMPARE(after.mid(5), GetLanguageSection(english(), 3).mid(5));
}

void TestLanguage::labelSectionSetsRowsAndHiddenRows()
{
    m_app->language.SetLanguage(QStringLiteral("Rus"));
    QCOMPARE(m_settings->table()->rowCount(), 53);
    // Rows 26 to 31, 34 to 39 and 45 to 52 are missing here because their Russian labels are
    // empty. Row 26 is hidden at this stage, which makes showing it again further down a real
    // change.
    const QList<int> visible{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                             17, 18, 19, 20, 21, 22, 23, 24, 25, 32, 33, 40, 41, 42, 43, 44};
    for (int row = 0; row < 53; ++row)
        QCOMPARE(m_settings->sg->rowHeight(row) > 0, visible.contains(row));

    // A section 2 of 58 lines (and no fifth section, to keep 133 lines) gives 58 rows; row 26
    // gets a label and is shown again, rows 3 and 19 lose theirs and are hidden.
    QStringList labels = GetLanguageSection(english(), 2);
    labels[26] = QStringLiteral("now labelled");
    labels[19].clear();
    labels[3].clear();
    while (labels.size() < 58)
        labels << QStringLiteral("extra");
    // 18 lines up to the separator before the labels, 58 labels, and 57 lines from index 71 to 127
    // make 133. Dropping section 5 with its separator frees exactly the 5 lines that the extra
    // labels need, and the list still ends with a separator.
    const QStringList list = english().mid(0, 18) + labels + english().mid(71, 57);
    QCOMPARE(list.size(), 133);
    QCOMPARE(list.last(), Separator);
    const QString path = m_fixture->path(QStringLiteral("rows.lng"));
    writeLines(path, list);
    m_app->language.SetLanguage(path);
    QCOMPARE(m_settings->table()->rowCount(), 58);
    QCOMPARE(m_settings->table()->CurrentLabelsList(), labels);
    QVERIFY(m_settings->sg->rowHeight(26) > 0);
    QCOMPARE(m_settings->sg->rowHeight(3), 0);
    QCOMPARE(m_settings->sg->rowHeight(19), 0);
    QVERIFY(m_settings->sg->rowHeight(57) > 0);
    QCOMPARE(m_app->params.GetParamStr(prmLanguageFile), path);
}

// The item shows the Stop text while the session runs and the Start text otherwise, and a language
// change has to pick the right one from the new texts. That is checked for a running session, for
// one with the key held down, and after stop().
void TestLanguage::startCaptionFollowsTheTelegraph()
{
    m_app->session.start(QString());
    m_app->language.SetLanguage(QStringLiteral("Rus"));
    QCOMPARE(m_main->menu().miStart->text(), QStringLiteral("Стоп"));
    m_app->language.SetLanguage(QStringLiteral("Fre"));
    QCOMPARE(m_main->menu().miStart->text(), QStringLiteral("Arrêter"));
    // The key held: still running.
    const int enter = m_app->params.GetParamInt(prmInputKeyCode);
    m_main->FormKeyDown(enter);
    // The key press may take effect later than the call, so the state is polled until it is
    // active. Switching language before that would not test the held key.
    QTRY_VERIFY(m_app->session.snapshot().state.OnActive);
    m_app->language.SetLanguage(QStringLiteral("Eng"));
    QCOMPARE(m_main->menu().miStart->text(), QStringLiteral("Stop"));
    m_main->FormKeyUp(enter);
    m_app->session.stop();
    m_app->language.SetLanguage(QStringLiteral("Rus"));
    QCOMPARE(m_main->menu().miStart->text(), QStringLiteral("Старт"));
}

void TestLanguage::menuCommands()
{
    const QString path = m_fixture->path(QStringLiteral("fr.lng"));
    writeLines(path, french());
    // Starts from a file path, so that each command below has to replace row 1. The path is set
    // again before the English command for the same reason.
    m_app->language.SetLanguage(path);
    QCOMPARE(m_app->params.GetParamStr(prmLanguageFile), path);
    // French, Russian and the dump are hidden menu items (disabled for clicks): their handlers
    // are called directly.
    RunHidden(m_main->menu().miSetRussian);
    QCOMPARE(m_app->params.GetParamStr(prmLanguageFile), QStringLiteral("Rus"));
    QCOMPARE(GetUIString(uiStart), QStringLiteral("Старт"));
    RunHidden(m_main->menu().miSetFrench);
    QCOMPARE(m_app->params.GetParamStr(prmLanguageFile), QStringLiteral("Fre"));
    m_app->language.SetLanguage(path);
    TfMain::Click(m_main->menu().miSetEnglish);
    QCOMPARE(m_app->params.GetParamStr(prmLanguageFile), QStringLiteral("Eng"));
    QCOMPARE(m_main->menu().miSetEnglish->text(), QStringLiteral("Set English"));
    RunHidden(m_main->menu().miDumpCurrentLanguage);
    // init() removed any earlier dump, so a file here can only come from this command.
    QVERIFY(QFileInfo(Language::LanguageDumpPath()).isFile());
}

void TestLanguage::chooseLanguageFile()
{
    m_app->language.SetLanguage(QStringLiteral("Eng"));
    const QString path = m_fixture->path(QStringLiteral("ru.lng"));
    writeLines(path, russian());
    const Snapshot before = snapshot(m_app->language, m_main, m_settings);

    // The answer is arranged before the click, because the click opens the dialog. An empty answer
    // has to leave the language and row 1 untouched.
    answerFileDialog(QString());
    TfMain::Click(m_main->menu().miSetLanguageFile);
    QVERIFY(snapshot(m_app->language, m_main, m_settings) == before);

    answerFileDialog(path);
    TfMain::Click(m_main->menu().miSetLanguageFile);
    // Canonical paths are compared because the dialog may return the same file under another
    // spelling, for instance when the temporary folder is reached through a symbolic link.
    QCOMPARE(QFileInfo(m_app->params.GetParamStr(prmLanguageFile)).canonicalFilePath(),
             QFileInfo(path).canonicalFilePath());
    QCOMPARE(m_app->language.CurrentLanguageList(), russian());
    QCOMPARE(m_settings->windowTitle(), QStringLiteral("Настройки"));

    // The dialog opens on the file it last held.
    QString openedOn;
    const Snapshot russianState = snapshot(m_app->language, m_main, m_settings);
    answerFileDialog(QString(), &openedOn);
    TfMain::Click(m_main->menu().miSetLanguageFile);
    QCOMPARE(QFileInfo(openedOn).fileName(), QStringLiteral("ru.lng"));
    QVERIFY(snapshot(m_app->language, m_main, m_settings) == russianState);
}

// Before any language, the dump holds the design: initial texts, built-in labels and the
// design captions.
void TestLanguage::dumpOfTheDesignTexts()
{
    const QString text = m_app->language.BuildLanguageDump();
    QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    const QStringList lines = SplitLanguageLines(text.toUtf8());
    QCOMPARE(lines.size(), 133);
    // Equal to the number of lines, so the last line is terminated too.
    QCOMPARE(text.count(QStringLiteral("\r\n")), 133);
    QCOMPARE(GetLanguageSection(lines, 1), UIStrings::InitialTexts());
    QCOMPARE(GetLanguageSection(lines, 2), ParamTable::BuiltinLabels());
    QStringList design = GetLanguageSection(english(), 3);
    // The list's first caption is the title with the web address, while the design title is the
    // bare name. It is replaced here because no language has been applied yet.
    design[0] = QStringLiteral("Keywren");
    QCOMPARE(GetLanguageSection(lines, 3), design);
    QCOMPARE(GetLanguageSection(lines, 4), GetLanguageSection(english(), 4));
    // Section 5 takes up indexes 128 to 131 of the English list, so english()[131] is its last
    // line.
    QCOMPARE(GetLanguageSection(lines, 5),
             (QStringList{QString(), QString(), QStringLiteral("Keywren"), english()[131]}));
}

void TestLanguage::dumpLoadsBackUnchanged_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "Eng";
    QTest::newRow("Russian") << "Rus";
    QTest::newRow("French while running") << "Fre";
    QTest::newRow("a file with its own separator, a text equal to the standard one")
        << "own separator";
}

// Round trip: apply a language, dump it, load the dump, and find nothing changed but row 1. This
// guards the agreement between the dump writer and the loader on separators, line ends and section
// order.
void TestLanguage::dumpLoadsBackUnchanged()
{
    QFETCH(QString, language);
    if (language == QStringLiteral("own separator")) {
        QStringList lines = english();
        // The loop comes before the Start text is set, or that text would be turned into "###" as
        // well. The file's separator is then "###" and the standard separator is an ordinary text.
        // A dump that closed its sections with the standard one would end section 1 at this text
        // when loaded.
        for (QString &line : lines)
            if (line == Separator)
                line = QStringLiteral("###");
        lines[1] = Separator; // the Start text
        language = m_fixture->path(QStringLiteral("own.lng"));
        writeLines(language, lines);
    }
    m_app->language.SetLanguage(language);
    if (language == QStringLiteral("Fre")) {
        m_app->session.start(QString());
        // Applied a second time now that the session runs, so the Start/Stop item shows the Stop
        // text when the dump is taken.
        m_app->language.SetLanguage(language);
    }
    m_app->language.DumpCurrentLanguage();
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QFile file(Language::LanguageDumpPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(bytes.count("\r\n"), 133);
    // The same count as for CR LF above, so no line feed stands without its carriage return.
    QCOMPARE(bytes.count('\n'), 133);
    QCOMPARE(QString::fromUtf8(bytes), m_app->language.BuildLanguageDump());
    QCOMPARE(m_app->language.CurrentLanguageList(), SplitLanguageLines(bytes));

    // Taken after the dump, because dumping itself replaces the current list with the dumped
    // lines. A snapshot from before it could differ in that list without any fault in loading.
    Snapshot before = snapshot(m_app->language, m_main, m_settings);
    m_app->language.LoadLanguageFile(Language::LanguageDumpPath());
    Snapshot after = snapshot(m_app->language, m_main, m_settings);
    QCOMPARE(after.row1, Language::LanguageDumpPath());
    // Row 1 now names the dump, which is expected and was just checked. It is put back so that the
    // whole snapshots can be compared; the single comparisons come first because they show which
    // texts differ, where QVERIFY could not.
    after.row1 = before.row1;
    QCOMPARE(after.mainCaptions, before.mainCaptions);
    QCOMPARE(after.settingsCaptions, before.settingsCaptions);
    QCOMPARE(after.labels, before.labels);
    QCOMPARE(after.texts, before.texts);
    QVERIFY(after == before);
}

void TestLanguage::editedDumpChangesEveryText()
{
    m_app->language.SetLanguage(QStringLiteral("Eng"));
    m_app->language.DumpCurrentLanguage();
    QFile file(Language::LanguageDumpPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList lines = SplitLanguageLines(file.readAll());
    file.close();
    // A translator rewrites every line of sections 1 to 4 (empty ones included).
    for (int i = 1; i < 127; ++i)
        if (lines[i] != Separator)
            lines[i] = QStringLiteral("Ŧ%1 %2").arg(i + 1).arg(lines[i]);
    const QString path = m_fixture->path(QStringLiteral("translated.lng"));
    writeLines(path, lines, "\r\n");
    m_app->language.LoadLanguageFile(path);

    const Snapshot s = snapshot(m_app->language, m_main, m_settings);
    QCOMPARE(s.texts, GetLanguageSection(lines, 1));
    QCOMPARE(s.labels, GetLanguageSection(lines, 2));
    QCOMPARE(s.labelList, GetLanguageSection(lines, 2));
    QStringList expectedMain = GetLanguageSection(lines, 3);
    expectedMain[14] = GetUIString(uiStart); // the Start/Stop item follows the texts
    QCOMPARE(s.mainCaptions, expectedMain);
    QCOMPARE(s.settingsCaptions, GetLanguageSection(lines, 4));
    QCOMPARE(s.hiddenRows, QList<int>{}); // every row now has a label
    // Indexes into the whole file: 101 is caption 29 of section 3 (72 + 29), 113 is caption 2 of
    // section 4 (111 + 2), and 16 is the last text of section 1.
    QCOMPARE(m_main->menu().miLocalization->title(), lines[101]);
    QCOMPARE(m_settings->gbDefaultLabels->title(), lines[113]);
    QCOMPARE(GetUIString(uiOff), lines[16]);
}

void TestLanguage::failedDumpWriteIsReported()
{
    m_app->language.SetLanguage(QStringLiteral("Rus"));
    // A file cannot be opened for writing where a folder stands, so the write fails on every
    // platform. cleanup() removes the folder.
    QVERIFY(QDir().mkpath(Language::LanguageDumpPath())); // a folder where the file should go
    QVERIFY_THROWS_EXCEPTION(KeywrenError, m_app->language.DumpCurrentLanguage());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    // The current list already holds the dump; nothing was re-applied.
    QCOMPARE(m_app->language.CurrentLanguageList(),
             SplitLanguageLines(m_app->language.BuildLanguageDump().toUtf8()));
    // Row 1 would hold the dump path if the failed dump had been loaded back.
    QCOMPARE(m_app->params.GetParamStr(prmLanguageFile), QStringLiteral("Rus"));
}

void TestLanguage::unreadableFileIsReported()
{
#if defined(Q_OS_LINUX)
    // A regular file that nobody, root included, can read from its start.
    const QString path = QStringLiteral("/proc/self/mem");
#else
    const QString path = m_fixture->path(QStringLiteral("locked.lng"));
    writeLines(path, french());
    QFile::setPermissions(path, QFileDevice::Permissions());
    {
        // Clearing the permissions does not stop every user, root for example, so the file is
        // tried first and the test skipped if it opens. The inner block closes the probe before
        // the language code uses the file.
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("file permissions do not stop this user from reading");
    }
#endif
    m_app->language.SetLanguage(QStringLiteral("Eng"));
    // Unlike a missing file, one that exists but cannot be read is an error and does not fall back
    // to English. The exception must leave the cursor restored and the earlier language and row 1
    // in place.
    QVERIFY_THROWS_EXCEPTION(KeywrenError, m_app->language.SetLanguage(path));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(m_app->params.GetParamStr(prmLanguageFile), QStringLiteral("Eng"));
    QCOMPARE(GetUIString(uiStop), QStringLiteral("Stop"));
}

// Creates the application object before any slot runs, which the windows built in init() depend
// on. The moc file is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
