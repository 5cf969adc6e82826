#pragma once

#include <QDialog>
#include <QStringList>

class IMainShell;
class QAction;
class QLabel;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QTabWidget;
class TDBQuery;
class TSearchFieldFrame;

// "Find": one tab per search definition on the server (SysFindDefinition, SysFindField),
// the user's entries turned into a statement, the rows found, and the row the user goes to.
// Created once and kept, so its entries, histories and results last until the program ends.
class TFindForm : public QDialog {
    Q_OBJECT
public:
    // The window's height before the first search; the results add ResultsHeight.
    static constexpr int OpeningHeight = 255;
    static constexpr int ResultsHeight = 150;

    explicit TFindForm(IMainShell& shell, QWidget* parent = nullptr);

    QTabWidget* const SearchPageControl;
    QPushButton* const FindBtn;
    QPushButton* const NewSearchBtn;
    QPushButton* const GotoBtn;
    QTableWidget* const tvResults;
    QStatusBar* const StatusBar1;
    QLabel* const StatusPanel0;
    // The notice that more rows were found than are shown.
    QLabel* const StatusPanel1;
    QAction* const actNewSearch;
    QAction* const AlwaysonTop1;
    QAction* const CaseSensitive1;
    QAction* const PartialMatch1;

    // Reads the definitions and builds a tab for each.
    void LoadSearchDefinitions();
    TSearchFieldFrame* Page(int index) const;
    TSearchFieldFrame* CurrentPage() const;
    int PageCount() const;

    // After going to a result: the hidden columns' values of the row, and whether it is
    // archived.
    QStringList SelectedKeys() const { return FSelectedKeys; }
    bool SelectedArchived() const { return FSelectedArchived; }

    void FindBtnClick();
    void NewSearch();
    void GotoBtnClick();
    void SearchPageControlChange();
    void AlwaysonTop1Click();
    // The last statement sent, for the record of what was searched.
    QStringList LastStatement() const { return FLastStatement; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // False when the search did not run (the user declined, or the server refused it).
    bool RunSearch(int tab);
    void RebuildResultColumns();
    void ShowResults(TSearchFieldFrame& page);
    void ShowCount(const TSearchFieldFrame& page);
    void GoToResult();
    void ShowResultArea();
    void ReportFailure(TSearchFieldFrame& page, const QString& message);
    bool RowArchived(TDBQuery& rows, int row) const;

    IMainShell& FShell;
    QStringList FSelectedKeys;
    bool FSelectedArchived = false;
    QStringList FLastStatement;
};
