#pragma once

#include <QMainWindow>

class ParamTable;
class QAction;
class QFileDialog;
class QGroupBox;
class QMenu;
class QTableView;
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
    QGroupBox *GroupBox2 = nullptr; // "Default labels" (hidden)
    QGroupBox *GroupBox4 = nullptr; // "Default settings" (hidden)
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

    // Column 2 takes the width left by columns 0 and 1, less 50 pixels.
    void FitLabelColumn();
    void ShowAllRows();
    void HideUnlabeledRows();
    void miCloseClick();

    static TFormSettings *instance() { return s_instance; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void createMenu();

    ParamTable *m_table = nullptr;
    static TFormSettings *s_instance;
};
