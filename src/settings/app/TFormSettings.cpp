/*
 * Shows the parameter table in a grid and lets the user edit it, by typing or through a chooser
 * that depends on the row. Mouse events of the grid pass through eventFilter to gridMouseEvent,
 * which keeps those on column borders and leaves the rest to the view, whose click signals lead to
 * EditValueCell. A row height of 0 means a hidden row, so heights and widths are saved and put
 * back around each model reset. The store's saving hook carries the table's values to the profile.
 */
#include "settings/app/TFormSettings.h"

#include "dialogs/app/TfASCIICodeDialog.h"
#include "localization/UIStrings.h"
#include "localization/app/Language.h"
#include "main/CommandGuard.h"
#include "platform/app/WindowPlacement.h"
#include "settings/IniFile.h"
#include "settings/ParamTable.h"
#include "settings/ProfileFormat.h"
#include "settings/app/ParamGridDelegate.h"
#include "settings/app/ProfileStores.h"
#include "settings/app/SharedFileDialog.h"
#include "settings/app/WindowPropertyStore.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace constants {
// Also the label column's fallback width when the window is too narrow for it.
constexpr int DefaultColumnWidth = 25;
constexpr int DefaultRowHeight = 14;
// How close to a column border (in pixels) the mouse grabs it.
constexpr int BorderGrip = 2;
} // namespace constants

