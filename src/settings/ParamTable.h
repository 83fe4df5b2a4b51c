#pragma once

#include "settings/ParamIds.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>

// The table of text parameters: column 0 the row number, column 1 the value, column 2 the
// label. An edit of column 1 is the parameter's value at once; nothing is applied here.
// GUI thread only: worker threads get copies of the values they need when they start.
class ParamTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        NumberColumn = 0,
        ValueColumn = 1,
        LabelColumn = 2
    };

    explicit ParamTable(QObject *parent = nullptr);

    // The fixed per-row lists, 53 entries each.
    static const QStringList &DefaultValues();
    static const QStringList &BuiltinLabels();
    static const QStringList &EditorKinds();
    static const QStringList &RowColours();
    static QString DefaultValue(int row);

    // What makes `value` unusable in `row`, for the command-line tools, which refuse what the
    // window would silently replace by the default: a row that does not exist or is not used,
    // an integer row given something else, or a number out of the range its reader takes.
    // Empty when the value is usable.
    static QString ValueProblem(int row, const QString &value);

    // The accessors. Blank text cells and unparsable integer cells are replaced by the row's
    // default (visibly, in the table) and the default is returned.
    QString GetParamStr(int row);
    qint32 GetParamInt(int row);
    void SetParam(int row, const QString &value);
    void PinFixedParameters();

    // Refills columns 0 and 1 from a value list; N becomes its length. Labels of rows that
    // exist on both sides stay; new rows take their label from the current labels list.
    void Refill(const QStringList &values);
    // The language step: N becomes the number of labels and column 2 shows them.
    void SetLabels(const QStringList &labels);

    int count() const { return static_cast<int>(m_values.size()); }
    QString value(int row) const { return m_values.value(row); }
    QString label(int row) const { return m_labels.value(row); }
    QStringList values() const { return m_values; }
    QStringList labels() const { return m_labels; }

    // The labels list of the active language ("Memo3"): what a reset copies into column 2.
    QStringList CurrentLabelsList() const { return m_labelList; }
    void SetCurrentLabelsList(const QStringList &labels) { m_labelList = labels; }

    // Called after every value change made by the accessors (the settings window fits its
    // label column there).
    void setFitLabelColumn(std::function<void()> fit) { m_fitLabelColumn = std::move(fit); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void setValue(int row, const QString &text);
    void fitLabelColumn();

    QStringList m_values;
    QStringList m_labels;
    QStringList m_labelList;
    std::function<void()> m_fitLabelColumn;
};
