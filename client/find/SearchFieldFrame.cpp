/*
 * Builds one search tab: rows of labelled combo-box entries plus a date-range row, filled from the
 * SysFindField rows of a tab position, and turns what the user entered into FindStatement criteria
 * and a definition. SetUpSearchFields has to run before Criteria or MissingColumns, because it
 * fills CriteriaFields, the labels and the lookup lists, and Criteria pairs entries with
 * CriteriaFields by index. The frame filters the events of each entry's line edit and of both date
 * boxes. Leaving an entry adds its text to the list, leaving a date box tidies or reverts it, and
 * Enter emits FindRequested.
 */
#include "client/find/SearchFieldFrame.h"

#include "client/data/DBQueryError.h"
#include "client/data/ShownFailure.h"
#include "client/ui/prompts/Prompts.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The format a valid date is shown in after ValidateDate, and the first one DateOf tries.
const QString DateFormat = u"dd/MM/yyyy"_s;

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// Pieces are kept untrimmed. For example "Name,Town," gives Name and Town, "Name, ,Town" keeps the
// middle " ", and an empty text gives nothing, because its single blank piece is also the last.
void TDisplayStringList::SetDelimitedText(const QString& text)
{
    clear();
    const QStringList pieces = text.split(u',');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i == pieces.size() - 1 && pieces.at(i).trimmed().isEmpty())
            break;
        append(pieces.at(i));
    }
}

// Makes RowCount panels, each hidden until SetUpSearchFields shows the ones its rows use. Rows
// below EntryCount get an editable combo box, and the remaining row (index 5 with these counts)
// gets the two date boxes. Object names carry the row number counted from 1, which FillLookup
// reads back.
TSearchFieldFrame::TSearchFieldFrame(TDBConnection* connection, TPrompts& prompts, QWidget* parent)
    : QWidget(parent)
    , tbSearchResults(connection)
    , tbFindFields(connection)
    , FPrompts(prompts)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    for (int n = 0; n < RowCount; ++n) {
        auto* panel = new QWidget(this);
        panel->setObjectName(u"FindPanel%1"_s.arg(n + 1));
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(panel);
        label->setObjectName(u"FindLabel%1"_s.arg(n + 1));
        label->setMinimumWidth(110);
        row->addWidget(label);
        if (n < EntryCount) {
            auto* box = new QComboBox(panel);
            box->setObjectName(u"FindField%1"_s.arg(n + 1));
            box->setEditable(true);
            // With NoInsert the box adds nothing on Enter by itself; FindField1Exit decides what
            // joins the list.
            box->setInsertPolicy(QComboBox::NoInsert);
            box->setMinimumWidth(220);
            // Keys and focus go to the combo's line edit, so the filter sits there, and
            // eventFilter compares the watched object with lineEdit().
            box->lineEdit()->installEventFilter(this);
            label->setBuddy(box);
            row->addWidget(box, 1);
            FindField[n] = box;
        } else {
            label->setText(u"Date Range"_s);
            edDateFrom = new QLineEdit(panel);
            edDateFrom->setObjectName(u"edDateFrom"_s);
            edDateTo = new QLineEdit(panel);
            edDateTo->setObjectName(u"edDateTo"_s);
            for (QLineEdit* box : {edDateFrom, edDateTo}) {
                box->setPlaceholderText(u"dd/mm/yyyy"_s);
                box->installEventFilter(this);
            }
            row->addWidget(edDateFrom, 1);
            row->addWidget(new QLabel(u"To"_s, panel));
            row->addWidget(edDateTo, 1);
        }
        panel->setVisible(false);
        layout->addWidget(panel);
        FindPanel[n] = panel;
        FindLabel[n] = label;
    }
    layout->addStretch(1);
}

void TSearchFieldFrame::SetDisplayFields(const QString& text)
{
    FDisplayFields = text;
    FDisplayFieldList.SetDelimitedText(text);
}

