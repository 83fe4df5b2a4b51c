#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

// The dialog texts: defaults at start, overwritten from the interface texts before each use.
inline QString KeyDialogCaption = QStringLiteral("Choose ASCII-code");
inline QString KeyDialogChooseText = QStringLiteral("Press to choose ASCII-code");
inline QString KeyDialogWaitingText = QStringLiteral("Waiting for button to press...");
inline QString KeyDialogOkText = QStringLiteral("OK");
inline QString KeyDialogCancelText = QStringLiteral("Cancel");

// The key-code chooser: one code shown in four synchronised lists (decimal, hexadecimal,
// character, virtual-key name), and a capture button that takes the code of the next key
// released in the dialog. Made for one choice and then destroyed. GUI thread only.
class TfASCIICodeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TfASCIICodeDialog(QWidget *parent = nullptr);

    QLabel *lDecCode = nullptr;
    QComboBox *cbDecCode = nullptr;
    QLabel *lHexCode = nullptr;
    QComboBox *cbHexCode = nullptr;
    QLabel *lCharCode = nullptr;
    QComboBox *cbCharCode = nullptr;
    QLabel *lVirtualKeyCode = nullptr;
    QComboBox *cbVirtualKeyCode = nullptr;
    QPushButton *bChooseKeyBoardButton = nullptr;
    QPushButton *bbOk = nullptr;
    QPushButton *bbCancel = nullptr;

    // Shows the dialog modally on the code (entry 0 when it is outside 0-255). OK returns the
    // code selected in the lists; any other end returns the code given.
    qint32 ShowForCode(qint32 code);
    // Moves all four lists to the code.
    void SelectCode(int code);
    bool waitingForKey() const { return WaitingForKey; }
    // Captures the left and right Shift, Ctrl and Alt keys as their own codes (160-165), for
    // a key that must tell them apart (the dash paddle).
    void setSidedCodes(bool sided) { SidedCodes = sided; }
    bool sidedCodes() const { return SidedCodes; }

    void cbDecCodeChange(QComboBox *sender);
    void bChooseKeyBoardButtonClick();
    // A key released anywhere in the dialog (virtual-key code).
    void FormKeyUp(int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fitToFonts();

    bool WaitingForKey = false;
    bool SidedCodes = false;
    QString SavedButtonCaption;
};

// Reads the code from a cell text (throws KeywrenError ""%s" is an invalid integer" before
// anything is shown), lets the user choose on the dialog, and returns the chosen code as
// decimal text; a cancel returns the code read, so the cell comes back in decimal form. With
// side-specific codes an empty text opens at code 0 and comes back empty unless a key is chosen.
QString ChooseKeyCode(TfASCIICodeDialog *dialog, const QString &text);
