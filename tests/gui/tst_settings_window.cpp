// The settings window: which chooser a click opens, what it writes back, how the grid is
// painted, hidden rows, the label column's width, activation and closing.
#include "AppFixture.h"
#include "dialogs/app/TfASCIICodeDialog.h"
#include "localization/UIStrings.h"
#include "settings/ParamTable.h"
#include "settings/app/ParamGridDelegate.h"
#include "settings/app/SharedFileDialog.h"
#include "settings/app/TFormSettings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Passed as a column of the editorDispatch table and turned into mouse events by gestureOnCell().
enum class Gesture
{
    DoubleClick,
    AltClick,
    PlainClick
};

// Types a name into the file dialog's name box, as a user would.
void typeFileName(QWidget *dialog, const QString &name)
{
    // fileNameEdit and listView are object names inside Qt's own file dialog; a native system
    // dialog has no such children, and the check below would fail. A failed QVERIFY leaves this
    // helper only: the caller's lambda goes on to its accept() or reject(), so the dialog still
    // ends.
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
    auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
    QVERIFY(edit && fileDialog && view);
    // Typed before the folder listing has arrived, the name would be overwritten by it.
    const int entries =
        QDir(fileDialog->directory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
    // Polls until the view holds as many rows as the folder has entries, which is the sign that
    // the listing is complete. Files a test needs in the folder must therefore exist before the
    // dialog opens.
    QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), entries);
    // Typed into the field as a user does, with the focus in it: the dialog writes the name of
    // a file selected in the listing over the field only while the field lacks the focus, and
    // the preselected file's selection may still follow the listing.
    edit->setFocus();
    // Focus comes only once the dialog is the active window, which may take a few turns of the
    // event loop, so it is polled for and not read once.
    QTRY_VERIFY(edit->hasFocus());
    // Replaces the whole text, so nothing of the preselected name is left in front of the typed
    // one.
    edit->setText(name);
}

} // namespace
// Lets a Gesture travel in a QVariant, as addColumn and QFETCH need. The macro specialises a Qt
// template and so has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Gesture)

class TestSettingsWindow : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before and cleanup() after every test function, and again for each row
    // of a data-driven one, so no row sees the cells another row has changed.
    void init();
    void cleanup();

    void windowAsDesigned();
    void windowKeepsToTheScreen();
    void longLabelsShowWholeOnHover();
    void editorDispatch_data();
    void editorDispatch();
    void openDialogStartsOnCellAndWritesFullPath();
    void cancelledFileDialogLeavesCell();
    void saveDialogRemembersItsFileName();
    void keyCodeDialogWritesDecimal_data();
    void keyCodeDialogWritesDecimal();
    void keyCodeDialogTextsComeFromInterfaceTexts();
    void invalidKeyCodeCellShowsError();

    void rowNumberColours_data();
    void rowNumberColours();
    void rowNumberTextStartsTwoPixelsIn();
    void colourSwatch_data();
    void colourSwatch();
    void helpers();

    void hiddenRows();
    void refillKeepsHiddenRowsAndColumnWidths();
    void fitLabelColumnOnResize();
    void draggingColumnBorderResizes();
    void activationIsAnnounced();
    void closeHidesAndIsAnnounced();

private:
    // Does the gesture on the cell; `onModal` runs on whatever modal window opens (it must end
    // it). Returns the object name of the modal window that opened, or an empty text.
    QString gestureOnCell(int row, int column, Gesture gesture,
                          const std::function<void(QWidget *)> &onModal = {});
    // Grabs the viewport alone, so that a position from cellRect() can be used directly as a pixel
    // position in the image. Call cellRect() first: it may scroll, and an image taken earlier
    // would show other rows at that place.
    QImage gridImage() const { return m_settings->sg->viewport()->grab().toImage(); }
    QRect cellRect(int row, int column) const;

    // Owns the window. The two pointers below lead into it, are set anew by init(), and dangle
    // once cleanup() has deleted the fixture.
    SettingsWindowFixture *m_fixture = nullptr;
    TFormSettings *m_settings = nullptr;
    ParamTable *m_table = nullptr;
};

