// The key-code dialog: the four lists move together, the capture button takes the next key
// released, OK returns the chosen code and every other end the code given.
#include "dialogs/app/TfASCIICodeDialog.h"
#include "platform/KeywrenError.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>

// Tests that open the dialog do so through ChooseKeyCode, which gives the code back as decimal
// text once the dialog ends. The work on the open dialog is therefore queued beforehand by choose
// and runs inside the dialog's event loop. init makes a new dialog for each test function and data
// row, but the caption and button texts are globals that keep their values from one test to the
// next. Tests that compare literal captions set them first; the others compare with the global.
class TestKeyCodeDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listsMoveTogether_data();
    void listsMoveTogether();
    void cellTextOpensOnCode_data();
    void cellTextOpensOnCode();
    void invalidCellTextShowsNoDialog();
    void captureTakesNextKeyReleased_data();
    void captureTakesNextKeyReleased();
    void escapeWhileWaitingCancels();
    void closingWhileWaitingRestoresCaption();
    void textsSetBeforeShowing();

private:
    // Runs ChooseKeyCode on the cell text; `during` acts on the shown dialog, then the dialog
    // ends with `accept` (OK) or Cancel unless `during` ended it.
    QString choose(const QString &text, const std::function<void()> &during, bool accept);
    // Order: decimal, hexadecimal, character, virtual key. The expected lists in the data tables
    // follow it.
    QStringList shown() const;

    TfASCIICodeDialog *m_dialog = nullptr;
};

void TestKeyCodeDialog::init()
{
    m_dialog = new TfASCIICodeDialog;
}

void TestKeyCodeDialog::cleanup()
{
    delete m_dialog;
}

QStringList TestKeyCodeDialog::shown() const
{
    return {m_dialog->cbDecCode->currentText(), m_dialog->cbHexCode->currentText(),
            m_dialog->cbCharCode->currentText(), m_dialog->cbVirtualKeyCode->currentText()};
}

QString TestKeyCodeDialog::choose(const QString &text, const std::function<void()> &during,
                                  bool accept)
{
    // Queued before ChooseKeyCode is called, because that call does not return while the dialog is
    // open. The lambda holds its own copies of during and accept, and with m_dialog as context the
    // call is dropped if the dialog is deleted first.
    QTimer::singleShot(0, m_dialog, [this, during, accept] {
        QVERIFY(m_dialog->isVisible());
        if (during)
            during();
        // False when during has already ended the dialog, as Escape or close() does; accept then
        // has no effect.
        if (m_dialog->isVisible())
            (accept ? m_dialog->bbOk : m_dialog->bbCancel)->click();
    });
    return ChooseKeyCode(m_dialog, text);
}

void TestKeyCodeDialog::listsMoveTogether_data()
{
    QTest::addColumn<QString>("list");
    // The position in each list is the code itself: index 13 must give 013, 0D, CR and VK_RETURN.
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("virtual-key VK_SPACE")
        << "cbVirtualKeyCode" << 32 << QStringList{"032", "20", "SP", "VK_SPACE"};
    QTest::newRow("decimal 013") << "cbDecCode" << 13
                                 << QStringList{"013", "0D", "CR", "VK_RETURN"};
    QTest::newRow("hex FF") << "cbHexCode" << 255
                            << QStringList{"255", "FF", QString::fromUtf8("я"), "n/a"};
    QTest::newRow("character A") << "cbCharCode" << 65 << QStringList{"065", "41", "A", "VK_A"};
}

void TestKeyCodeDialog::listsMoveTogether()
{
    QFETCH(QString, list);
    QFETCH(int, index);
    QFETCH(QStringList, expected);
    // Found by object name. Changing one list must move the others even though the dialog is never
    // shown here.
    auto *combo = m_dialog->findChild<QComboBox *>(list);
    QVERIFY(combo);
    combo->setCurrentIndex(index);
    QCOMPARE(shown(), expected);
}

void TestKeyCodeDialog::cellTextOpensOnCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shownAtOpen");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("result");
    const QStringList cr{"013", "0D", "CR", "VK_RETURN"};
    const QStringList zero{"000", "00", "NUL", "n/a"};
    QTest::newRow("13, OK") << "13" << cr << true << "13";
    // Cancel gives back the code, not the spelling: x0D returns as 13.
    QTest::newRow("x0D, Cancel gives decimal") << "x0D" << cr << false << "13";
    QTest::newRow("h0D, Cancel") << "h0D" << cr << false << "13";
    QTest::newRow("#0D, OK") << "#0D" << cr << true << "13";
    // The digits after # are hexadecimal, so 13 is 1 * 16 + 3 = 19.
    QTest::newRow("#13 is hexadecimal 19")
        << "#13" << QStringList{"019", "13", "DC3", "VK_PAUSE"} << true << "19";
    QTest::newRow("$41 by the integer conversion")
        << "$41" << QStringList{"065", "41", "A", "VK_A"} << false << "65";
    // 300 and -1 have no entry in the lists, so the dialog opens on code 0. Cancel still returns
    // the number given, while OK returns what the lists show.
    QTest::newRow("300, Cancel keeps it") << "300" << zero << false << "300";
    QTest::newRow("300, OK takes the lists") << "300" << zero << true << "0";
    QTest::newRow("-1, Cancel keeps it") << "-1" << zero << false << "-1";
}

void TestKeyCodeDialog::cellTextOpensOnCode()
{
    QFETCH(QString, text);
    QFETCH(QStringList, shownAtOpen);
    QFETCH(bool, accept);
    QFETCH(QString, result);
    QStringList atOpen;
    QCOMPARE(choose(
                 text, [&] { atOpen = shown(); }, accept),
             result);
    QCOMPARE(atOpen, shownAtOpen);
}

