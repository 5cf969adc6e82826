#pragma once

#include "client/data/DBQuery.h"
#include "client/find/FindStatement.h"

#include <QDate>
#include <QStringList>
#include <QWidget>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class TPrompts;

// The display columns of a search: DelimitedText splits at every comma and keeps each piece
// as it is, except a blank last piece.
class TDisplayStringList : public QStringList {
public:
    void SetDelimitedText(const QString& text);
};

// The object behind an item of an entry's lookup list.
struct TMyFindField {
    QString Key;
    QString Display;
};

// One tab of the find dialog: up to five entries and a date range, the definition's table
// and columns, and the rows of its last search.
class TSearchFieldFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int EntryCount = 5;
    static constexpr int RowCount = 6;

    TSearchFieldFrame(TDBConnection* connection, TPrompts& prompts, QWidget* parent = nullptr);

    std::array<QWidget*, RowCount> FindPanel{};
    std::array<QLabel*, RowCount> FindLabel{};
    std::array<QComboBox*, EntryCount> FindField{};
    QLineEdit* edDateFrom = nullptr;
    QLineEdit* edDateTo = nullptr;

    // The tab's caption, for messages about the definition.
    QString Description;
    QString TableName;
    QString HiddenFields;
    QString SortFields;
    bool PartialMatch = false;
    QStringList CriteriaFields;
    QStringList HiddenFieldList;
    int ResultCount = 0;

    QString DisplayFields() const { return FDisplayFields; }
    void SetDisplayFields(const QString& text);
    const TDisplayStringList& DisplayFieldList() const { return FDisplayFieldList; }

    TDBQuery tbSearchResults;
    TDBQuery tbFindFields;

    // Reads the SysFindField rows of the tab at `position` (1, 2, ...) and shows their rows;
    // a lookup list that cannot be read is reported and left empty.
    void SetUpSearchFields(int position);
    // What the entries and dates hold now.
    FindStatement::TCriteria Criteria() const;
    FindStatement::TDefinition Definition() const;
    // The value an entry searches for: the key of the list item showing its text, else its
    // text.
    QString FieldValue(int entry) const;
    // A date box's date; null when empty or not a date.
    static QDate DateOf(const QLineEdit& box);
    // Puts the entry's text at the top of its list unless the list has it (any case).
    void FindField1Exit(int entry);
    // Empties the five entries; the dates stay.
    void ClearEntries();
    // The columns the definition names that the table lacks; every column when the table
    // cannot be read.
    QStringList MissingColumns();

signals:
    // Enter in an entry or a date box.
    void FindRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillLookup(QComboBox& box, const QString& table, const QString& key,
                    const QString& display);
    void ValidateDate(QLineEdit& box);

    TPrompts& FPrompts;
    QString FDisplayFields;
    TDisplayStringList FDisplayFieldList;
    // The last accepted text of each date box, given back when a typed text is no date.
    QString FDateFromText;
    QString FDateToText;
};