void TestSettingsWindow::init()
{
    m_fixture = new SettingsWindowFixture;
    m_settings = &m_fixture->window;
    m_table = m_settings->table();
    m_settings->show();
    // The tests click into the grid and read its pixels, so the window has to be on the screen
    // before they start.
    QVERIFY(QTest::qWaitForWindowExposed(m_settings));
}

void TestSettingsWindow::cleanup()
{
    // The interface texts are one shared instance that outlives the fixture. Without this, the
    // French words of keyCodeDialogTextsComeFromInterfaceTexts() would stay in force for the tests
    // after it.
    UIStrings::instance().setLines(UIStrings::InitialTexts());
    delete m_fixture;
}

QRect TestSettingsWindow::cellRect(int row, int column) const
{
    const QModelIndex index = m_table->index(row, column);
    // visualRect() depends on the scroll position and lies outside the viewport for a row out of
    // sight, so the row is brought into view first. At 14 pixels a row, the lower rows do not fit
    // a window 425 pixels high.
    m_settings->sg->scrollTo(index);
    return m_settings->sg->visualRect(index);
}

// A modal dialog runs its own event loop inside the click, so the click does not return while the
// dialog is up. The timer is therefore set before the gesture and fires within that inner loop,
// where it notes the dialog's name, hands it to `onModal` and sees that it ends.
QString TestSettingsWindow::gestureOnCell(int row, int column, Gesture gesture,
                                          const std::function<void(QWidget *)> &onModal)
{
    // Stays empty when no modal window is up as the timer fires; the dispatch table expects just
    // that where nothing may open.
    QString opened;
    bool checked = false;
    QTimer::singleShot(100, this, [&] {
        checked = true;
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = modal->objectName();
            if (onModal)
                onModal(modal);
            // Catches the cases where `onModal` was not given, left the dialog open on purpose, or
            // returned early on a failed check. A dialog still open would hold the click, and with
            // it the test, for good.
            if (modal->isVisible())
                static_cast<QDialog *>(modal)->reject();
        }
    });
    const QPoint at = cellRect(row, column).center();
    QWidget *viewport = m_settings->sg->viewport();
    switch (gesture) {
    case Gesture::DoubleClick:
        // An item view takes a double click for one only on the cell that was pressed just before,
        // so a plain click goes first, as it does under a user's hand.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        break;
    case Gesture::AltClick:
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::AltModifier, at);
        break;
    case Gesture::PlainClick:
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        break;
    }
    // With no dialog the click returns at once and the timer is still pending: this wait lets it
    // fire while the locals it refers to are alive. After a dialog the flag is already set and the
    // wait ends immediately.
    if (!QTest::qWaitFor([&] { return checked; }, 10000))
        QTest::qFail("the check for a modal window did not run", __FILE__, __LINE__);
    return opened;
}