// CriteriaFields is emptied first, so a failed read, which Guarded reports, leaves no criteria
// fields. Rows are shown in FieldOrder, at most RowCount of them. A sixth row lands on the date
// panel: its FieldTitle replaces "Date Range" and its FieldName joins CriteriaFields, but no entry
// is filled for it.
void TSearchFieldFrame::SetUpSearchFields(int position)
{
    CriteriaFields.clear();
    const bool read = Guarded(FPrompts, [&] {
        tbFindFields.Close();
        tbFindFields.SetSql(
            {u"select * from SysFindField where FindIndex=:FindIndex"_s, u"order by FieldOrder"_s});
        tbFindFields.ParamByName(u"FindIndex"_s).SetAsInteger(position);
        tbFindFields.Open();
    });
    if (read) {
        int n = 0;
        for (tbFindFields.First(); !tbFindFields.Eof() && n < RowCount; tbFindFields.Next()) {
            FindPanel[n]->setVisible(true);
            FindLabel[n]->setText(tbFindFields.FieldByName(u"FieldTitle"_s).AsString());
            CriteriaFields.append(tbFindFields.FieldByName(u"FieldName"_s).AsString());
            if (n < EntryCount) {
                QComboBox& box = *FindField[n];
                const QString table = tbFindFields.FieldByName(u"LookupTable"_s).AsString();
                if (!table.trimmed().isEmpty())
                    FillLookup(box, table, tbFindFields.FieldByName(u"LookupKeyField"_s).AsString(),
                               tbFindFields.FieldByName(u"LookupDisplayField"_s).AsString());
                // Set after the list is filled, so the default text shows whether or not it
                // matches an item.
                box.setEditText(tbFindFields.FieldByName(u"DefaultValue"_s).AsString());
            }
            ++n;
        }
        tbFindFields.Close();
    }
    // Split even when the read failed; an empty HiddenFields gives a list holding one empty
    // string.
    HiddenFieldList = HiddenFields.split(u',');
}

void TSearchFieldFrame::FillLookup(QComboBox& box, const QString& table, const QString& key,
                                   const QString& display)
{
    TDBQuery lookup(tbFindFields.Connection());
    // The aliases let the rows be read by fixed names whatever the lookup columns are called.
    lookup.SetSql({u"select %1 as keyfield,%2 as displayfield from %3"_s.arg(key, display, table)});
    try {
        lookup.Open();
    } catch (const TDBError& error) {
        const QString failure = error.Message();
        FPrompts.Error(u"The list of \"%1\" in the search \"%2\" could not be read: %3"_s.arg(
            FindLabel[box.objectName().right(1).toInt() - 1]->text(), Description, failure));
        return;
    }
    for (lookup.First(); !lookup.Eof(); lookup.Next()) {
        const TMyFindField item{lookup.FieldByName(u"keyfield"_s).AsString(),
                                lookup.FieldByName(u"displayfield"_s).AsString()};
        // The key goes into the item's data, which FieldValue gives back in place of the shown
        // text.
        box.addItem(item.Display, item.Key);
    }
}

// The first item whose text equals the current text exactly (case counts) and has a key decides.
// With an item "Smith" keyed "17", the text "Smith" searches for "17" and "smith" for "smith".
QString TSearchFieldFrame::FieldValue(int entry) const
{
    const QComboBox& box = *FindField[entry];
    const QString text = box.currentText();
    for (int i = 0; i < box.count(); ++i) {
        if (box.itemText(i) != text)
            continue;
        const QString key = box.itemData(i).toString();
        if (!key.isEmpty())
            return key;
    }
    return text;
}

QDate TSearchFieldFrame::DateOf(const QLineEdit& box)
{
    const QString text = box.text().trimmed();
    if (text.isEmpty())
        return {};
    // Example: "5/3/24" fails the first two formats and parses with d/M/yy as 1924, which the next
    // line moves to 2024, while "5/3/75" stays 1975. Two-digit years 00–49 thus mean 2000–2049.
    for (const QString& format : {DateFormat, u"d/M/yyyy"_s, u"d/M/yy"_s}) {
        QDate date = QDate::fromString(text, format);
        if (format.endsWith(u"/yy"_s) && date.isValid() && date.year() < 1950)
            date = date.addYears(100);
        if (date.isValid())
            return date;
    }
    return {};
}