TFormSettings::TFormSettings(ParamTable &params, Language &language, ProfileStores &stores,
                             QWidget *parent)
    : QMainWindow(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_table(&params), m_stores(stores)
{
    setObjectName(QStringLiteral("FormSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    setStyleSheet(QStringLiteral("QMainWindow { background: white; }"));

    // The callback uses sg, so the table must not call it before the grid is made below.
    m_table->setFitLabelColumn([this] { FitLabelColumn(); });

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    gbDefaultLabels = new QGroupBox(QStringLiteral("Default labels"), Panel1);
    gbDefaultLabels->setObjectName(QStringLiteral("gbDefaultLabels"));
    gbDefaultLabels->hide();
    gbDefaultSettings = new QGroupBox(QStringLiteral("Default settings"), Panel1);
    gbDefaultSettings->setObjectName(QStringLiteral("gbDefaultSettings"));
    gbDefaultSettings->hide();

    sg = new QTableView(Panel1);
    sg->setObjectName(QStringLiteral("sg"));
    sg->setModel(m_table);
    sg->verticalHeader()->hide();
    sg->horizontalHeader()->hide();
    // Without a minimum of 0 the style's own minimum could keep rows from shrinking to 14 pixels,
    // or to the 0 that hides them.
    sg->verticalHeader()->setMinimumSectionSize(0);
    sg->verticalHeader()->setDefaultSectionSize(constants::DefaultRowHeight);
    sg->horizontalHeader()->setMinimumSectionSize(0);
    sg->horizontalHeader()->setDefaultSectionSize(constants::DefaultColumnWidth);
    sg->setColumnWidth(ParamTable::ValueColumn, 100);
    // Double-click is left out of the edit triggers because it opens the chooser through
    // sgDblClick.
    sg->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                        QAbstractItemView::SelectedClicked);
    sg->setItemDelegate(new ParamGridDelegate(sg));
    // Mouse events arrive at the viewport, not at the table view, so the filter sits there.
    // Tracking delivers moves with no button down, which the border cursor needs.
    sg->viewport()->installEventFilter(this);
    sg->viewport()->setMouseTracking(true);
    // EditValueCell can throw on a cell text that is not a number, and an exception must not
    // escape from a slot into Qt's event loop.
    connect(sg, &QTableView::doubleClicked, this,
            [this] { RunGuarded(this, [this] { sgDblClick(); }); });
    connect(sg, &QTableView::clicked, this, [this] { RunGuarded(this, [this] { sgClick(); }); });
    // Must come after setModel: slots run in the order they were connected, so the view handles a
    // reset first and the saved sizes are put back afterwards.
    keepSizesAcrossRefill();
    layout->addWidget(sg);
    setCentralWidget(Panel1);

    OpenDialog1 = new SharedFileDialog(SharedFileDialog::Open, this);
    SaveDialog1 = new SharedFileDialog(SharedFileDialog::Save, this);

    createMenu();
    setGeometry(420, 0, 660, 425);
    FitLabelColumn();

    auto *store = new WindowPropertyStore(this, {QStringLiteral("Height"), QStringLiteral("Left"),
                                                 QStringLiteral("Top"), QStringLiteral("Width")});
    store->onSavingProperties = [this](WindowPropertyStore &s, IniFile &ini) {
        ipsSavingProperties(s, ini);
    };
    // Stays after the grid and the menu are made, since captionTargets and languageApplied use
    // both.
    language.offerCaptions(Language::SettingsWindowCaptions, this);
}

TFormSettings::~TFormSettings()
{
    // The table is not owned here and may live on, so its callback into this window is removed.
    // The dialogs are not QObjects, so the parent given to them does not delete them.
    m_table->setFitLabelColumn({});
    delete OpenDialog1;
    delete SaveDialog1;
}

void TFormSettings::ipsSavingProperties(WindowPropertyStore &store, IniFile &ini)
{
    if (store.fileName.isEmpty())
        return;
    m_stores.LastParameterList = m_table->values();
    ProfileFormat::WriteParameterList(ini, m_stores.LastParameterList);
    // LoadProfile reads this width back under the same key through the settings window's store.
    ini.setValue(store.section(), ProfileFormat::ColumnWidthKey,
                 QString::number(sg->columnWidth(ParamTable::ValueColumn)));
}

QList<CaptionTarget> TFormSettings::captionTargets()
{
    using T = CaptionTarget;
    QList<CaptionTarget> targets{
        {this, T::WindowTitle},
        {Panel1, T::StoredCaption, QStringLiteral("Panel1")},
        {gbDefaultLabels, T::GroupBoxTitle},
        {gbDefaultSettings, T::GroupBoxTitle},
        {menuBar(), T::StoredCaption},
        {miAction, T::MenuTitle},
    };
    // The profile entries stand between the menu's title and the separator, the same place they
    // have in the menu.
    targets << profileActions.captionTargets();
    targets << QList<CaptionTarget>{
        {miBreak1, T::StoredCaption, QStringLiteral("-")},
        {miChangeFont, T::ActionText},
        {miAbout, T::ActionText},
        {miClose, T::ActionText},
    };
    return targets;
}

void TFormSettings::languageApplied()
{
    FitLabelColumn();
    // Showing comes before hiding: a row without a label in the former language may have one now,
    // and hiding alone would leave it at height 0.
    ShowAllRows();
    HideUnlabeledRows();
}

void TFormSettings::createMenu()
{
    menuBar()->setObjectName(QStringLiteral("mm"));
    miAction = menuBar()->addMenu(QStringLiteral("Action"));
    miAction->setObjectName(QStringLiteral("miAction"));
    // Added first, so these entries stand above the separator. They are connected by
    // ProfileCommands::serve; this method connects Close alone.
    profileActions = ProfileActions::AddTo(miAction);
    const auto item = [this](const char *name, const QString &caption, bool visible) {
        QAction *a = miAction->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setVisible(visible);
        return a;
    };
    miBreak1 = miAction->addSeparator();
    miBreak1->setObjectName(QStringLiteral("miBreak1"));
    miChangeFont = item("miChangeFont", QStringLiteral("Change Font"), false);
    miAbout = item("miAbout", QStringLiteral("About"), false);
    miClose = item("miClose", QStringLiteral("Close"), true);
    connect(miClose, &QAction::triggered, this, &TFormSettings::miCloseClick);
}

void TFormSettings::FitLabelColumn()
{
    // The label column takes what is left: in a window 660 wide, with a number column of 25 and a
    // value column of 100, it gets 660 - 25 - 100 - 50 = 485. At a window width of 170 the result
    // is -5, so it falls back to 25.
    const int width = this->width() - sg->columnWidth(ParamTable::NumberColumn) -
                      sg->columnWidth(ParamTable::ValueColumn) - 50;
    sg->setColumnWidth(ParamTable::LabelColumn, width < 0 ? constants::DefaultColumnWidth : width);
}

void TFormSettings::ShowAllRows()
{
    // Rows with another height are left alone.
    for (int row = 0; row < m_table->rowCount(); ++row)
        if (sg->rowHeight(row) == 0 || sg->isRowHidden(row))
            sg->setRowHeight(row, constants::DefaultRowHeight);
}

void TFormSettings::HideUnlabeledRows()
{
    // Hiding by height rather than with setRowHidden lets keepSizesAcrossRefill carry the hidden
    // state along with the other heights.
    for (int row = 0; row < m_table->rowCount(); ++row)
        if (m_table->label(row).isEmpty())
            sg->setRowHeight(row, 0);
}

void TFormSettings::miCloseClick()
{
    // The signal goes out before the hiding, so a directly connected slot still finds the window
    // visible.
    emit closedByUser();
    hide();
}

void TFormSettings::closeEvent(QCloseEvent *event)
{
    // Ignoring the event stops Qt's own closing, so the title bar's button takes the same path as
    // the Close entry and the window only hides.
    event->ignore();
    miCloseClick();
}

void TFormSettings::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Its place (420 pixels from the left, 660 wide) leaves part of it off a 1024-pixel screen.
    KeepOnScreen(*this);
}

void TFormSettings::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The label column absorbs the change of size; the number and value columns keep their widths.
    FitLabelColumn();
}