void TestSettingsWindow::windowAsDesigned()
{
    QCOMPARE(m_settings->windowTitle(), QStringLiteral("Settings"));
    QVERIFY(m_settings->windowFlags() & Qt::WindowStaysOnTopHint);
    // The window types share bits: Qt::Tool is 0x0B, which contains Qt::Dialog (0x03) and
    // Qt::Popup (0x09). Only the masked value compared as a whole tells them apart; the
    // stay-on-top hint above is a bit of its own and can be tested with a plain &.
    QCOMPARE(m_settings->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QCOMPARE(m_table->columnCount(), 3);
    QCOMPARE(m_settings->sg->rowHeight(1), 14);
    QCOMPARE(m_settings->sg->columnWidth(0), 25);
}

// `opens` is the object name of the dialog expected, empty where no modal window may appear. The
// rows cover both choosers for files and the one for keys, then the places and gestures that must
// do nothing: a plain click, the number and label columns, the header row and a row without an
// editor.
void TestSettingsWindow::editorDispatch_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<QString>("opens");
    const QString open = QStringLiteral("OpenDialog1");
    const QString save = QStringLiteral("SaveDialog1");
    const QString key = QStringLiteral("fASCIICodeDialog");
    QTest::newRow("dictionary path, double-click") << 6 << 1 << Gesture::DoubleClick << open;
    QTest::newRow("skin path, double-click") << 32 << 1 << Gesture::DoubleClick << open;
    QTest::newRow("language file, double-click") << 1 << 1 << Gesture::DoubleClick << save;
    QTest::newRow("work file, double-click") << 20 << 1 << Gesture::DoubleClick << save;
    QTest::newRow("autosave name, double-click") << 22 << 1 << Gesture::DoubleClick << save;
    QTest::newRow("input key, double-click") << 8 << 1 << Gesture::DoubleClick << key;
    QTest::newRow("dictionary path, Alt+click") << 6 << 1 << Gesture::AltClick << open;
    QTest::newRow("input key, Alt+click") << 8 << 1 << Gesture::AltClick << key;
    QTest::newRow("dictionary path, plain click") << 6 << 1 << Gesture::PlainClick << "";
    QTest::newRow("label of the dictionary row") << 6 << 2 << Gesture::DoubleClick << "";
    QTest::newRow("row number of the dictionary row") << 6 << 0 << Gesture::DoubleClick << "";
    QTest::newRow("header row value") << 0 << 1 << Gesture::DoubleClick << "";
    QTest::newRow("row without an editor") << 7 << 1 << Gesture::DoubleClick << "";
    QTest::newRow("label of the input key, Alt+click") << 8 << 2 << Gesture::AltClick << "";
}

void TestSettingsWindow::editorDispatch()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(Gesture, gesture);
    QFETCH(QString, opens);
    const QStringList before = m_table->values();
    QCOMPARE(gestureOnCell(row, column, gesture), opens);
    // A cancelled file dialog changes nothing; the key dialog rewrites "13" as "13".
    QCOMPARE(m_table->values(), before);
}

void TestSettingsWindow::openDialogStartsOnCellAndWritesFullPath()
{
    // Both files are made before the click: one for the dialog to start on, the other to be
    // chosen. The temporary QFile closes itself at the end of the statement and leaves an empty
    // file.
    QFile(m_fixture->path(QStringLiteral("Keywren.dat"))).open(QIODevice::WriteOnly);
    QFile(m_fixture->path(QStringLiteral("other.dat"))).open(QIODevice::WriteOnly);
    QStringList startedOn;
    gestureOnCell(6, 1, Gesture::DoubleClick, [&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        startedOn = dialog->selectedFiles();
        typeFileName(dialog, m_fixture->path(QStringLiteral("other.dat")));
        // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so the file dialog's own handling of the typed name still runs.
        static_cast<QDialog *>(dialog)->accept();
    });
    QCOMPARE(startedOn, QStringList{m_fixture->path(QStringLiteral("Keywren.dat"))});
    // QFileDialog reports paths with forward slashes, while the cell holds the platform's
    // separators; the two comparisons differ for that reason.
    QCOMPARE(m_table->value(6),
             QDir::toNativeSeparators(m_fixture->path(QStringLiteral("other.dat"))));
    QCOMPARE(m_settings->sg->currentIndex(), m_table->index(6, 1));
    // Nothing else changed: the value waits for the next apply.
    QCOMPARE(m_table->value(20), QStringLiteral("CurrentWork.txt"));
}

void TestSettingsWindow::cancelledFileDialogLeavesCell()
{
    // A value other than the default CurrentWork.txt, so that a cell wrongly set back to its
    // default would show up as well.
    m_table->SetParam(prmCurrentWorkPath, QStringLiteral("mine.txt"));
    gestureOnCell(20, 1, Gesture::DoubleClick, [](QWidget *modal) {
        typeFileName(modal, QStringLiteral("typed but cancelled.txt"));
        static_cast<QFileDialog *>(modal)->reject();
    });
    QCOMPARE(m_table->value(20), QStringLiteral("mine.txt"));
}