FindStatement::TCriteria TSearchFieldFrame::Criteria() const
{
    FindStatement::TCriteria criteria;
    // Only entry rows count; a field on the date row (index 5) gives no criterion.
    const qsizetype entries = std::min<qsizetype>(CriteriaFields.size(), EntryCount);
    for (int i = 0; i < entries; ++i)
        criteria.Fields.append({CriteriaFields.at(i), FieldValue(i)});
    criteria.DateFrom = DateOf(*edDateFrom);
    criteria.DateTo = DateOf(*edDateTo);
    criteria.PartialMatch = PartialMatch;
    return criteria;
}

FindStatement::TDefinition TSearchFieldFrame::Definition() const
{
    return {TableName, FDisplayFieldList, HiddenFields, SortFields};
}

// Empty text is ignored, and a text already in the list in any case is left alone. A new text goes
// in first without data, so FieldValue gives the text back.
void TSearchFieldFrame::FindField1Exit(int entry)
{
    QComboBox& box = *FindField[entry];
    const QString text = box.currentText();
    if (text.isEmpty())
        return;
    for (int i = 0; i < box.count(); ++i)
        if (box.itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return;
    box.insertItem(0, text);
    box.setCurrentIndex(0);
}

void TSearchFieldFrame::ClearEntries()
{
    for (QComboBox* box : FindField) {
        // Dropping the selection leaves an editable box's text, hence the second step; the list
        // items stay.
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
}

QStringList TSearchFieldFrame::MissingColumns()
{
    QStringList columns = FindStatement::ColumnsUsed(Definition(), CriteriaFields);
    TDBQuery probe(tbSearchResults.Connection());
    // The table name is wrapped as a subquery with 1=0, so the columns are known without reading
    // any row.
    probe.SetSql({u"select * from (%1) where 1=0"_s.arg(TableName)});
    try {
        probe.Open();
    } catch (const TDBError&) {
        // When the table cannot even be opened, every column used is reported missing.
        return columns;
    }
    QStringList missing;
    for (const QString& column : columns)
        if (!probe.HasField(column))
            missing.append(column);
    return missing;
}

void TSearchFieldFrame::ValidateDate(QLineEdit& box)
{
    // A reference to the stored text belonging to this box, so one path serves both boxes.
    QString& accepted = &box == edDateFrom ? FDateFromText : FDateToText;
    // Empty or valid text is accepted; a valid date is rewritten in DateFormat, e.g. "5/3/24"
    // becomes "05/03/2024". Anything else brings back the last accepted text, empty at first.
    if (box.text().trimmed().isEmpty() || DateOf(box).isValid()) {
        if (DateOf(box).isValid())
            box.setText(DateOf(box).toString(DateFormat));
        accepted = box.text();
        return;
    }
    FPrompts.Error(u"Not a valid date."_s);
    box.setText(accepted);
}

bool TSearchFieldFrame::eventFilter(QObject* watched, QEvent* event)
{
    auto* dateBox =
        (watched == edDateFrom || watched == edDateTo) ? static_cast<QLineEdit*>(watched) : nullptr;
    // Leaving a date box checks it, and leaving an entry runs FindField1Exit for its index.
    if (event->type() == QEvent::FocusOut) {
        if (dateBox) {
            ValidateDate(*dateBox);
        } else {
            for (int i = 0; i < EntryCount; ++i)
                if (watched == FindField[i]->lineEdit())
                    FindField1Exit(i);
        }
    } else if (event->type() == QEvent::KeyPress &&
               IsEnter(static_cast<QKeyEvent*>(event)->key())) {
        // Enter in a date box checks it first, so the search sees a tidied or restored date.
        if (dateBox) {
            ValidateDate(*dateBox);
            if (!dateBox->text().isEmpty() && !DateOf(*dateBox).isValid())
                return true;
        }
        emit FindRequested();
        // Swallowing Enter keeps the combo box and the dialog from handling it as well. An entry's
        // Enter searches without FindField1Exit.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