void TFormSettings::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Qt sends this event on losing activation as well as on gaining it, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        RunGuarded(this, [this] { FormActivate(); });
}

void TFormSettings::FormActivate()
{
    emit activated();
}

void TFormSettings::sgDblClick()
{
    EditValueCell();
}

void TFormSettings::sgClick()
{
    // The clicked signal carries no modifiers, so those noted at the last press or release are
    // joined with the present keyboard state. Alt found in either is enough, even if the key is
    // let go just before the slot runs.
    if ((m_clickModifiers | QGuiApplication::keyboardModifiers()) & Qt::AltModifier)
        EditValueCell();
}

void TFormSettings::leaveCellEditing()
{
    const QModelIndex cell = sg->currentIndex();
    if (!cell.isValid())
        return;
    // Making another cell current is what ends the editor; setting the same cell again would be no
    // change. With no column to the right this first move is skipped.
    const QModelIndex right = m_table->index(cell.row(), cell.column() + 1);
    if (right.isValid())
        sg->setCurrentIndex(right);
    sg->setCurrentIndex(cell);
}

void TFormSettings::EditValueCell()
{
    const QModelIndex cell = sg->currentIndex();
    // The chooser works on value cells below the top row only; row 0 never gets one.
    if (!cell.isValid() || cell.column() != ParamTable::ValueColumn || cell.row() <= 0)
        return;
    // A row without an entry yields an empty kind and ends at the next test.
    const QString kind = ParamTable::EditorKinds().value(cell.row());
    if (kind != QLatin1String("O") && kind != QLatin1String("S") && kind != QLatin1String("A"))
        return;
    // What was typed into the cell so far is its text.
    leaveCellEditing();
    const QString text = m_table->value(cell.row());

    std::optional<QString> chosen;
    if (kind == QLatin1String("A")) {
        // Fetched at each opening, so the dialog shows the language in force at that moment.
        KeyDialogCaption = GetUIString(uiChooseKeyCode);
        KeyDialogChooseText = GetUIString(uiPressToChoose);
        KeyDialogOkText = GetUIString(uiOk);
        KeyDialogCancelText = GetUIString(uiCancel);
        KeyDialogWaitingText = GetUIString(uiWaitingForButton);
        // Parented only so it stays above this always-on-top window; made for one choice.
        auto dialog = std::make_unique<TfASCIICodeDialog>(this);
        dialog->setSidedCodes(cell.row() == prmDashKeyCode);
        chosen = ChooseKeyCode(dialog.get(), text);
    } else {
        SharedFileDialog *dialog = kind == QLatin1String("O") ? OpenDialog1 : SaveDialog1;
        // Replaces whatever name the shared dialog held. After a cancel the cell's text stays
        // there as the starting name for the dialog's next user, while the cell itself is left
        // untouched.
        dialog->FileName = text;
        if (dialog->Execute())
            chosen = dialog->FileName;
    }
    // An edit started on the grid while the dialog was open would write its old text back
    // when it ends: end it before the new text goes in.
    leaveCellEditing();
    if (chosen)
        m_table->setData(cell, *chosen, Qt::EditRole);
    leaveCellEditing();
}