// The profile and language commands run the shared dialogs without a name of their own: the
// dialog offers the one it last held.
void TestSettingsWindow::saveDialogRemembersItsFileName()
{
    gestureOnCell(22, 1, Gesture::DoubleClick, [&](QWidget *modal) {
        typeFileName(modal, m_fixture->path(QStringLiteral("notes.txt")));
        static_cast<QDialog *>(modal)->accept();
    });
    const QString chosen = QDir::toNativeSeparators(m_fixture->path(QStringLiteral("notes.txt")));
    QCOMPARE(m_table->value(22), chosen);
    QCOMPARE(m_settings->SaveDialog1->FileName, chosen);
    QStringList offered;
    // Execute() is called directly here, without a click, so gestureOnCell() cannot help. The
    // timer must be set first, because Execute() returns only after the dialog has ended.
    QTimer::singleShot(100, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        offered = dialog->selectedFiles();
        dialog->reject();
    });
    // The rejected dialog makes Execute() return false, and FileName must still hold the earlier
    // choice afterwards, not an empty text.
    QVERIFY(!m_settings->SaveDialog1->Execute());
    QCOMPARE(offered, QStringList{m_fixture->path(QStringLiteral("notes.txt"))});
    QCOMPARE(m_settings->SaveDialog1->FileName, chosen);
}

// `shownAtOpen` is the index selected in the decimal list when the dialog appears, and that index
// is the key code itself. Both the x and the # prefix mean hexadecimal: x0D is 13, and #13 is 1 *
// 16 + 3 = 19. Cancelling still rewrites the cell in decimal, so x0D becomes 13.
void TestSettingsWindow::keyCodeDialogWritesDecimal_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("shownAtOpen");
    QTest::addColumn<int>("choose"); // -1: cancel
    QTest::addColumn<QString>("result");
    QTest::newRow("13, choose 65") << "13" << 13 << 65 << "65";
    QTest::newRow("13, cancel") << "13" << 13 << -1 << "13";
    QTest::newRow("x0D, cancel gives decimal") << "x0D" << 13 << -1 << "13";
    QTest::newRow("#13 is 19") << "#13" << 19 << -1 << "19";
}

void TestSettingsWindow::keyCodeDialogWritesDecimal()
{
    QFETCH(QString, cell);
    QFETCH(int, shownAtOpen);
    QFETCH(int, choose);
    QFETCH(QString, result);
    m_table->SetParam(prmInputKeyCode, cell);
    // No row expects -1, so a dialog that never opened, or was of another class, fails the
    // comparison below.
    int atOpen = -1;
    gestureOnCell(8, 1, Gesture::DoubleClick, [&](QWidget *modal) {
        auto *dialog = qobject_cast<TfASCIICodeDialog *>(modal);
        QVERIFY(dialog);
        atOpen = dialog->cbDecCode->currentIndex();
        // The choice is made in the virtual-key list, although the opening value was read from the
        // decimal one: index 65 there has to arrive in the cell as "65". For -1 nothing is pressed
        // and gestureOnCell() rejects the dialog.
        if (choose >= 0) {
            dialog->cbVirtualKeyCode->setCurrentIndex(choose);
            dialog->bbOk->click();
        }
    });
    QCOMPARE(atOpen, shownAtOpen);
    QCOMPARE(m_table->value(8), result);
}

void TestSettingsWindow::keyCodeDialogTextsComeFromInterfaceTexts()
{
    QStringList lines = UIStrings::InitialTexts();
    // The ui constants count lines from 1 and the list counts from 0, hence the - 1 on each of
    // them.
    lines[uiChooseKeyCode - 1] = QStringLiteral("Touche");
    lines[uiPressToChoose - 1] = QStringLiteral("Appuyez");
    lines[uiOk - 1] = QStringLiteral("Oui");
    lines[uiCancel - 1] = QStringLiteral("Non");
    lines[uiWaitingForButton - 1] = QStringLiteral("J'attends");
    UIStrings::instance().setLines(lines);
    QStringList texts;
    gestureOnCell(8, 1, Gesture::DoubleClick, [&](QWidget *modal) {
        auto *dialog = static_cast<TfASCIICodeDialog *>(modal);
        texts << dialog->windowTitle() << dialog->bChooseKeyBoardButton->text()
              << dialog->bbOk->text() << dialog->bbCancel->text();
        // The click switches the button to its waiting text, which is why the button is read a
        // second time. The dialog is left open here and gestureOnCell() rejects it.
        dialog->bChooseKeyBoardButton->click();
        texts << dialog->bChooseKeyBoardButton->text();
    });
    QCOMPARE(texts, (QStringList{"Touche", "Appuyez", "Oui", "Non", "J'attends"}));
}

