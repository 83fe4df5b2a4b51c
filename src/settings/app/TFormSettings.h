#pragma once

#include <QMainWindow>

class ParamTable;
class SharedFileDialog;
class QAction;
class QGroupBox;
class QMenu;
class QTableView;
class QMouseEvent;
class QWidget;

// The settings window: the parameter grid and the Action menu. A tool window that stays on
// top; it is shown and hidden, never destroyed before the program ends. GUI thread only.
class TFormSettings : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFormSettings(QWidget *parent = nullptr);
    ~TFormSettings() override;

    ParamTable *table() const { return m_table; }

    // Controls.
    QWidget *Panel1 = nullptr;
    QGroupBox *gbDefaultLabels = nullptr;   // "Default labels" (hidden)
    QGroupBox *gbDefaultSettings = nullptr; // "Default settings" (hidden)
    QTableView *sg = nullptr;
    QMenu *miAction = nullptr;
    QAction *miSetCurrentProfile = nullptr;
    QAction *miLoadProfile = nullptr;
    QAction *miSaveProfile = nullptr;
    QAction *miLoadSettingsOnly = nullptr;
    QAction *miResetSettingsOnly = nullptr;
    QAction *miResetProfile = nullptr;
    QAction *miBreak1 = nullptr;
    QAction *miChangeFont = nullptr;
    QAction *miAbout = nullptr;
    QAction *miClose = nullptr;
    // The shared file dialogs (grid editor, profile commands, language file). Each remembers
    // the file name it last held.
    SharedFileDialog *OpenDialog1 = nullptr;
    SharedFileDialog *SaveDialog1 = nullptr;

    // Column 2 takes the width left by columns 0 and 1, less 50 pixels.
    void FitLabelColumn();
    // Rows of height 0 get the default height again.
    void ShowAllRows();
    // Rows whose label is empty get height 0.
    void HideUnlabeledRows();
    void miCloseClick();
    // The chooser of the selected value cell, by the row's editor kind: "O" open dialog, "S"
    // save dialog, "A" key-code dialog; other rows and cells nothing. Throws the key-code
    // dialog's conversion error for a cell text that is not a number.
    void EditValueCell();
    void sgDblClick();
    // Opens the chooser only while Alt is held; a plain click just selects.
    void sgClick();
    // Saves the main window's work each time this window becomes the active one.
    void FormActivate();

    static TFormSettings *instance() { return s_instance; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void createMenu();
    // Moves the selection one column right and back: ends any in-place editing (keeping what
    // was typed) so the cell shows its current text.
    void leaveCellEditing();
    // Column borders: dragging resizes a column, a double-click in the top row fits it.
    bool gridMouseEvent(QMouseEvent *event);
    int columnBorderAt(int x) const;
    void keepSizesAcrossRefill();

    ParamTable *m_table = nullptr;
    Qt::KeyboardModifiers m_clickModifiers;
    int m_dragColumn = -1;
    int m_dragStartX = 0;
    int m_dragStartWidth = 0;
    QList<int> m_savedRowHeights;
    QList<int> m_savedColumnWidths;
    static TFormSettings *s_instance;
};
