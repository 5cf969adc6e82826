#pragma once

#include "client/search/SearchResult.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QListWidget;
class QStatusBar;
class TDBQuery;

// "Results Found": the rows of an open quick search, one line each, for the user to pick
// one. Created on the open dataset (standing on its first row) and shown modally; accepted,
// it gives the picked line's two keys.
class TSearchResultForm : public QDialog {
    Q_OBJECT
public:
    // Reads every row of the open dataset now; the dataset is left on the last row read.
    explicit TSearchResultForm(TDBQuery& tbQuickSearch, QWidget* parent = nullptr);
    ~TSearchResultForm() override;

    QListWidget* const ResultDisplayList;
    QStatusBar* const StatusBar1;

    // The results behind the lines, in line order.
    const QList<TSearchResult>& Results() const { return FResults; }
    // After acceptance: Key1 and Key2 of the picked line (a customer's second key is empty).
    QStringList SelectedKeys() const { return FSelectedKeys; }
    bool SelectedIsCustomer() const { return FSelectedIsCustomer; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate(TDBQuery& tbQuickSearch);
    void AddLine(TDBQuery& tbQuickSearch);
    void AcceptSelected();

    QList<TSearchResult> FResults;
    QStringList FSelectedKeys;
    bool FSelectedIsCustomer = false;
};