void TestSettingsWindow::invalidKeyCodeCellShowsError()
{
    m_table->SetParam(prmInputKeyCode, QStringLiteral("enter"));
    QString message;
    const QString opened = gestureOnCell(8, 1, Gesture::DoubleClick, [&](QWidget *modal) {
        // If the key dialog came up in place of the error box, the cast gives null, `message`
        // stays empty and the comparison below fails.
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            message = box->text();
            box->accept();
        }
    });
    // Accepting the box must end the matter: no second box may follow it, and the text that could
    // not be read stays in the cell.
    QVERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) == nullptr);
    QVERIFY(opened != QStringLiteral("fASCIICodeDialog"));
    QCOMPARE(message, QStringLiteral("\"enter\" is an invalid integer"));
    QCOMPARE(m_table->value(8), QStringLiteral("enter"));
}

void TestSettingsWindow::windowKeepsToTheScreen()
{
    // Its place of 420 pixels from the left and 660 wide does not fit the test screen (as it
    // does not fit a 1024-pixel one): shown, it lies wholly on the screen; so does a window
    // restored from a profile written on a larger screen, shrunk where it is too large.
    const QRect area = m_settings->screen()->availableGeometry();
    // Guards the premise. On an area 1024 pixels wide, a window from 420 to 1080 would stick out
    // by 56 pixels; on one of 1080 or more the checks below would pass without the window having
    // been moved.
    QVERIFY2(area.width() < 420 + 660, "the test screen is wide enough for the design place");
    QVERIFY(area.contains(m_settings->frameGeometry()));
    QCOMPARE(m_settings->width(), 660);
    // The place is corrected when the window is shown, so it is hidden first, given a place
    // beginning 200 pixels beyond the right edge and a width 300 pixels too large, and then shown
    // again.
    m_settings->hide();
    m_settings->setGeometry(area.right() + 200, area.bottom() - 50, area.width() + 300, 425);
    m_settings->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_settings));
    QVERIFY(area.contains(m_settings->frameGeometry()));
    QCOMPARE(m_settings->frameGeometry().width(), area.width());
}

void TestSettingsWindow::longLabelsShowWholeOnHover()
{
    const QString label = m_table->label(33);
    // Makes sure that the label really is cut off in its column; for one that fits, the tooltip
    // would prove little.
    QVERIFY(QFontMetrics(m_settings->sg->font()).horizontalAdvance(label) >
            m_settings->sg->columnWidth(ParamTable::LabelColumn));
    QCOMPARE(m_table->index(33, ParamTable::LabelColumn).data(Qt::ToolTipRole).toString(), label);
}

