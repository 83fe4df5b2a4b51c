/*
 * Keeps the program's text parameters in an editable table model and answers typed reads from it.
 * One constant array supplies the defaults, built-in labels, editor kinds and colours; a second
 * holds the ranges of the whole-number rows. Single values are written through setValue, which
 * announces the changed cell to the views; the accessors that write then run the label-fitting
 * callback, while cell edits do not. A read may therefore write, because an unusable cell is
 * repaired before its value is returned. Values and labels are parallel lists of equal length, so
 * Refill and SetLabels change both inside one model reset.
 */
#include "settings/ParamTable.h"

#include "settings/IntegerText.h"

#include <limits>

namespace {

// A row's position in kRows is its ParamId, so unused numbers such as 26 to 29 keep empty entries;
// dropping one would shift the rows after it.
struct RowSpec
{
    const char *label;
    const char *defaultValue;
    const char *editor;
    const char *colour;
};

// Rows 0..52: label, default, editor kind ("S" save file, "O" open file, "A" key code), colour.
constexpr RowSpec kRows[ParamRowCount] = {
    {"COMMENT", "VALUE", "", ""},
    {"Language File Name", "Eng", "S", "8080FF"},
    {"Key Code for dash paddle", "", "A", "FF0000"},
    {"Auto-start telegraph on program start", "1", "", "FF0000"},
    {"Sound frequency (Hz)", "900", "", "FF0000"},
    {"Sound volume level", "60", "", "FF0000"},
    {"Path to Morse dictionary", "Keywren.dat", "O", "FF0000"},
    {"Symbol for unknown sequence", "*", "", "FF0000"},
    {"Key Code for input", "13", "A", "FF0000"},
    {"Keyer mode (0-straight key, 1-iambic A, 2-iambic B)", "0", "", "FF0000"},
    {"Morse Time Mode (0-dots, 1-milliseconds)", "0", "", "0000FF"},
    {"ON time for Dot (ms)", "500", "", "0000FF"},
    {"ON time for Dash", "3", "", "0000FF"},
    {"ON time to reject current beep", "4", "", "0000FF"},
    {"OFF time between characters", "5", "", "0000FF"},
    {"OFF time between words (space character)", "7", "", "0000FF"},
    {"ON time for calling an extended command", "10", "", "0000FF"},
    {"OFF time for calling an extended command", "12", "", "0000FF"},
    {"Automatic speed tracking (0-off, 1-on)", "0", "", "0000FF"},
    {"Speed in words per minute (keyer, start of speed tracking)", "15", "", "0000FF"},
    {"Path to file with current work progress", "CurrentWork.txt", "S", "00FF00"},
    {"Interval for autosave file (s)", "120", "", "00FF00"},
    {"Name of file to save user data to", "user_data_*.txt", "S", "00FF00"},
    {"Time stamp format string (to replace *)", "YYYY_MM_DD_HH_NN_ZZZ", "", "00FF00"},
    {"Listening: sound source (empty - the default input; NAME.monitor - what an output plays)", "",
     "", "FF80FF"},
    {"Listening: pitch in Hz (0 - find the strongest keyed signal)", "0", "", "FF80FF"},
    {"", "", "", ""},
    {"", "", "", ""},
    {"", "", "", ""},
    {"", "", "", ""},
    {"Labels update time on main form (ms)", "100", "", "00FFFF"},
    {"Panel Height", "72", "", "00FFFF"},
    {"Path to file with skin", "", "O", "00FFFF"},
    {"Corner of skin for transparency (0-not used, 1-top left, 2-top right, 3-bottom left, "
     "4-bottom right)",
     "0", "", "00FFFF"},
    {"", "", "", ""},
    {"", "", "", ""},
    {"", "", "", ""},
    {"", "", "", ""},
    {"", "", "", ""},
    {"", "", "", ""},
    {"Wait for program completion (0-continue to work, 1-wait)", "1", "", "FFFF00"},
    {"Extended Command to execute with ON", "", "", "FFFF00"},
    {"Extended Command to execute with OFF", "", "", "FFFF00"},
    {"Extended overload code 1", "", "", "FFFF00"},
    {"Extended overload command 1", "", "", "FFFF00"},
    {"Extended overload code 2", "", "", "FFFF00"},
    {"Extended overload command 2", "", "", "FFFF00"},
    {"Extended overload code 3", "", "", "FFFF00"},
    {"Extended overload command 3", "", "", "FFFF00"},
    {"Extended overload code 4", "", "", "FFFF00"},
    {"Extended overload command 4", "", "", "FFFF00"},
    {"Extended overload code 5", "", "", "FFFF00"},
    {"Extended overload command 5", "", "", "FFFF00"},
};

template <typename Field> QStringList column(Field field)
{
    QStringList list;
    list.reserve(ParamRowCount);
    for (const RowSpec &row : kRows)
        list << QString::fromUtf8(row.*field);
    return list;
}

// Characters up to 32 are the space and control characters, so a cell of tabs or spaces counts as
// blank, as does an empty one; a no-break space (160) does not.
bool isBlank(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 32)
            return false;
    return true;
}

