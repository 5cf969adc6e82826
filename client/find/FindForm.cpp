/*
 * Shows one tab of search entries for each row of SysFindDefinition, runs the current tab's
 * entries as a statement and lists the rows found in a grid. On Goto it records the chosen row's
 * hidden-column values and archived flag, then accepts. LoadSearchDefinitions must run first:
 * every handler starts from CurrentPage and does nothing without a tab. Each tab keeps its own
 * query and ResultCount, while the grid, status panels and Goto button are shared and are redrawn
 * by ShowResults whenever the search or the tab changes. The grid's columns follow FindStatement's
 * order: display fields, then hidden fields, then Archived.
 */
#include "client/find/FindForm.h"

#include "client/data/DBQueryError.h"
#include "client/data/MainData.h"
#include "client/data/ShownFailure.h"
#include "client/find/FindStatement.h"
#include "client/find/SearchFieldFrame.h"
#include "client/framework/DatabaseSettings.h"
#include "client/framework/MainShellApi.h"
#include "client/framework/Settings.h"
#include "client/security/PermissionObjects.h"
#include "client/security/Permissions.h"
#include "client/security/Security.h"
#include "client/ui/prompts/BusyCursor.h"
#include "client/ui/prompts/Prompts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::Literals::StringLiterals;

namespace {

// Foreground of every cell in a row whose Archived column is non-zero.
const QColor ArchivedText(0xC0, 0xC0, 0xC0); // silver

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TFindForm::TFindForm(IMainShell& shell, QWidget* parent)
    : QDialog(parent)
    , SearchPageControl(new QTabWidget(this))
    , FindBtn(new QPushButton(u"F&ind Now"_s, this))
    , NewSearchBtn(new QPushButton(u"Ne&w Search"_s, this))
    , GotoBtn(new QPushButton(u"&Goto"_s, this))
    , tvResults(new QTableWidget(this))
    , StatusBar1(new QStatusBar(this))
    , StatusPanel0(new QLabel(StatusBar1))
    , StatusPanel1(new QLabel(StatusBar1))
    , actNewSearch(new QAction(u"&New Search"_s, this))
    , AlwaysonTop1(new QAction(u"&Always on Top"_s, this))
    , CaseSensitive1(new QAction(u"&Case Sensitive"_s, this))
    , PartialMatch1(new QAction(u"&Partial Match"_s, this))
    , FShell(shell)
{
    setObjectName(u"FindForm"_s);
    setWindowTitle(u"Find"_s);
    SearchPageControl->setObjectName(u"SearchPageControl"_s);
    FindBtn->setObjectName(u"FindBtn"_s);
    NewSearchBtn->setObjectName(u"NewSearchBtn"_s);
    GotoBtn->setObjectName(u"GotoBtn"_s);
    tvResults->setObjectName(u"tvResults"_s);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusPanel0->setObjectName(u"StatusPanel0"_s);
    StatusPanel1->setObjectName(u"StatusPanel1"_s);
    // With auto-default off, Enter in an entry presses no button; keyPressEvent and the grid's
    // filter decide what Enter does.
    for (QPushButton* button : {FindBtn, NewSearchBtn, GotoBtn})
        button->setAutoDefault(false);
    // ShowCount enables it only once the grid holds rows.
    GotoBtn->setEnabled(false);

    auto* menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu(u"&File"_s);
    actNewSearch->setShortcut(QKeySequence(u"Ctrl+N"_s));
    file->addAction(actNewSearch);
    AlwaysonTop1->setShortcut(QKeySequence(u"Ctrl+Y"_s));
    AlwaysonTop1->setCheckable(true);
    file->addAction(AlwaysonTop1);
    QAction* close = file->addAction(u"&Close"_s);
    QMenu* options = menuBar->addMenu(u"&Options"_s);
    // Kept as check marks only: each definition says how its entries match.
    for (QAction* action : {CaseSensitive1, PartialMatch1}) {
        action->setCheckable(true);
        options->addAction(action);
    }

    tvResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvResults->setSelectionMode(QAbstractItemView::SingleSelection);
    tvResults->setShowGrid(false);
    tvResults->horizontalHeader()->setSectionsMovable(false);
    // Widths fitted to the first rows only: measuring every shown row costs more than the
    // search.
    tvResults->horizontalHeader()->setResizeContentsPrecision(100);
    tvResults->verticalHeader()->setVisible(false);
    // Lets eventFilter turn Enter in the grid into Goto.
    tvResults->installEventFilter(this);
    // The grid and status bar stay hidden until the first search, when ShowResultArea shows them
    // and grows the window by ResultsHeight.
    tvResults->setVisible(false);
    // The notice panel gets twice the stretch of the count panel.
    StatusBar1->addWidget(StatusPanel0, 1);
    StatusBar1->addWidget(StatusPanel1, 2);
    StatusBar1->setVisible(false);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(FindBtn);
    buttons->addWidget(NewSearchBtn);
    buttons->addWidget(GotoBtn);
    buttons->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(SearchPageControl, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(top);
    layout->addWidget(tvResults, 1);
    layout->addWidget(StatusBar1);
    resize(560, OpeningHeight);

    connect(FindBtn, &QPushButton::clicked, this, &TFindForm::FindBtnClick);
    connect(NewSearchBtn, &QPushButton::clicked, this, &TFindForm::NewSearch);
    connect(actNewSearch, &QAction::triggered, this, &TFindForm::NewSearch);
    connect(GotoBtn, &QPushButton::clicked, this, &TFindForm::GotoBtnClick);
    connect(tvResults, &QTableWidget::cellDoubleClicked, this, &TFindForm::GotoBtnClick);
    connect(SearchPageControl, &QTabWidget::currentChanged, this,
            &TFindForm::SearchPageControlChange);
    connect(AlwaysonTop1, &QAction::triggered, this, &TFindForm::AlwaysonTop1Click);
    // Close rejects, so the caller finds no accepted result.
    connect(close, &QAction::triggered, this, &QDialog::reject);
}

void TFindForm::LoadSearchDefinitions()
{
    // Tabs follow FindIndex order. If the query fails inside Guarded, no tab is built.
    TDBQuery definitions(&FShell.Data().DBConnection);
    if (!Guarded(FShell.Prompts(), [&] {
            definitions.SetSql({u"select * from SysFindDefinition order by FindIndex"_s});
            definitions.Open();
        }))
        return;
    for (definitions.First(); !definitions.Eof(); definitions.Next()) {
        // One-based: the first definition gets SearchFields1 and position 1.
        const int position = PageCount() + 1;
        auto* page =
            new TSearchFieldFrame(&FShell.Data().DBConnection, FShell.Prompts(), SearchPageControl);
        page->setObjectName(u"SearchFields%1"_s.arg(position));
        page->Description = definitions.FieldByName(u"Description"_s).AsString();
        page->TableName = definitions.FieldByName(u"TableName"_s).AsString();
        page->SetDisplayFields(definitions.FieldByName(u"DisplayFields"_s).AsString().trimmed());
        page->HiddenFields = definitions.FieldByName(u"HiddenFields"_s).AsString().trimmed();
        page->SortFields = definitions.FieldByName(u"SortFields"_s).AsString().trimmed();
        page->PartialMatch = definitions.FieldByName(u"PartialMatchDefault"_s).AsBoolean();
        SearchPageControl->addTab(page, page->Description);
        page->SetUpSearchFields(position);
        // A page can ask for a search itself, and that runs the same path as the Find button.
        connect(page, &TSearchFieldFrame::FindRequested, this, &TFindForm::FindBtnClick);
    }
    if (PageCount() > 0)
        SearchPageControl->setCurrentIndex(0);
}

TSearchFieldFrame* TFindForm::Page(int index) const
{
    return qobject_cast<TSearchFieldFrame*>(SearchPageControl->widget(index));
}

TSearchFieldFrame* TFindForm::CurrentPage() const
{
    return Page(SearchPageControl->currentIndex());
}

int TFindForm::PageCount() const
{
    return SearchPageControl->count();
}

void TFindForm::FindBtnClick()
{
    if (!CurrentPage())
        return;
    RunSearch(SearchPageControl->currentIndex());
    // This runs even when RunSearch returns false, so the columns match whatever ShowResults last
    // drew.
    RebuildResultColumns();
    tvResults->setFocus();
}

bool TFindForm::RunSearch(int tab)
{
    // The wait cursor lasts until the function returns, on every path.
    TBusyCursor busy;
    TSearchFieldFrame& page = *Page(tab);
    FindStatement::TSearcher searcher;
    // Users without read on ViewAllCustomers see only their user groups' rows. The groups are
    // fetched by database user name, and if that lookup fails the search does not run.
    searcher.Restricted = !FShell.Security().Permissions().HasPermission(
        PermissionObject::ViewAllCustomers, TRight::Read);
    if (searcher.Restricted && !Guarded(FShell.Prompts(), [&] {
            FShell.Security().GetUserGroups(FShell.Settings().DatabaseSettings().UserName,
                                            searcher.Groups);
        }))
        return false;
    const FindStatement::TCriteria criteria = page.Criteria();
    // A restricted user with groups is never asked this, because the group list alone makes the
    // criteria text non-empty.
    if (FindStatement::BuildCriteria(page.TableName, criteria, searcher).isEmpty() &&
        !FShell.Prompts().ConfirmYesNo(
            u"No criteria have been specified. This search could take a long time. Are you "
            "sure you want to continue?"_s))
        return false;
    ShowResultArea();
    // Stored before opening, so it holds the statement even when the server refuses it. Only the
    // first tab also searches the archive.
    FLastStatement = FindStatement::Build(page.Definition(), criteria, searcher, tab == 0);
    TDBQuery& rows = page.tbSearchResults;
    try {
        rows.Close();
        rows.SetSql(FLastStatement);
        rows.Open();
    } catch (const TDBError& error) {
        ReportFailure(page, error.Message());
        return false;
    }
    // This is the full count, which can exceed the rows ShowResults puts in the grid.
    page.ResultCount = rows.RecordCount();
    ShowResults(page);
    return true;
}

void TFindForm::ReportFailure(TSearchFieldFrame& page, const QString& message)
{
    // With the query closed, ShowResults takes its inactive branch: an empty grid, no notice and a
    // count of 0.
    page.tbSearchResults.Close();
    page.ResultCount = 0;
    ShowResults(page);
    // A definition naming columns its table lacks is the office's to mend: say which.
    const QStringList missing = page.MissingColumns();
    if (missing.isEmpty())
        FShell.Prompts().Error(message);
    else
        FShell.Prompts().Error(
            u"The search definition \"%1\" names columns that the table %2 does not have: %3."_s
                .arg(page.Description, page.TableName, missing.join(u", "_s)));
}

void TFindForm::ShowResultArea()
{
    // Checked so that the window grows by ResultsHeight only once.
    if (tvResults->isVisible() || tvResults->isVisibleTo(this))
        return;
    tvResults->setVisible(true);
    StatusBar1->setVisible(true);
    resize(width(), height() + ResultsHeight);
}

bool TFindForm::RowArchived(TDBQuery& rows, int row) const
{
    const int column = rows.FieldIndex(u"Archived"_s);
    // A statement without an Archived column makes no row archived.
    return column >= 0 && rows.Row(row).at(column).AsInteger() != 0;
}

void TFindForm::ShowResults(TSearchFieldFrame& page)
{
    TDBQuery& rows = page.tbSearchResults;
    tvResults->clearContents();
    tvResults->setRowCount(0);
    // Cleared down to zero columns, so a tab with a different column set starts from nothing.
    tvResults->setColumnCount(0);
    if (rows.Active()) {
        const int limit = FShell.Settings().FindSettings().MaxResults;
        // Example: 1200 records and a MaxResults of 500 give 500 grid rows and the notice, while
        // the count still reads 1200.
        const int shown = std::min(rows.RecordCount(), limit);
        const int columns = rows.FieldCount();
        tvResults->setColumnCount(columns);
        QStringList captions;
        for (int column = 0; column < columns; ++column)
            captions.append(rows.Field(column).FieldName());
        tvResults->setHorizontalHeaderLabels(captions);
        tvResults->setRowCount(shown);
        for (int row = 0; row < shown; ++row) {
            rows.MoveTo(row);
            const bool archived = RowArchived(rows, row);
            for (int column = 0; column < columns; ++column) {
                auto* item = new QTableWidgetItem(rows.Field(column).AsString());
                if (archived)
                    item->setForeground(ArchivedText);
                tvResults->setItem(row, column, item);
            }
        }
        // The first row is selected so that Enter or Goto has a current row at once.
        if (shown > 0)
            tvResults->selectRow(0);
        StatusPanel1->setText(
            rows.RecordCount() > limit
                ? u"Only the first %1 are shown: add to the criteria to narrow the search."_s.arg(
                      limit)
                : QString());
    } else {
        StatusPanel1->clear();
    }
    ShowCount(page);
}

void TFindForm::ShowCount(const TSearchFieldFrame& page)
{
    StatusPanel0->setText(u"%1 result(s) found"_s.arg(page.ResultCount));
    // Both tests matter: ResultCount can be positive while the grid holds no rows, for example
    // with MaxResults at 0.
    GotoBtn->setEnabled(page.ResultCount > 0 && tvResults->rowCount() > 0);
}

void TFindForm::RebuildResultColumns()
{
    TSearchFieldFrame* page = CurrentPage();
    if (!page)
        return;
    // The display columns come first; the hidden ones and Archived follow them.
    const qsizetype shownColumns = page->DisplayFieldList().size();
    // Example: with three display fields, columns 0 to 2 show and every later one is hidden;
    // GoToResult and RowArchived read those later columns from the query, not from the grid.
    for (int column = 0; column < tvResults->columnCount(); ++column)
        tvResults->setColumnHidden(column, column >= shownColumns);
    tvResults->resizeColumnsToContents();
}

void TFindForm::NewSearch()
{
    TSearchFieldFrame* page = CurrentPage();
    // Asks first, because clearing loses the tab's entries and results.
    if (!page || !FShell.Prompts().ConfirmOkCancel(u"Do you want to clear your current search?"_s))
        return;
    page->ClearEntries();
    page->tbSearchResults.Close();
    page->ResultCount = 0;
    ShowResults(*page);
    RebuildResultColumns();
    // Blanked after ShowResults wrote a count of 0, so a cleared search shows no count at all.
    StatusPanel0->clear();
    GotoBtn->setEnabled(false);
}

void TFindForm::GotoBtnClick()
{
    GoToResult();
}

void TFindForm::GoToResult()
{
    TSearchFieldFrame* page = CurrentPage();
    const int row = tvResults->currentRow();
    // If any of these fail, the dialog stays open and the earlier keys are kept.
    if (!page || row < 0 || !page->tbSearchResults.Active() || !page->tbSearchResults.MoveTo(row))
        return;
    TDBQuery& rows = page->tbSearchResults;
    FSelectedKeys.clear();
    // One entry for each hidden field, in list order. A name the result lacks gives an empty
    // string, so positions still match the list.
    for (const QString& name : page->HiddenFieldList) {
        const int column = rows.FieldIndex(name.trimmed());
        FSelectedKeys.append(column < 0 ? QString() : rows.Field(column).AsString());
    }
    FSelectedArchived = RowArchived(rows, row);
    // Accepting ends the modal run; the caller then reads SelectedKeys and SelectedArchived.
    accept();
}

void TFindForm::SearchPageControlChange()
{
    // Each tab keeps its own query, so switching tabs redraws the grid from the new tab's rows and
    // count.
    if (TSearchFieldFrame* page = CurrentPage()) {
        ShowResults(*page);
        RebuildResultColumns();
    }
}

void TFindForm::AlwaysonTop1Click()
{
    // On the shown window's own handle: changing the widget's flags would hide it, and a
    // hidden dialog ends its modal run.
    if (QWindow* window = windowHandle(); window && isVisible())
        window->setFlag(Qt::WindowStaysOnTopHint, AlwaysonTop1->isChecked());
    else
        setWindowFlag(Qt::WindowStaysOnTopHint, AlwaysonTop1->isChecked());
}

void TFindForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Cleared on every show, so a run closed without Goto leaves no keys from an earlier one.
    FSelectedKeys.clear();
    FSelectedArchived = false;
    if (TSearchFieldFrame* page = CurrentPage())
        page->FindField[0]->setFocus();
}

void TFindForm::keyPressEvent(QKeyEvent* event)
{
    // Esc closes without a result (QDialog's own); Enter belongs to the entries and the grid.
    if (IsEnter(event->key())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFindForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tvResults && event->type() == QEvent::KeyPress &&
        IsEnter(static_cast<QKeyEvent*>(event)->key())) {
        // Returning true keeps the key from the grid and the dialog, so only Goto acts on it.
        GotoBtnClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