void TestSettingsWindow::rowNumberColours_data()
{
    // The number is written in white on the dark fills (red, blue), in black on the others.
    QTest::addColumn<int>("row");
    QTest::addColumn<QColor>("colour");
    // Where a row has no fill, the cell shows the palette's base colour.
    const QColor white = QApplication::palette().color(QPalette::Base);
    QTest::newRow("header row has none") << 0 << white;
    QTest::newRow("row 1 light blue") << 1 << QColor(0x80, 0x80, 0xFF);
    QTest::newRow("row 2 red") << 2 << QColor(Qt::red);
    QTest::newRow("row 3 red") << 3 << QColor(Qt::red);
    QTest::newRow("row 8 red") << 8 << QColor(Qt::red);
    // Rows 9 and 10, and further down 19 and 20, lie on either side of a change of colour, so a
    // band shifted by one row is noticed.
    QTest::newRow("row 9 red") << 9 << QColor(Qt::red);
    QTest::newRow("row 10 blue") << 10 << QColor(Qt::blue);
    QTest::newRow("row 17 blue") << 17 << QColor(Qt::blue);
    QTest::newRow("row 19 blue") << 19 << QColor(Qt::blue);
    QTest::newRow("row 20 green") << 20 << QColor(Qt::green);
    QTest::newRow("row 24 pink (listening)") << 24 << QColor(0xFF, 0x80, 0xFF);
    QTest::newRow("row 26 has none") << 26 << white;
    QTest::newRow("row 23 green") << 23 << QColor(Qt::green);
    QTest::newRow("row 30 cyan") << 30 << QColor(Qt::cyan);
    QTest::newRow("row 33 cyan") << 33 << QColor(Qt::cyan);
    QTest::newRow("row 40 yellow") << 40 << QColor(Qt::yellow);
    QTest::newRow("row 52 yellow") << 52 << QColor(Qt::yellow);
}

void TestSettingsWindow::rowNumberColours()
{
    QFETCH(int, row);
    QFETCH(QColor, colour);
    // cellRect() may scroll the grid, so it has to come before the image is taken.
    const QRect cell = cellRect(row, 0);
    const QImage image = gridImage();
    // Right of the number, inside the outline.
    QCOMPARE(image.pixelColor(cell.right() - 2, cell.center().y()), colour);
    // The outline is drawn with the text colour.
    QCOMPARE(image.pixelColor(cell.left(), cell.center().y()), QColor(Qt::black));
    // The number's ink, inside the outline: light on red and blue, dark elsewhere.
    const bool darkFill = colour == QColor(Qt::red) || colour == QColor(Qt::blue);
    // The starting values are the failing ends of the scale: if no ink is found, `lightest` stays
    // 0 and `darkest` 255, and either check fails.
    int lightest = 0, darkest = 255;
    for (int x = cell.left() + 1; x < cell.right(); ++x)
        for (int y = cell.top() + 1; y < cell.bottom(); ++y)
            if (const QColor ink = image.pixelColor(x, y); ink != colour) {
                // Smoothed glyph edges blend the ink with the fill, so only the extremes are kept:
                // one pixel of nearly pure ink is enough, and the blended ones do no harm.
                lightest = std::max(lightest, ink.lightness());
                darkest = std::min(darkest, ink.lightness());
            }
    if (darkFill)
        QVERIFY2(lightest >= 200, qPrintable(QString::number(lightest)));
    else
        QVERIFY2(darkest <= 60, qPrintable(QString::number(darkest)));
}

void TestSettingsWindow::rowNumberTextStartsTwoPixelsIn()
{
    const QRect cell = cellRect(4, 0); // "4" on red
    const QImage image = gridImage();
    int firstInk = -1;
    // Goes column by column from just inside the outline, so the first pixel that is not red
    // belongs to the leftmost edge of the digit. The outer condition ends the search once a column
    // has been found.
    for (int x = cell.left() + 1; x < cell.right() && firstInk < 0; ++x)
        for (int y = cell.top() + 1; y < cell.bottom(); ++y)
            if (image.pixelColor(x, y) != QColor(Qt::red)) {
                firstInk = x - cell.left();
                break;
            }
    // The text starts 2 pixels in, and the digit may have up to 2 pixels of blank space of its own
    // before its ink. With no ink at all the value is still -1 and fails.
    QVERIFY2(firstInk >= 2 && firstInk <= 4, qPrintable(QString::number(firstInk)));
}

void TestSettingsWindow::colourSwatch_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QColor>("swatch"); // invalid: no swatch
    QTest::newRow("FF8000 on row 7") << 7 << "FF8000" << QColor(0xFF, 0x80, 0x00);
    QTest::newRow("lower case ff8000") << 7 << "ff8000" << QColor(0xFF, 0x80, 0x00);
    QTest::newRow("blanks around") << 41 << " 00ff80 " << QColor(0x00, 0xFF, 0x80);
    QTest::newRow("five digits") << 7 << "FF800" << QColor();
    QTest::newRow("seven digits") << 7 << "FF80000" << QColor();
    QTest::newRow("not hexadecimal") << 7 << "GG8000" << QColor();
    // The swatch goes by the form of the text and not by what the row is for: six decimal digits
    // are also six hexadecimal ones, so 123456 gives 0x12, 0x34, 0x56.
    QTest::newRow("decimal number of six digits") << 4 << "123456" << QColor(0x12, 0x34, 0x56);
}