// Both ends are inclusive. Lowest and Highest stand for a missing limit, and ValueProblem chooses
// its wording by comparing with them.
struct IntegerRow
{
    int row;
    qint32 low, high;
};

constexpr qint32 Day = 24 * 3600 * 1000; // ms
constexpr qint32 Lowest = std::numeric_limits<qint32>::min();
constexpr qint32 Highest = std::numeric_limits<qint32>::max();

// The rows that hold whole numbers, with the values their readers take (the labels name the
// choices; the tone builder parses the frequency and volume itself).
constexpr IntegerRow kIntegerRows[] = {
    {prmDashKeyCode, Lowest, Highest},
    {prmAutoStart, 0, 1},
    {prmSoundFrequency, 1, MaxToneFrequency},
    {prmSoundVolume, 0, MaxToneVolume},
    {prmInputKeyCode, Lowest, Highest},
    {prmKeyerMode, 0, 2},
    {prmTimeMode, 0, 1},
    {prmDotOnTime, 1, Day},
    {prmDashOnTime, 0, Day},
    {prmRejectOnTime, 0, Day},
    {prmCharGapOffTime, 0, Day},
    {prmWordGapOffTime, 0, Day},
    {prmExtCommandOnTime, 0, Day},
    {prmExtCommandOffTime, 0, Day},
    {prmSpeedTracking, 0, 1},
    {prmKeyerSpeed, MinKeyerSpeed, MaxKeyerSpeed},
    {prmListenPitch, 0, MaxListenPitch},
    {prmAutoSaveInterval, 0, Highest},
    {prmLabelsUpdateTime, 0, Highest},
    {prmSkinTransparentCorner, 0, 4},
    {prmWaitForCompletion, 0, 1},
};

const IntegerRow *integerRow(int row)
{
    for (const IntegerRow &r : kIntegerRows)
        if (r.row == row)
            return &r;
    return nullptr;
}

// Integer rows whose value is unusable outside a range: such a value falls back to the default
// like text that is not a number. The other readers apply limits of their own.
bool inRange(int row, qint32 value)
{
    if (row != prmKeyerSpeed && row != prmKeyerMode)
        return true;
    // Both rows are listed in kIntegerRows, so the pointer is not null here; a row added to the
    // test above needs an entry there too.
    const IntegerRow *r = integerRow(row);
    return value >= r->low && value <= r->high;
}

} // namespace

// Values and labels start with 53 entries each, which sets up the equal lengths that setData
// relies on when it indexes m_labels.
ParamTable::ParamTable(QObject *parent)
    : QAbstractTableModel(parent), m_values(DefaultValues()), m_labels(BuiltinLabels()),
      m_labelList(BuiltinLabels())
{
}

const QStringList &ParamTable::DefaultValues()
{
    // The list is built at the first call and shared by later ones, so callers get a reference to
    // one lasting object and not a fresh copy.
    static const QStringList list = column(&RowSpec::defaultValue);
    return list;
}

const QStringList &ParamTable::BuiltinLabels()
{
    static const QStringList list = column(&RowSpec::label);
    return list;
}

const QStringList &ParamTable::EditorKinds()
{
    static const QStringList list = column(&RowSpec::editor);
    return list;
}

const QStringList &ParamTable::RowColours()
{
    static const QStringList list = column(&RowSpec::colour);
    return list;
}

QString ParamTable::DefaultValue(int row)
{
    return DefaultValues().value(row);
}

QString ParamTable::ValueProblem(int row, const QString &value)
{
    // This test has to come first, because at() below needs an index inside the list.
    if (row <= prmHeader || row >= ParamRowCount)
        return QStringLiteral("there is no row %1 (rows 1 to %2)").arg(row).arg(ParamRowCount - 1);
    if (BuiltinLabels().at(row).isEmpty())
        return QStringLiteral("row %1 is not used").arg(row);
    const IntegerRow *r = integerRow(row);
    if (!r)
        return {};
    const std::optional<qint32> n = ParseIntegerText(value);
    if (n && *n >= r->low && *n <= r->high)
        return {};
    // The key code rows are open at both ends, so this test precedes the one for Highest;
    // otherwise their message would name -2147483648 as a lower limit.
    if (r->low == Lowest)
        return QStringLiteral("row %1 takes a whole number").arg(row);
    if (r->high == Highest)
        return QStringLiteral("row %1 takes a whole number from %2 up").arg(row).arg(r->low);
    return QStringLiteral("row %1 takes a whole number from %2 to %3")
        .arg(row)
        .arg(r->low)
        .arg(r->high);
}

