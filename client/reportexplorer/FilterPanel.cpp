/*
 * Edits filter conditions as rows of widgets: a join box, a field box, an operator box, a value
 * edit and a remove button. The rows are kept in FRows in display order. Conditions reads them
 * back as TReportCondition values and SetConditions rebuilds them, and every add, removal or edit
 * emits Changed. The field boxes are filled from the structure and the two settings, and are
 * refilled when either changes, keeping each row's chosen field.
 */
#include "client/reportexplorer/FilterPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TFilterPanel::TFilterPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"FilterPanel"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FRowsLayout = new QVBoxLayout;
    layout->addLayout(FRowsLayout);
    FAddBtn = new QPushButton(u"Add Condition"_s, this);
    FAddBtn->setObjectName(u"AddConditionBtn"_s);
    layout->addWidget(FAddBtn, 0, Qt::AlignLeft);
    layout->addStretch();
    // No argument is passed, so the new row starts from an empty condition.
    connect(FAddBtn, &QPushButton::clicked, this, [this] { AddCondition(); });
}

void TFilterPanel::SetStructure(const QList<TReportFilterField>& fields)
{
    FFields = fields;
    // Each box is refilled with its current field name, the item data, so its choice survives the
    // new list.
    for (const TRow& row : FRows)
        FillFields(*row.Field, row.Field->currentData().toString());
}

void TFilterPanel::SetPopupField(bool on)
{
    FPopupField = on;
    for (const TRow& row : FRows)
        UpdateRow(row);
}

void TFilterPanel::SetShowGroupName(bool on)
{
    FShowGroupName = on;
    for (const TRow& row : FRows)
        FillFields(*row.Field, row.Field->currentData().toString());
}

void TFilterPanel::FillFields(QComboBox& box, const QString& current) const
{
    // Blocks the box's signals so that clearing and refilling it emit no Changed.
    const QSignalBlocker blocker(box);
    box.clear();
    // With group names on, caption "Customer" for name "CustNo" shows as "Customer (CustNo)". The
    // item data is always the name.
    for (const TReportFilterField& field : FFields)
        box.addItem(FShowGroupName ? u"%1 (%2)"_s.arg(field.Caption, field.Name) : field.Caption,
                    field.Name);
    // A condition on a field the structure no longer offers stays as it is.
    int index = box.findData(current, Qt::UserRole, Qt::MatchFixedString);
    // MatchFixedString compares the name without regard to case. An unknown name is appended with
    // itself as its data, and an empty one falls through to the first field.
    if (index < 0 && !current.isEmpty()) {
        box.addItem(current, current);
        index = box.count() - 1;
    }
    // An index of -1 is raised to 0, which selects the first field.
    box.setCurrentIndex(std::max(index, 0));
}

void TFilterPanel::UpdateRow(const TRow& row) const
{
    // A field name can be typed only when the popup setting is off.
    row.Field->setEditable(!FPopupField);
    row.Operator->setEditable(false);
    // Operators that take no value disable the value edit, and Conditions then stores an empty
    // value.
    row.Value->setEnabled(ReportQuery::NeedsValue(row.Operator->currentText()));
    // Hides the first row's join box because Conditions always gives that row "and". The row must
    // already be in FRows for this test to recognise it as first.
    row.Join->setVisible(FRows.isEmpty() || FRows.first().Line != row.Line);
}