void TestKeyCodeDialog::invalidCellTextShowsNoDialog()
{
    bool opened = false;
    // If a dialog did open, this would record it and reject it, so the test could not hang. One
    // timer serves all three texts: a throw before any event loop runs leaves it pending.
    QTimer::singleShot(0, m_dialog, [&] {
        opened = m_dialog->isVisible();
        m_dialog->reject();
    });
    for (const QString &text : {QString(), QStringLiteral("x"), QStringLiteral("enter")}) {
        QVERIFY_THROWS_EXCEPTION(KeywrenError, ChooseKeyCode(m_dialog, text));
    }
    // Lets the pending timer run while opened still exists.
    QCoreApplication::processEvents();
    QVERIFY(!opened);
}

void TestKeyCodeDialog::captureTakesNextKeyReleased_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("A") << int(Qt::Key_A) << QStringList{"065", "41", "A", "VK_A"};
    QTest::newRow("Return") << int(Qt::Key_Return) << QStringList{"013", "0D", "CR", "VK_RETURN"};
    // F1 is virtual key 112, hexadecimal 70, which the character list shows as p.
    QTest::newRow("F1") << int(Qt::Key_F1) << QStringList{"112", "70", "p", "VK_F1"};
    QTest::newRow("Space") << int(Qt::Key_Space) << QStringList{"032", "20", "SP", "VK_SPACE"};
}

void TestKeyCodeDialog::captureTakesNextKeyReleased()
{
    QFETCH(int, qtKey);
    QFETCH(QStringList, expected);
    KeyDialogChooseText = QStringLiteral("Press to choose ASCII-code");
    KeyDialogWaitingText = QStringLiteral("Waiting for button to press...");
    QString captionWhileWaiting;
    QString captionAfter;
    QStringList afterKey;
    const QString result = choose(
        QStringLiteral("0"),
        [&] {
            // A release before the button is pressed selects nothing.
            QTest::keyRelease(m_dialog->windowHandle(), Qt::Key_B);
            // The dialog opened on 0, so a wrongly taken B would show here as 66.
            QCOMPARE(m_dialog->cbDecCode->currentIndex(), 0);
            m_dialog->bChooseKeyBoardButton->click();
            captionWhileWaiting = m_dialog->bChooseKeyBoardButton->text();
            m_dialog->bChooseKeyBoardButton->click(); // a second click while waiting does nothing
            // Only the release is sent, since that is what ends the wait. It goes to the window,
            // not straight to a widget.
            QTest::keyRelease(m_dialog->windowHandle(), Qt::Key(qtKey));
            afterKey = shown();
            captionAfter = m_dialog->bChooseKeyBoardButton->text();
            // The wait is over: the next key changes nothing.
            QTest::keyRelease(m_dialog->windowHandle(), Qt::Key_Z);
        },
        true);
    QCOMPARE(captionWhileWaiting, QStringLiteral("Waiting for button to press..."));
    QCOMPARE(afterKey, expected);
    QCOMPARE(captionAfter, QStringLiteral("Press to choose ASCII-code"));
    // toInt reads base 10, so 065 becomes 65 despite its leading zero. Had the later Z been taken,
    // the result would be 90.
    QCOMPARE(result, QString::number(expected.first().toInt()));
}

void TestKeyCodeDialog::escapeWhileWaitingCancels()
{
    const QString result = choose(
        QStringLiteral("13"),
        [&] {
            m_dialog->bChooseKeyBoardButton->click();
            QTest::keyClick(m_dialog->windowHandle(), Qt::Key_Escape);
        },
        true);
    // Escape is key code 27, so 13 also shows that the capture did not take it.
    QCOMPARE(result, QStringLiteral("13"));
    QVERIFY(!m_dialog->waitingForKey());
    QCOMPARE(m_dialog->bChooseKeyBoardButton->text(), KeyDialogChooseText);
}

void TestKeyCodeDialog::closingWhileWaitingRestoresCaption()
{
    choose(
        QStringLiteral("13"),
        [&] {
            m_dialog->bChooseKeyBoardButton->click();
            // Ends the dialog while the button still waits. The dialog object outlives this, so
            // the wait and the caption must be reset for another showing.
            m_dialog->close();
        },
        true);
    QVERIFY(!m_dialog->waitingForKey());
    QCOMPARE(m_dialog->bChooseKeyBoardButton->text(), KeyDialogChooseText);
}

void TestKeyCodeDialog::textsSetBeforeShowing()
{
    // init built the dialog before these assignments, so the test passes only if the texts are
    // taken up later than the constructor.
    KeyDialogCaption = QStringLiteral("Choisir");
    KeyDialogChooseText = QStringLiteral("Appuyer");
    KeyDialogWaitingText = QStringLiteral("En attente");
    KeyDialogOkText = QStringLiteral("D'accord");
    KeyDialogCancelText = QStringLiteral("Annuler");
    QStringList texts;
    choose(
        QStringLiteral("1"),
        [&] {
            texts << m_dialog->windowTitle() << m_dialog->bChooseKeyBoardButton->text()
                  << m_dialog->bbOk->text() << m_dialog->bbCancel->text();
            m_dialog->bChooseKeyBoardButton->click();
            texts << m_dialog->bChooseKeyBoardButton->text();
        },
        false);
    QCOMPARE(texts, (QStringList{"Choisir", "Appuyer", "D'accord", "Annuler", "En attente"}));
    // The labels do not change with the language.
    QCOMPARE(m_dialog->lDecCode->text(), QStringLiteral("DEC"));
}

QTEST_MAIN(TestKeyCodeDialog)
#include "tst_key_code_dialog.moc"
