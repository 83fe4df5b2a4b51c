// The practice window opened from the main menu of the program's own objects: made once, on
// the practice file of the work folder, titled in the language in force, and following a
// change of language once it has been closed.
#include "AppFixture.h"
#include "localization/BuiltinLanguages.h"
#include "localization/FurtherTexts.h"
#include "localization/LanguageList.h"
#include "main/TfMain.h"
#include "practice/PracticeFile.h"
#include "practice/PracticeTexts.h"
#include "practice/app/PracticeWindow.h"

#include <QFile>
#include <QSpinBox>
#include <QtTest>

namespace {

// Text ids count from 1 and the list from 0, hence the shift. An id outside the list gives an
// empty string through value() instead of an assertion.
QString practiceLine(BuiltinLanguage language, int id)
{
    return BuiltinPracticeTexts(language).value(id - 1);
}

QString furtherLine(BuiltinLanguage language, int id)
{
    return BuiltinFurtherTexts(language).value(id - 1);
}

} // namespace

// Each test function builds its own AppFixture, so neither a window made nor a language set in one
// case or data row carries over to the next.
class TestPracticeMenu : public QObject
{
    Q_OBJECT
private slots:
    void opensOnceOnTheWorkFoldersPracticeFile();
    void captionsFollowTheLanguage_data();
    void captionsFollowTheLanguage();
    void languageChangedWhileOpenTakesEffectAfterClosing();
};

void TestPracticeMenu::opensOnceOnTheWorkFoldersPracticeFile()
{
    AppFixture fixture;
    PracticeData saved;
    saved.settings.lesson = 7;
    // Saved before the first click, because that click is what makes the window, as the null check
    // below shows. The window then has to take lesson 7 from this file.
    PracticeFile(fixture.path(PracticeFile::DefaultName)).save(saved);
    TfMain &main = fixture.app->fMain;

    QVERIFY(!fixture.app->practice.window());
    TfMain::Click(main.menu().miPractice);
    PracticeWindow *window = fixture.app->practice.window();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // The lesson is checked twice, in the window's data and in its spin box, so a value that is
    // loaded but never shown also fails.
    QCOMPARE(window->data().settings.lesson, 7);
    QCOMPARE(window->findChild<QSpinBox *>(QStringLiteral("lesson"))->value(), 7);

    // Closing must not destroy the window: with the language unchanged, the second click has to
    // show the same object again, so the pointers are compared.
    window->close();
    TfMain::Click(main.menu().miPractice);
    QCOMPARE(fixture.app->practice.window(), window);
    QVERIFY(window->isVisible());
}

void TestPracticeMenu::captionsFollowTheLanguage_data()
{
    QTest::addColumn<QString>("language"); // a built-in name, or empty for the file below
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QString>("menuCaption");
    QTest::addColumn<QString>("windowTitle");
    const QStringList french = BuiltinLanguageList(BuiltinLanguage::French);
    struct Builtin
    {
        const char *row, *name;
        BuiltinLanguage language;
    };
    // The expected captions come from the built-in lists themselves, so these rows test that the
    // right entry of the right language reaches the menu and the title, not its wording.
    for (const Builtin &b : {Builtin{"built-in English", "Eng", BuiltinLanguage::English},
                             Builtin{"built-in French", "Fre", BuiltinLanguage::French},
                             Builtin{"built-in Russian", "Rus", BuiltinLanguage::Russian}})
        QTest::newRow(b.row) << QString::fromLatin1(b.name) << QStringList{}
                             << furtherLine(b.language, ftPractice)
                             << practiceLine(b.language, ptWindowTitle);
    // The file holds only the French built-in lines, yet both captions are expected in English:
    // texts that a language file lacks fall back to English, not to the language of its other
    // lines.
    QTest::newRow("file of five sections: English")
        << QString() << french << furtherLine(BuiltinLanguage::English, ftPractice)
        << practiceLine(BuiltinLanguage::English, ptWindowTitle);
    // Position decides which text a line supplies. The two empty strings make "Exercices" the
    // third line of its section, expected as the menu caption, while "Mes exercices" is the first
    // line of the next, expected as the window title.
    QTest::newRow("file with its sixth and seventh sections")
        << QString()
        << (french + QStringList{QString(), QString(), QStringLiteral("Exercices"),
                                 LanguageList::Separator, QStringLiteral("Mes exercices"),
                                 LanguageList::Separator})
        << QStringLiteral("Exercices") << QStringLiteral("Mes exercices");
}

void TestPracticeMenu::captionsFollowTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, file);
    QFETCH(QString, menuCaption);
    QFETCH(QString, windowTitle);
    AppFixture fixture;
    // Another language first, so each row shows a change.
    fixture.app->language.SetLanguage(language == QStringLiteral("Rus") ? QStringLiteral("Fre")
                                                                        : QStringLiteral("Rus"));
    QString name = language;
    // For the file rows the path takes the place of a language name in SetLanguage. The QFile
    // lives only in this block, so its destructor has flushed and closed it before the language is
    // loaded.
    if (name.isEmpty()) {
        name = fixture.path(QStringLiteral("practice.lng"));
        QFile out(name);
        QVERIFY(out.open(QIODevice::WriteOnly));
        for (const QString &line : file)
            out.write(line.toUtf8() + "\r\n");
    }
    fixture.app->language.SetLanguage(name);
    // The menu item exists before the language changes and must be recaptioned in place, whereas
    // the window is first made by the click below and so starts in the new language.
    QAction *item = fixture.app->fMain.menu().miPractice;
    QCOMPARE(item->text(), menuCaption);
    TfMain::Click(item);
    QCOMPARE(fixture.app->practice.window()->windowTitle(), windowTitle);
}

void TestPracticeMenu::languageChangedWhileOpenTakesEffectAfterClosing()
{
    AppFixture fixture;
    fixture.app->language.SetLanguage(QStringLiteral("Eng"));
    QAction *item = fixture.app->fMain.menu().miPractice;
    TfMain::Click(item);
    PracticeWindow *window = fixture.app->practice.window();
    fixture.app->language.SetLanguage(QStringLiteral("Fre"));
    // Still the English window: what the learner has typed stays.
    QCOMPARE(window->windowTitle(), practiceLine(BuiltinLanguage::English, ptWindowTitle));
    // Clicking the item while the window is open must not bring in the new language either.
    TfMain::Click(item);
    QCOMPARE(fixture.app->practice.window()->windowTitle(),
             practiceLine(BuiltinLanguage::English, ptWindowTitle));

    // From here the window is asked for anew after the click and the earlier pointer is left
    // alone, since reopening in another language may put a different object in its place.
    fixture.app->practice.window()->close();
    TfMain::Click(item);
    QCOMPARE(fixture.app->practice.window()->windowTitle(),
             practiceLine(BuiltinLanguage::French, ptWindowTitle));
}

QTEST_MAIN(TestPracticeMenu)
#include "tst_practice_menu.moc"