void TestSettingsWindow::colourSwatch()
{
    QFETCH(int, row);
    QFETCH(QString, value);
    QFETCH(QColor, swatch);
    m_table->setData(m_table->index(row, 1), value, Qt::EditRole);
    m_settings->sg->setCurrentIndex(m_table->index(0, 2)); // no selection colour on the cell
    // Taken after the current cell was moved to the top row, since that move may scroll the grid;
    // cellRect() then brings the tested row back into view.
    const QRect cell = cellRect(row, 1);
    const QImage image = gridImage();
    // The cell as painted (the grid line beside it excluded).
    const QRect expected = ParamGridDelegate::SwatchRect(cell);
    const int y = expected.center().y();
    const QColor background = QApplication::palette().color(QPalette::Base);
    if (!swatch.isValid()) {
        // Without a swatch, the whole middle line of the place where it would be must show plain
        // background.
        for (int x = expected.left(); x <= expected.right(); ++x)
            QCOMPARE(image.pixelColor(x, y), background);
        return;
    }
    // 9 pixels: a black outline around the colour, the cell's background just left of it.
    QCOMPARE(expected.width(), 9);
    QCOMPARE(image.pixelColor(expected.left() - 1, y), background);
    QCOMPARE(image.pixelColor(expected.left(), y), QColor(Qt::black));
    // Of the 9 columns, 0 and 8 are the outline and 1 to 7 the colour; the first and the last of
    // the coloured ones are probed.
    QCOMPARE(image.pixelColor(expected.left() + 1, y), swatch);
    QCOMPARE(image.pixelColor(expected.right() - 1, y), swatch);
    QCOMPARE(image.pixelColor(expected.right(), y), QColor(Qt::black));
    QCOMPARE(image.pixelColor(expected.center().x(), expected.top()), QColor(Qt::black));
    QCOMPARE(image.pixelColor(expected.center().x(), expected.bottom()), QColor(Qt::black));
}

void TestSettingsWindow::helpers()
{
    QVERIFY(ParamGridDelegate::IsHexColor(QStringLiteral("09afAF")));
    // Only the characters are judged here, not how many there are, so an empty text passes. That
    // five or seven digits give no swatch is checked in colourSwatch().
    QVERIFY(ParamGridDelegate::IsHexColor(QString()));
    QVERIFY(!ParamGridDelegate::IsHexColor(QStringLiteral("0x12")));
    // These are full-width digits, which QChar::isDigit() would accept; only the ASCII ones may
    // count.
    QVERIFY(!ParamGridDelegate::IsHexColor(QString::fromUtf8("１２")));
    QCOMPARE(ParamGridDelegate::HexToColor(QStringLiteral("8080FF")), QColor(0x80, 0x80, 0xFF));
    QCOMPARE(ParamGridDelegate::TrimBlanks(QStringLiteral("\t ab c\n ")), QStringLiteral("ab c"));
}

void TestSettingsWindow::hiddenRows()
{
    QStringList labels = m_table->labels();
    labels[7].clear();
    m_table->SetLabels(labels);
    // Showing comes before hiding, so that the hidden rows are worked out afresh from the present
    // labels. Row 7 then goes because its label was cleared; row 26 goes too, although the test
    // never touched its label.
    m_settings->ShowAllRows();
    m_settings->HideUnlabeledRows();
    QCOMPARE(m_settings->sg->rowHeight(7), 0);
    QCOMPARE(m_settings->sg->rowHeight(26), 0);
    QCOMPARE(m_settings->sg->rowHeight(6), 14);
    QCOMPARE(m_settings->sg->rowHeight(0), 14);
    labels[7] = QStringLiteral("back again");
    m_table->SetLabels(labels);
    // The same two calls bring row 7 back at its full 14 pixels, while row 26 is hidden once more.
    m_settings->ShowAllRows();
    m_settings->HideUnlabeledRows();
    QCOMPARE(m_settings->sg->rowHeight(7), 14);
    QCOMPARE(m_settings->sg->rowHeight(26), 0);
}

