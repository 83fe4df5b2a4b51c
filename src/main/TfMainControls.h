#pragma once

class QLabel;
class QLineEdit;
class QMainWindow;
class QPlainTextEdit;
class QStatusBar;
class QTimer;
class QWidget;

// The controls of the main window, seen while keying. Children of the window; GUI thread only.
struct TfMainControls
{
    QWidget *Panel1 = nullptr;
    QLineEdit *leHold = nullptr;
    QLabel *leHoldLabel = nullptr; // the attached label of leHold: ON or OFF
    QLabel *lML = nullptr;
    QWidget *Panel2 = nullptr;
    QLabel *iKeyOpen = nullptr;
    QLabel *iKeyClose = nullptr;
    QLabel *stMorseCode = nullptr;
    QLabel *stMorseSymbol = nullptr;
    QLabel *lKeyPos = nullptr;
    QLabel *lText = nullptr;
    QPlainTextEdit *mText = nullptr;
    QStatusBar *sb = nullptr;
    QTimer *tAutoSaveFile = nullptr;
    // The tracked speed at the right of the status bar, the fist figures as its tooltip; made
    // at the first Start with speed tracking and shown only while it is on.
    QLabel *lSpeed = nullptr;
};

// Makes the controls in `window`: the strip above the text, the text, the status bar and the
// autosave timer, in their design places.
TfMainControls CreateTfMainControls(QMainWindow &window);
