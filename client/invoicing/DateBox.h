#pragma once

#include <QDateEdit>

// A date box that may be left empty: the empty state is the earliest date, shown blank.
class TDateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit TDateBox(QWidget* parent = nullptr);

    // The date shown; a null date when the box is empty.
    QDate Date() const;
    // A null date empties the box.
    void SetDate(const QDate& date);
    void Clear() { SetDate({}); }
};
