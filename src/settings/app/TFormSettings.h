#pragma once

#include "localization/app/CaptionWalk.h"
#include "settings/app/ProfileActions.h"

#include <QMainWindow>

class IniFile;
class Language;
class ParamTable;
class ProfileStores;
class SharedFileDialog;
class WindowPropertyStore;
class QAction;
class QGroupBox;
class QMenu;
class QTableView;
class QMouseEvent;
class QWidget;

// The settings window: the parameter grid and the Action menu. A tool window that stays on
// top; it is shown and hidden, never destroyed before the program ends. It edits the table it
// is given, takes its captions from the language and keeps its geometry, the table's values
// and the value column's width in the profile stores. GUI thread only.
class TFormSettings : public QMainWindow, public CaptionedWindow
{
    Q_OBJECT
public:
    TFormSettings(ParamTable &params, Language &language, ProfileStores &stores,
                  QWidget *parent = nullptr);
    ~TFormSettings() override;

    ParamTable *table() const { return m_table; }

    // Controls.
    QWidget *Panel1 = nullptr;
    QGroupBox *gbDefaultLabels = nullptr;   // "Default labels" (hidden)
    QGroupBox *gbDefaultSettings = nullptr; // "Default settings" (hidden)
    QTableView *sg = nullptr;
    QMenu *miAction = nullptr;
    ProfileActions profileActions; // served by ProfileCommands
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

    QList<CaptionTarget> captionTargets() override;
    // The label column fitted, rows shown or hidden by their labels.
    void languageApplied() override;

signals:
    // Closed or hidden from its own controls (the main menu's check mark follows).
    void closedByUser();
    // Became the active window: the main window's work is saved.
    void activated();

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
    // The store's saving hook: with a bound file name, writes the table's value column as the
    // parameter list and the value column's width. A store bound to the default profile
    // without an explicit name writes geometry only.
    void ipsSavingProperties(WindowPropertyStore &store, IniFile &ini);

    ParamTable *m_table = nullptr;
    ProfileStores &m_stores;
    Qt::KeyboardModifiers m_clickModifiers;
    int m_dragColumn = -1;
    int m_dragStartX = 0;
    int m_dragStartWidth = 0;
    QList<int> m_savedRowHeights;
    QList<int> m_savedColumnWidths;
};