int TFormSettings::columnBorderAt(int x) const
{
    for (int column = 0; column < m_table->columnCount(); ++column) {
        // A border is a column's right edge. For a first column of width 25, unscrolled, x from 23
        // to 27 hits it. When two borders are within reach, the lower column wins.
        const int border = sg->columnViewportPosition(column) + sg->columnWidth(column);
        if (qAbs(x - border) <= constants::BorderGrip)
            return column;
    }
    return -1;
}

// Returning true swallows the event, so the view neither selects nor edits a cell; false lets the
// view handle it as usual.
bool TFormSettings::gridMouseEvent(QMouseEvent *event)
{
    const int x = qRound(event->position().x());
    switch (event->type()) {
    case QEvent::MouseMove:
        if (m_dragColumn >= 0) {
            // Measured from the press, not from the last move, so nothing is lost while the width
            // is held at 0. A column of 100 grabbed at x 125 becomes 120 at x 145; at x 10 the sum
            // is -15 and the width 0.
            sg->setColumnWidth(m_dragColumn, qMax(0, m_dragStartWidth + x - m_dragStartX));
            return true;
        }
        // The cursor is left alone while a button is down.
        if (event->buttons() == Qt::NoButton) {
            if (columnBorderAt(x) >= 0)
                sg->viewport()->setCursor(Qt::SplitHCursor);
            else
                sg->viewport()->unsetCursor();
        }
        return false;
    case QEvent::MouseButtonPress:
        // Noted on border presses too; sgClick reads it later, when the view reports a click.
        m_clickModifiers = event->modifiers();
        if (event->button() == Qt::LeftButton && columnBorderAt(x) >= 0) {
            m_dragColumn = columnBorderAt(x);
            m_dragStartX = x;
            m_dragStartWidth = sg->columnWidth(m_dragColumn);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        m_clickModifiers = event->modifiers();
        // The release of any button ends the drag. It is swallowed because the view never saw the
        // press that began it.
        if (m_dragColumn >= 0) {
            m_dragColumn = -1;
            return true;
        }
        return false;
    case QEvent::MouseButtonDblClick: {
        const int column = columnBorderAt(x);
        // Qt sends a double-click in place of the second press, so no new drag starts here.
        // Fitting the column is tied to the top row.
        if (column >= 0 && sg->rowAt(qRound(event->position().y())) == 0) {
            sg->resizeColumnToContents(column);
            return true;
        }
        return column >= 0; // a border is not a cell: no editor
    }
    default:
        return false;
    }
}

bool TFormSettings::eventFilter(QObject *watched, QEvent *event)
{
    // These four types are delivered as QMouseEvent, which makes the cast below valid. Other
    // events take the base class's path.
    if (watched == sg->viewport() &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonRelease ||
         event->type() == QEvent::MouseButtonDblClick))
        return gridMouseEvent(static_cast<QMouseEvent *>(event));
    return QMainWindow::eventFilter(watched, event);
}

// A refill resets the view's row and column sizes; hidden rows stay hidden and the columns
// keep their widths, as a grid that keeps its cells would.
void TFormSettings::keepSizesAcrossRefill()
{
    // Taken before the reset, while the row count and the sizes still belong to the old contents.
    connect(m_table, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_savedRowHeights.clear();
        m_savedColumnWidths.clear();
        for (int row = 0; row < m_table->rowCount(); ++row)
            m_savedRowHeights << sg->rowHeight(row);
        for (int column = 0; column < m_table->columnCount(); ++column)
            m_savedColumnWidths << sg->columnWidth(column);
    });
    connect(m_table, &QAbstractItemModel::modelReset, this, [this] {
        // Bounded by both counts: rows the new contents add keep the height the view gave them,
        // and saved heights beyond the new last row are dropped.
        for (int row = 0; row < m_table->rowCount() && row < m_savedRowHeights.size(); ++row)
            sg->setRowHeight(row, m_savedRowHeights[row]);
        for (int column = 0; column < m_savedColumnWidths.size(); ++column)
            sg->setColumnWidth(column, m_savedColumnWidths[column]);
    });
}
