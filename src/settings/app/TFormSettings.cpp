#include "settings/app/TFormSettings.h"

#include "main/CommandGuard.h"
#include "main/TfMain.h"
#include "settings/ParamTable.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenuBar>
#include <QTableView>
#include <QVBoxLayout>

TFormSettings *TFormSettings::s_instance = nullptr;

namespace constants {
constexpr int DefaultColumnWidth = 25;
constexpr int DefaultRowHeight = 14;
} // namespace constants

TFormSettings::TFormSettings(QWidget *parent)
    : QMainWindow(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    s_instance = this;
    setObjectName(QStringLiteral("FormSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    setStyleSheet(QStringLiteral("QMainWindow { background: white; }"));

    m_table = new ParamTable(this);
    ParamTable::setInstance(m_table);
    m_table->setFitLabelColumn([this] { FitLabelColumn(); });

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    GroupBox2 = new QGroupBox(QStringLiteral("Default labels"), Panel1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->hide();
    GroupBox4 = new QGroupBox(QStringLiteral("Default settings"), Panel1);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    GroupBox4->hide();

    sg = new QTableView(Panel1);
    sg->setObjectName(QStringLiteral("sg"));
    sg->setModel(m_table);
    sg->verticalHeader()->hide();
    sg->horizontalHeader()->hide();
    sg->verticalHeader()->setMinimumSectionSize(0);
    sg->verticalHeader()->setDefaultSectionSize(constants::DefaultRowHeight);
    sg->horizontalHeader()->setMinimumSectionSize(0);
    sg->horizontalHeader()->setDefaultSectionSize(constants::DefaultColumnWidth);
    sg->setColumnWidth(ParamTable::ValueColumn, 100);
    sg->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                        | QAbstractItemView::SelectedClicked);
    layout->addWidget(sg);
    setCentralWidget(Panel1);

    createMenu();
    setGeometry(420, 0, 660, 425);
    FitLabelColumn();
}

TFormSettings::~TFormSettings()
{
    if (ParamTable::instance() == m_table)
        ParamTable::setInstance(nullptr);
    if (s_instance == this)
        s_instance = nullptr;
}

void TFormSettings::createMenu()
{
    menuBar()->setObjectName(QStringLiteral("mm"));
    miAction = menuBar()->addMenu(QStringLiteral("Action"));
    miAction->setObjectName(QStringLiteral("miAction"));
    auto item = [this](const char *name, const QString &caption, void (TfMain::*handler)(),
                       bool visible = true) {
        QAction *a = miAction->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setVisible(visible);
        if (handler)
            connect(a, &QAction::triggered, this, [this, handler] {
                if (TfMain *main = TfMain::instance())
                    RunGuarded(this, [main, handler] { (main->*handler)(); });
            });
        return a;
    };
    miSetCurrentProfile = item("miSetCurrentProfile", QStringLiteral("Set Current"), &TfMain::miSetCurrentProfileClick);
    miLoadProfile = item("miLoadProfile", QStringLiteral("Load Profile"), &TfMain::miLoadProfileClick);
    miSaveProfile = item("miSaveProfile", QStringLiteral("Save Profile"), &TfMain::miSaveProfileClick);
    miLoadSettingsOnly = item("miLoadSettingsOnly", QStringLiteral("Load Settings Only"),
                              &TfMain::miLoadSettingsOnlyClick, false);
    miResetSettingsOnly = item("miResetSettingsOnly", QStringLiteral("Reset Settings Only"),
                               &TfMain::miResetSettingsOnlyClick, false);
    miResetProfile = item("miResetProfile", QStringLiteral("Reset Profile"), &TfMain::miResetProfileClick);
    miBreak1 = miAction->addSeparator();
    miBreak1->setObjectName(QStringLiteral("miBreak1"));
    miChangeFont = item("miChangeFont", QStringLiteral("Change Font"), nullptr, false);
    miAbout = item("miAbout", QStringLiteral("About"), nullptr, false);
    miClose = item("miClose", QStringLiteral("Close"), nullptr);
    connect(miClose, &QAction::triggered, this, &TFormSettings::miCloseClick);
}

void TFormSettings::FitLabelColumn()
{
    const int width = this->width() - sg->columnWidth(ParamTable::NumberColumn)
                      - sg->columnWidth(ParamTable::ValueColumn) - 50;
    sg->setColumnWidth(ParamTable::LabelColumn, width < 0 ? constants::DefaultColumnWidth : width);
}

void TFormSettings::ShowAllRows()
{
    for (int row = 0; row < m_table->rowCount(); ++row)
        if (sg->rowHeight(row) == 0 || sg->isRowHidden(row))
            sg->setRowHeight(row, constants::DefaultRowHeight);
}

void TFormSettings::HideUnlabeledRows()
{
    for (int row = 0; row < m_table->rowCount(); ++row)
        if (m_table->label(row).isEmpty())
            sg->setRowHeight(row, 0);
}

void TFormSettings::miCloseClick()
{
    if (TfMain *main = TfMain::instance())
        main->miShowSettingsForm->setChecked(false);
    hide();
}

void TFormSettings::closeEvent(QCloseEvent *event)
{
    event->ignore();
    miCloseClick();
}

void TFormSettings::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FitLabelColumn();
}

void TFormSettings::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        if (TfMain *main = TfMain::instance())
            RunGuarded(this, [main] { main->SaveCurrentWork(); });
}