void TFilterPanel::AddCondition(const TReportCondition& condition)
{
    TRow row;
    row.Line = new QWidget(this);
    auto* layout = new QHBoxLayout(row.Line);
    layout->setContentsMargins(0, 0, 0, 0);
    row.Join = new QComboBox(row.Line);
    row.Join->addItems({u"and"_s, u"or"_s});
    // A join that is not in the list leaves the first entry, "and".
    row.Join->setCurrentText(condition.Join);
    row.Field = new QComboBox(row.Line);
    FillFields(*row.Field, condition.Field);
    row.Operator = new QComboBox(row.Line);
    row.Operator->addItems(ReportQuery::Operators());
    // A new condition starts with "=".
    row.Operator->setCurrentText(condition.Operator.isEmpty() ? u"="_s : condition.Operator);
    row.Value = new QLineEdit(condition.Value, row.Line);
    auto* remove = new QToolButton(row.Line);
    remove->setText(u"\u2715"_s);
    remove->setToolTip(u"Remove Condition"_s);
    layout->addWidget(row.Join);
    layout->addWidget(row.Field, 2);
    layout->addWidget(row.Operator, 1);
    layout->addWidget(row.Value, 2);
    layout->addWidget(remove);
    FRowsLayout->addWidget(row.Line);
    // Appended before UpdateRow so that UpdateRow's first-row test can see it.
    FRows.append(row);
    UpdateRow(row);

    QWidget* line = row.Line;
    // Captures the line widget rather than an index, because indexes shift as other rows are
    // removed.
    connect(remove, &QToolButton::clicked, this, [this, line] { RemoveRow(line); });
    connect(row.Join, &QComboBox::currentTextChanged, this, &TFilterPanel::Changed);
    connect(row.Field, &QComboBox::currentTextChanged, this, &TFilterPanel::Changed);
    // Captures a copy of the row. Its widget pointers stay usable for as long as the line exists.
    connect(row.Operator, &QComboBox::currentTextChanged, this, [this, row] {
        UpdateRow(row);
        emit Changed();
    });
    connect(row.Value, &QLineEdit::textChanged, this, &TFilterPanel::Changed);
    emit Changed();
}

void TFilterPanel::RemoveRow(QWidget* line)
{
    for (qsizetype i = 0; i < FRows.size(); ++i)
        if (FRows.at(i).Line == line) {
            FRows.removeAt(i);
            break;
        }
    // Deleted later because this runs from the row's own remove button signal. It is hidden at
    // once so that it disappears before then.
    line->deleteLater();
    line->hide();
    if (!FRows.isEmpty())
        UpdateRow(FRows.first());
    emit Changed();
}

QList<TReportCondition> TFilterPanel::Conditions() const
{
    QList<TReportCondition> conditions;
    for (const TRow& row : FRows) {
        TReportCondition c;
        // The first row's join is "and" whatever its box shows.
        c.Join = conditions.isEmpty() ? u"and"_s : row.Join->currentText();
        c.Field = row.Field->currentData().toString();
        // Falls back to the typed text when the chosen item carries no name, as happens with text
        // typed into an editable box.
        if (c.Field.isEmpty())
            c.Field = row.Field->currentText().trimmed();
        c.Operator = row.Operator->currentText();
        c.Value = ReportQuery::NeedsValue(c.Operator) ? row.Value->text() : QString();
        conditions.append(c);
    }
    return conditions;
}

void TFilterPanel::SetConditions(const QList<TReportCondition>& conditions)
{
    // Clear and each added row emit Changed, so one call emits it once more than the number of
    // conditions.
    Clear();
    for (const TReportCondition& condition : conditions)
        AddCondition(condition);
}

int TFilterPanel::ConditionCount() const
{
    return static_cast<int>(FRows.size());
}

void TFilterPanel::Clear()
{
    for (const TRow& row : FRows) {
        row.Line->hide();
        row.Line->deleteLater();
    }
    FRows.clear();
    emit Changed();
}

QComboBox* TFilterPanel::JoinBox(int row) const
{
    // The row counts from 0 and must be below ConditionCount.
    return FRows.at(row).Join;
}

QComboBox* TFilterPanel::FieldBox(int row) const
{
    return FRows.at(row).Field;
}

QComboBox* TFilterPanel::OperatorBox(int row) const
{
    return FRows.at(row).Operator;
}

QLineEdit* TFilterPanel::ValueEdit(int row) const
{
    return FRows.at(row).Value;
}
