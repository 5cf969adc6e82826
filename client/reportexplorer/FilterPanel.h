#pragma once

#include "protocol/ReportQuery.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The filter panel's condition editor: rows of field, operator and value joined by "and" or
// "or" ("and" binds first, as in SQL). Its text lines are what rbItem.Filters keeps.
class TFilterPanel : public QWidget {
    Q_OBJECT
public:
    explicit TFilterPanel(QWidget* parent = nullptr);

    // The fields the conditions may name.
    void SetStructure(const QList<TReportFilterField>& fields);
    const QList<TReportFilterField>& Structure() const { return FFields; }

    // Whether the field box offers only its list (or takes a typed name too), and whether
    // the captions show the field names beside them (the "Filter" settings).
    void SetPopupField(bool on);
    void SetShowGroupName(bool on);

    QList<TReportCondition> Conditions() const;
    void SetConditions(const QList<TReportCondition>& conditions);
    QString Text() const { return ReportQuery::ConditionsText(Conditions()); }
    int ConditionCount() const;
    // Removes every condition, without asking.
    void Clear();

    // Adds a row; for tests and the "Add Condition" button.
    void AddCondition(const TReportCondition& condition = {});
    // The editors of a row, from 0.
    QComboBox* JoinBox(int row) const;
    QComboBox* FieldBox(int row) const;
    QComboBox* OperatorBox(int row) const;
    QLineEdit* ValueEdit(int row) const;

signals:
    // Emitted when a condition is added, removed or edited.
    void Changed();

private:
    struct TRow {
        QWidget* Line = nullptr;
        QComboBox* Join = nullptr;
        QComboBox* Field = nullptr;
        QComboBox* Operator = nullptr;
        QLineEdit* Value = nullptr;
    };
    void RemoveRow(QWidget* line);
    void FillFields(QComboBox& box, const QString& current) const;
    void UpdateRow(const TRow& row) const;

    QList<TReportFilterField> FFields;
    QList<TRow> FRows;
    QVBoxLayout* FRowsLayout = nullptr;
    QPushButton* FAddBtn = nullptr;
    bool FPopupField = true;
    bool FShowGroupName = false;
};