QString ParamTable::GetParamStr(int row)
{
    // A profile may hold fewer rows than there are parameters; a row without a cell reads as its
    // default and nothing is written.
    if (row < 0 || row >= count())
        return DefaultValue(row);
    if (isBlank(m_values[row])) {
        // Where the default is itself empty, as in row 24, a cell of spaces becomes empty, and an
        // already empty cell stays as it is without a change signal.
        setValue(row, DefaultValue(row));
        fitLabelColumn();
    }
    return m_values[row];
}

qint32 ParamTable::GetParamInt(int row)
{
    // Every integer row has an integer default, so this conversion cannot fail for them.
    const qint32 fallback = ParseIntegerText(DefaultValue(row)).value_or(0);
    if (row < 0 || row >= count())
        return fallback;
    const qint32 parsed = ParseIntegerText(m_values[row]).value_or(InvalidIntegerSentinel);
    // The sentinel marks a failed parse, so a cell holding that very number is replaced too. In
    // row 19 the text "70" fails inRange: the cell becomes "15" and 15 is returned. In row 4 the
    // text "9000" is returned as it stands, because inRange limits only rows 9 and 19.
    if (parsed == InvalidIntegerSentinel || !inRange(row, parsed)) {
        setValue(row, DefaultValue(row));
        fitLabelColumn();
        return fallback;
    }
    return parsed;
}

void ParamTable::SetParam(int row, const QString &value)
{
    // Rows beyond the table are out of reach: there is no cell to write.
    if (row >= 0 && row < count())
        setValue(row, value);
    fitLabelColumn();
}

void ParamTable::PinFixedParameters()
{
    SetParam(prmLabelsUpdateTime, QStringLiteral("100"));
    SetParam(prmPanelHeight, QStringLiteral("72"));
    // Rows 45 to 52, the overload codes and commands 2 to 5, are emptied, while 43 and 44 keep
    // their texts. The loop relies on these ids being consecutive.
    for (int row = prmOverloadCode2; row <= prmOverloadCommand5; ++row)
        SetParam(row, QString());
}

void ParamTable::Refill(const QStringList &values)
{
    beginResetModel();
    const QStringList labelSource = m_labelList;
    // With 53 labels and 60 values, labels 53 to 59 come from the current labels list, empty where
    // it is shorter. With 40 values the loop does not run and the resize cuts the labels to 40.
    while (m_labels.size() < values.size())
        m_labels << labelSource.value(m_labels.size());
    m_labels.resize(values.size());
    m_values = values;
    endResetModel();
}

void ParamTable::SetLabels(const QStringList &labels)
{
    beginResetModel();
    // A longer label list adds empty values, which GetParamStr replaces by defaults when they are
    // read; a shorter one discards the values beyond its end.
    m_values.resize(labels.size());
    m_labels = labels;
    endResetModel();
}

int ParamTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int ParamTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant ParamTable::data(const QModelIndex &index, int role) const
{
    // A label longer than its column is cut at the column's end: the whole text on hovering.
    if (index.isValid() && role == Qt::ToolTipRole && index.column() == LabelColumn)
        return m_labels.value(index.row());
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    switch (index.column()) {
    case NumberColumn:
        return QString::number(index.row());
    case ValueColumn:
        return m_values.value(index.row());
    case LabelColumn:
        return m_labels.value(index.row());
    }
    return {};
}

bool ParamTable::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    if (index.column() == ValueColumn) {
        setValue(index.row(), value.toString());
        return true;
    }
    if (index.column() == LabelColumn) {
        m_labels[index.row()] = value.toString();
        emit dataChanged(index, index);
        return true;
    }
    return false;
}

Qt::ItemFlags ParamTable::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Row 0 carries the headings VALUE and COMMENT, and the number column is computed from the row
    // index, so a view offers no editor for either.
    if (index.isValid() && index.column() != NumberColumn && index.row() > 0)
        f |= Qt::ItemIsEditable;
    return f;
}

void ParamTable::setValue(int row, const QString &text)
{
    // Equal text returns early, so views receive dataChanged only for a real change.
    if (row < 0 || row >= count() || m_values[row] == text)
        return;
    m_values[row] = text;
    const QModelIndex cell = index(row, ValueColumn);
    emit dataChanged(cell, cell);
}

void ParamTable::fitLabelColumn()
{
    // Calling an empty std::function throws, so this test lets the table work with no callback
    // set.
    if (m_fitLabelColumn)
        m_fitLabelColumn();
}