void TestSettingsWindow::refillKeepsHiddenRowsAndColumnWidths()
{
    m_settings->HideUnlabeledRows();
    m_settings->sg->setColumnWidth(1, 180);
    // Puts a full set of values into the table at once. Neither the hidden rows nor a column width
    // set by hand may be lost through it.
    m_table->Refill(ParamTable::DefaultValues());
    QCOMPARE(m_settings->sg->rowHeight(26), 0);
    QCOMPARE(m_settings->sg->rowHeight(3), 14);
    QCOMPARE(m_settings->sg->columnWidth(1), 180);
}

void TestSettingsWindow::fitLabelColumnOnResize()
{
    // The label column takes what the other two leave, less 50 pixels: with 25 for the numbers
    // and, say, 180 for the values, 800 - 25 - 180 - 50 = 545.
    m_settings->resize(800, 425);
    QCOMPARE(m_settings->sg->columnWidth(2),
             800 - m_settings->sg->columnWidth(0) - m_settings->sg->columnWidth(1) - 50);
    // Here the same sum is 120 - 25 - 50 = 45 less the value column, which falls below the
    // minimum, so the width stops at 25.
    m_settings->resize(120, 425);
    QCOMPARE(m_settings->sg->columnWidth(2), 25);
}

void TestSettingsWindow::draggingColumnBorderResizes()
{
    QTableView *sg = m_settings->sg;
    const int width = sg->columnWidth(1);
    // The first pixel to the right of the value column, in viewport coordinates: the drag starts
    // on the line between the cells, not in the header.
    const int border = sg->columnViewportPosition(1) + width;
    const int y = cellRect(3, 1).center().y();
    QTest::mousePress(sg->viewport(), Qt::LeftButton, {}, QPoint(border, y));
    // A move event has no button as its cause, hence NoButton, but it must carry the left button
    // as held down; otherwise it is mere hovering and not a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(border + 30, y),
                     sg->viewport()->mapToGlobal(QPointF(border + 30, y)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(sg->viewport(), &move);
    QTest::mouseRelease(sg->viewport(), Qt::LeftButton, {}, QPoint(border + 30, y));
    QCOMPARE(sg->columnWidth(1), width + 30);
}

void TestSettingsWindow::activationIsAnnounced()
{
    // The main window saves its work when this window becomes the active one.
    QSignalSpy activated(m_settings, &TFormSettings::activated);
    // The settings window may already be active after init(), and activating an active window
    // changes nothing. Another window takes the activation first, so that giving it back is a real
    // change.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Counted only now, so that an activation from before the switch does not enter into the
    // comparison.
    const int before = activated.count();
    m_settings->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_settings));
    QCOMPARE(activated.count(), before + 1);
}

void TestSettingsWindow::closeHidesAndIsAnnounced()
{
    // Closed either way, the window only hides, keeps its table, and says so (the main menu's
    // check mark follows).
    QSignalSpy closed(m_settings, &TFormSettings::closedByUser);
    // A value set just before closing shows that the table is kept as it stands and not filled
    // again.
    m_table->SetParam(prmSoundFrequency, QStringLiteral("700"));
    m_settings->close();
    QVERIFY(!m_settings->isVisible());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(m_table->value(prmSoundFrequency), QStringLiteral("700"));

    m_settings->show();
    // The second way to close, through the window's own menu, has to hide the window and raise the
    // same signal once more.
    m_settings->miClose->trigger();
    QVERIFY(!m_settings->isVisible());
    QCOMPARE(closed.count(), 2);
}

QTEST_MAIN(TestSettingsWindow)
#include "tst_settings_window.moc"
