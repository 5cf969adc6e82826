/*
 * A main window that browses stored reports: a folder tree, a list of the reports in the chosen
 * folder, and a filter panel whose field structure follows the selected report. Every change goes
 * through TReportStore and is followed by RefreshTree, which reloads all folders and items and
 * rebuilds both views from FFolders and FItems, so the widgets never hold state that the cached
 * lists lack. FCurrentFolder is the single record of the chosen folder, with AllFoldersId and
 * RecycleBinId as the two special nodes. Report runs, designing, filter saving and coded server
 * requests are wrapped in Guarded so that failures reach the user through TPrompts.
 */
#include "client/reportexplorer/rbReportExplorerForm.h"

#include "client/data/DBQuery.h"
#include "client/data/DBQueryError.h"
#include "client/data/MainData.h"
#include "client/data/ShownFailure.h"
#include "client/data/user/BusyScope.h"
#include "client/framework/FilterSettings.h"
#include "client/report/ReportOutput.h"
#include "client/reportexplorer/DataDictionaryView.h"
#include "client/reportexplorer/FilterPanel.h"
#include "client/reportexplorer/ReportDesignerForm.h"
#include "client/reportexplorer/ReportRunner.h"
#include "client/reportexplorer/StructureEditorForm.h"
#include "client/security/Security.h"
#include "client/ui/prompts/Prompts.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
// Every tree and list item keeps its folder or report id under this role in column 0; every lookup
// reads it back from there.
constexpr int IdRole = Qt::UserRole;

// A layout to start a new report from: the customer list, one line a customer.
const char NewReportLayout[] = R"({
  "name": "%1",
  "paper": "Letter",
  "margins": [6.35, 6.35, 6.35, 6.35],
  "sql": "select CustomerID, CustomerName from Customer",
  "orderBy": "CustomerName",
  "filterFields": [{"field": "CustomerName", "type": "text", "caption": "Name"}],
  "bands": [
    {"kind": "title", "height": 10, "elements": [
      {"kind": "label", "rect": [0, 0, 150, 8], "text": "%1", "font": {"size": 14, "bold": true}}
    ]},
    {"kind": "detail", "height": 5, "elements": [
      {"kind": "field", "rect": [0, 0, 30, 5], "fields": ["CustomerID"]},
      {"kind": "field", "rect": [32, 0, 100, 5], "fields": ["CustomerName"]}
    ]}
  ]
}
)";

// The folder tree takes reports dragged from the list and folders dragged inside it.
class TFolderTree : public QTreeWidget {
public:
    using TDrop = std::function<void(QObject* source, QTreeWidgetItem* target)>;

    // Drags within the tree start here, and drops from the report list are accepted, but neither
    // changes the tree itself; OnDrop does the real work.
    explicit TFolderTree(QWidget* parent)
        : QTreeWidget(parent)
    {
        setAcceptDrops(true);
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::MoveAction);
    }

    // Receives the drag's source widget so that the form can tell a report drag from a folder
    // drag.
    TDrop OnDrop;

protected:
    // Only targets whose id is above RecycleBinId take a drop; empty space and nodes with lower
    // ids refuse it, so the cursor shows no drop there.
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        if (target && target->data(0, IdRole).toInt() > TrbReportExplorerForm::RecycleBinId)
            event->acceptProposedAction();
        else
            event->ignore();
    }

    // The drop is reported back as IgnoreAction so that neither view moves or removes items by
    // itself; the store is changed and the tree refilled through OnDrop instead.
    void dropEvent(QDropEvent* event) override
    {
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        if (target && OnDrop)
            OnDrop(event->source(), target);
    }
};

// An invalid time, such as a report with no modification time, shows as an empty cell rather than
// Qt's invalid-date text; valid ones read as day/month/four-digit year and 24-hour time.
QString ListedTime(const QDateTime& when)
{
    return when.isValid() ? when.toString(u"dd/MM/yyyy hh:mm"_s) : QString();
}
} // namespace

// Actions are built before the window and menus because both put those actions in place, and
// SetDetails needs the list and the view actions to exist.
TrbReportExplorerForm::TrbReportExplorerForm(TMainData& data, TPrompts& prompts,
                                             IReportOutput& output,
                                             const TFilterSettings& filterSettings, QWidget* parent)
    : QMainWindow(parent)
    , FData(data)
    , FPrompts(prompts)
    , FOutput(output)
    , FStore(data.DBConnection)
{
    setObjectName(u"rbReportExplorerForm"_s);
    setWindowTitle(u"Report Explorer"_s);
    resize(1100, 680);
    BuildActions();
    BuildWindow();
    BuildMenus();
    SetDetails(true);

    FilterPanel->SetPopupField(filterSettings.PopupField);
    FilterPanel->SetShowGroupName(filterSettings.ShowGroupName);
    // The tree load, the 5006 request and the master structure load share one guard, so a failure
    // in an earlier step skips the later ones.
    Guarded([this] {
        RefreshTree();
        SendCoded(5006, {});
        LoadMasterStructure();
    });
    // Runs outside the guard so that the filter panel gets whatever structure exists, empty or
    // loaded, even when the server steps failed.
    ApplyStructure();
    UpdateActions();
}

TrbReportExplorerForm::~TrbReportExplorerForm() = default;

void TrbReportExplorerForm::SetHooks(THooks hooks)
{
    // The Options and About actions are enabled by whether these hooks are set, so they are
    // re-evaluated at once.
    FHooks = std::move(hooks);
    UpdateActions();
}

void TrbReportExplorerForm::SetSecurity(TSecurity* security)
{
    // May be null; the four security actions are disabled then and their handlers check for null
    // as well.
    FSecurity = security;
    UpdateActions();
}

void TrbReportExplorerForm::BuildActions()
{
    // A null slot leaves the action unconnected, for actions that are wired separately below or
    // that have no handler.
    const auto make = [this](QAction*& action, const QString& text, const QString& name,
                             void (TrbReportExplorerForm::*slot)()) {
        action = new QAction(text, this);
        action->setObjectName(name);
        if (slot)
            connect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    };
    make(actOpen, u"&Open"_s, u"actOpen"_s, &TrbReportExplorerForm::OpenReport);
    make(actNewFolder, u"&Folder"_s, u"actNewFolder"_s, &TrbReportExplorerForm::NewFolder);
    make(actNewReport, u"&Report"_s, u"actNewReport"_s, &TrbReportExplorerForm::NewReport);
    make(actDesign, u"Design"_s, u"actDesign"_s, &TrbReportExplorerForm::DesignReport);
    make(actPrint, u"&Print"_s, u"actPrint"_s, &TrbReportExplorerForm::PrintReport);
    // Print preview runs the same path as Open, which previews the report.
    make(actPrintPreview, u"Print Pre&view"_s, u"actPrintPreview"_s,
         &TrbReportExplorerForm::OpenReport);
    make(actMergeToWord, u"&Merge To Word"_s, u"actMergeToWord"_s,
         &TrbReportExplorerForm::MergeToWord);
    make(actDelete, u"&Delete"_s, u"actDelete"_s, &TrbReportExplorerForm::DeleteSelected);
    make(actRename, u"&Rename"_s, u"actRename"_s, &TrbReportExplorerForm::RenameSelected);
    // Close has no member slot, so it is connected straight to QWidget::close.
    make(actClose, u"&Close"_s, u"actClose"_s, nullptr);
    connect(actClose, &QAction::triggered, this, &QWidget::close);
    make(actToolbar, u"&Toolbar"_s, u"actToolbar"_s, nullptr);
    make(actStatusBar, u"Status &Bar"_s, u"actStatusBar"_s, nullptr);
    make(actList, u"&List"_s, u"actList"_s, nullptr);
    make(actDetails, u"&Details"_s, u"actDetails"_s, nullptr);
    connect(actList, &QAction::triggered, this, [this] { SetDetails(false); });
    connect(actDetails, &QAction::triggered, this, [this] { SetDetails(true); });
    // These four reflect a state: toolbar and status bar visibility, and which of the two list
    // modes is in use.
    for (QAction* check : {actToolbar, actStatusBar, actList, actDetails})
        check->setCheckable(true);
    make(actDataDictionary, u"&Data Dictionary"_s, u"actDataDictionary"_s,
         &TrbReportExplorerForm::ShowDataDictionary);
    make(actFilterStructure, u"&Filter Structure"_s, u"actFilterStructure"_s,
         &TrbReportExplorerForm::EditFilterStructure);
    make(actFilters, u"Filters"_s, u"actFilters"_s, &TrbReportExplorerForm::EditFilters);
    make(actPermissions, u"User and Group &Permissions"_s, u"actPermissions"_s, nullptr);
    make(actAccounts, u"User and Group &Accounts"_s, u"actAccounts"_s, nullptr);
    make(actChangePassword, u"Change Pa&ssword"_s, u"actChangePassword"_s, nullptr);
    make(actWhosOn, u"&Who's Logged On"_s, u"actWhosOn"_s, nullptr);
    connect(actPermissions, &QAction::triggered, this, [this] {
        if (FSecurity)
            FSecurity->PermissionsDialog(this);
    });
    connect(actAccounts, &QAction::triggered, this, [this] {
        if (FSecurity)
            FSecurity->AccountsDialog(this);
    });
    connect(actChangePassword, &QAction::triggered, this, [this] {
        if (FSecurity)
            FSecurity->ChangePasswordDialog(this);
    });
    connect(actWhosOn, &QAction::triggered, this, [this] {
        if (FSecurity)
            FSecurity->WhoIsOnDialog(this);
    });
    make(actOptions, u"&Options"_s, u"actOptions"_s, nullptr);
    connect(actOptions, &QAction::triggered, this, [this] {
        if (FHooks.Options)
            FHooks.Options(this);
    });
    // Help Topics and Edit Notes get no handler here; UpdateActions keeps them disabled.
    make(actHelpTopics, u"&Help Topics"_s, u"actHelpTopics"_s, nullptr);
    make(actAbout, u"&About"_s, u"actAbout"_s, nullptr);
    connect(actAbout, &QAction::triggered, this, [this] {
        if (FHooks.About)
            FHooks.About(this);
    });
    make(actEditNotes, u"&Edit Notes"_s, u"actEditNotes"_s, nullptr);
    make(actEmptyRecycleBin, u"Empty Recycle &Bin"_s, u"actEmptyRecycleBin"_s,
         &TrbReportExplorerForm::EmptyRecycleBin);
}

void TrbReportExplorerForm::BuildWindow()
{
    // The filter panel takes the left side of the splitter, with its three buttons above it.
    auto* filters = new QGroupBox(u" Filters"_s, this);
    filters->setObjectName(u"pnlFilters"_s);
    ClearFiltersBtn = new QPushButton(u"Clear Filters"_s, filters);
    ClearFiltersBtn->setObjectName(u"ClearFiltersBtn"_s);
    SaveFiltersBtn = new QPushButton(u"Save Filters"_s, filters);
    SaveFiltersBtn->setObjectName(u"SaveFiltersBtn"_s);
    LoadFiltersBtn = new QPushButton(u"Load Filters"_s, filters);
    LoadFiltersBtn->setObjectName(u"LoadFiltersBtn"_s);
    FilterPanel = new TFilterPanel(filters);
    cbShowFilters = new QCheckBox(u"Show Filters On Report"_s, filters);
    // Kept checked but hidden, so its state is fixed and cannot be changed by the user.
    cbShowFilters->setChecked(true);
    cbShowFilters->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ClearFiltersBtn);
    buttons->addWidget(SaveFiltersBtn);
    buttons->addWidget(LoadFiltersBtn);
    auto* filterLayout = new QVBoxLayout(filters);
    filterLayout->addLayout(buttons);
    filterLayout->addWidget(FilterPanel, 1);
    filterLayout->addWidget(cbShowFilters);
    connect(ClearFiltersBtn, &QPushButton::clicked, this, &TrbReportExplorerForm::ClearFilters);
    connect(SaveFiltersBtn, &QPushButton::clicked, this, &TrbReportExplorerForm::SaveFilters);
    connect(LoadFiltersBtn, &QPushButton::clicked, this, &TrbReportExplorerForm::LoadFilters);

    auto* tree = new TFolderTree(this);
    trvFolders = tree;
    trvFolders->setObjectName(u"trvFolders"_s);
    trvFolders->setHeaderHidden(true);
    trvFolders->setContextMenuPolicy(Qt::CustomContextMenu);
    // Every selected report is moved one by one when the drag came from the report list, while a
    // drag inside the tree moves the tree's current folder, which is the folder being dragged.
    tree->OnDrop = [this](QObject* source, QTreeWidgetItem* target) {
        const int folderId = target->data(0, IdRole).toInt();
        if (source == lvReports) {
            const QList<int> ids = SelectedItemIds();
            for (const int id : ids)
                MoveReport(id, folderId);
        } else if (source == trvFolders && trvFolders->currentItem()) {
            MoveFolder(trvFolders->currentItem()->data(0, IdRole).toInt(), folderId);
        }
    };

    // The report list only starts drags; the folder tree is the only drop target.
    lvReports = new QTreeWidget(this);
    lvReports->setObjectName(u"lvReports"_s);
    lvReports->setHeaderLabels({u"Name"_s, u"Size"_s, u"Modified"_s});
    lvReports->setRootIsDecorated(false);
    lvReports->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvReports->setDragEnabled(true);
    lvReports->setDragDropMode(QAbstractItemView::DragOnly);
    lvReports->setContextMenuPolicy(Qt::CustomContextMenu);
    // With sorting on, each inserted item takes its place by name, so the list order does not
    // follow FItems.
    lvReports->setSortingEnabled(true);
    lvReports->sortByColumn(0, Qt::AscendingOrder);
    lblContents = new QLabel(this);
    lblContents->setObjectName(u"lblContents"_s);
    mmNotes = new QPlainTextEdit(this);
    mmNotes->setObjectName(u"mmNotes"_s);
    mmNotes->setReadOnly(true);
    mmNotes->setPlaceholderText(u"Notes"_s);
    mmNotes->setMaximumHeight(80);

    auto* listSide = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listSide);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(lblContents);
    listLayout->addWidget(lvReports, 1);
    listLayout->addWidget(new QLabel(u"Notes"_s, listSide));
    listLayout->addWidget(mmNotes);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(filters);
    splitter->addWidget(trvFolders);
    splitter->addWidget(listSide);
    splitter->setSizes({380, 220, 500});
    setCentralWidget(splitter);

    // Changes fired while FillTree rebuilds the tree are ignored, because FillTree sets
    // FCurrentFolder and calls FillList itself.
    connect(trvFolders, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item || FFilling)
            return;
        FCurrentFolder = item->data(0, IdRole).toInt();
        FillList();
    });
    connect(lvReports, &QTreeWidget::itemSelectionChanged, this,
            &TrbReportExplorerForm::OnReportSelection);
    connect(lvReports, &QTreeWidget::itemDoubleClicked, this, &TrbReportExplorerForm::OpenReport);
    connect(trvFolders, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowContextMenu(trvFolders, at); });
    connect(lvReports, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowContextMenu(lvReports, at); });
}

void TrbReportExplorerForm::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(u"&File"_s);
    file->addAction(actOpen);
    QMenu* newMenu = file->addMenu(u"&New"_s);
    newMenu->addAction(actNewFolder);
    newMenu->addAction(actNewReport);
    file->addAction(actDesign);
    file->addSeparator();
    file->addAction(actPrint);
    file->addAction(actPrintPreview);
    file->addAction(actMergeToWord);
    file->addSeparator();
    file->addAction(actDelete);
    file->addAction(actRename);
    file->addSeparator();
    file->addAction(actClose);

    QMenu* view = menuBar()->addMenu(u"&View"_s);
    view->addAction(actToolbar);
    view->addAction(actStatusBar);
    view->addSeparator();
    view->addAction(actList);
    view->addAction(actDetails);

    QMenu* tools = menuBar()->addMenu(u"&Tools"_s);
    tools->addAction(actDataDictionary);
    tools->addAction(actFilterStructure);
    tools->addAction(actFilters);
    QMenu* security = tools->addMenu(u"Sec&urity"_s);
    security->addActions({actPermissions, actAccounts, actChangePassword, actWhosOn});
    tools->addAction(actOptions);

    QMenu* help = menuBar()->addMenu(u"&Help"_s);
    help->addAction(actHelpTopics);
    help->addAction(actAbout);

    QToolBar* toolbar = addToolBar(u"Toolbar"_s);
    toolbar->setObjectName(u"tbToolbar"_s);
    toolbar->addActions({actOpen, actDesign, actPrint, actNewFolder, actNewReport, actDelete});
    actToolbar->setChecked(true);
    actStatusBar->setChecked(true);
    connect(actToolbar, &QAction::toggled, toolbar, &QWidget::setVisible);
    connect(actStatusBar, &QAction::toggled, statusBar(), &QWidget::setVisible);

    // The popup menu adds its own Merge To Word entry with a different accelerator, rather than
    // sharing actMergeToWord.
    actMergeToWord->setText(u"&Merge To Word"_s);
    ReportMenu = new QMenu(this);
    ReportMenu->addActions({actOpen, actDesign, actPrint, actPrintPreview});
    ReportMenu->addAction(u"Merge To &Word"_s, this, &TrbReportExplorerForm::MergeToWord)
        ->setObjectName(u"actMergeToWordPopup"_s);
    ReportMenu->addAction(actEditNotes);
    ReportMenu->addSeparator();
    ReportMenu->addActions({actDelete, actRename});
    FolderMenu = new QMenu(this);
    QMenu* folderNew = FolderMenu->addMenu(u"&New"_s);
    folderNew->addActions({actNewFolder, actNewReport});
    FolderMenu->addActions({actDelete, actRename});
    RecycleBinMenu = new QMenu(this);
    RecycleBinMenu->addAction(actEmptyRecycleBin);
}

// Actions are refreshed first so that the popup reflects the current selection; the report list
// always gets ReportMenu, and the tree gets RecycleBinMenu only while the bin is the current
// folder.
void TrbReportExplorerForm::ShowContextMenu(QWidget* view, const QPoint& at)
{
    UpdateActions();
    QMenu* menu = view == lvReports                ? ReportMenu
                  : FCurrentFolder == RecycleBinId ? RecycleBinMenu
                                                   : FolderMenu;
    menu->popup(view->mapToGlobal(at));
}

// List mode hides the header and the Size and Modified columns (1 and 2), leaving only the names.
void TrbReportExplorerForm::SetDetails(bool details)
{
    actList->setChecked(!details);
    actDetails->setChecked(details);
    lvReports->setHeaderHidden(!details);
    lvReports->setColumnHidden(1, !details);
    lvReports->setColumnHidden(2, !details);
}

// Forwards to the free Guarded function with this form's prompts.
void TrbReportExplorerForm::Guarded(const std::function<void()>& step)
{
    ::Guarded(FPrompts, step);
}

void TrbReportExplorerForm::SendCoded(int code, const QList<TValue>& values)
{
    // Values are added in the order given, so the server sees them by position.
    TParamList params;
    for (const TValue& value : values)
        TDBConnection::FastAdd(params, value);
    // The answer is awaited so that a refusal reaches the user.
    FData.DBConnection.RequestCodedRows(code, params);
}

// Called after every change made through the store, so that sizes, names, moved items and the bin
// icon all come fresh from the server.
void TrbReportExplorerForm::RefreshTree()
{
    FFolders = FStore.Folders();
    FItems = FStore.Items();
    FillTree();
}

void TrbReportExplorerForm::FillTree()
{
    // Holds off the currentItemChanged handler while items are created, cleared and selected.
    FFilling = true;
    trvFolders->clear();
    auto* root = new QTreeWidgetItem(trvFolders, {u"All Folders"_s});
    root->setData(0, IdRole, AllFoldersId);
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
    // The root is registered under AllFoldersId so that folders whose ParentId equals it land
    // under the root.
    QHash<int, QTreeWidgetItem*> nodes{{AllFoldersId, root}};
    for (const TReportFolder& folder : FFolders) {
        auto* node = new QTreeWidgetItem({folder.Name});
        node->setData(0, IdRole, folder.FolderId);
        node->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        // All nodes are created first and linked in a second pass, so a folder may come before its
        // parent in FFolders.
        nodes.insert(folder.FolderId, node);
    }
    // A folder whose parent is missing goes under the root.
    for (const TReportFolder& folder : FFolders) {
        QTreeWidgetItem* parent = nodes.value(folder.ParentId, root);
        // A folder naming itself as parent is put under the root instead of under itself.
        if (parent == nodes.value(folder.FolderId))
            parent = root;
        parent->addChild(nodes.value(folder.FolderId));
    }
    root->sortChildren(0, Qt::AscendingOrder);
    root->setExpanded(true);
    trvFolders->expandAll();
    // The bin icon shows as full when any cached report has its Deleted flag set.
    const bool binHoldsReports = std::any_of(FItems.cbegin(), FItems.cend(),
                                             [](const TReportEntry& e) { return e.Deleted; });
    auto* bin = new QTreeWidgetItem(trvFolders, {u"Recycle Bin"_s});
    bin->setData(0, IdRole, RecycleBinId);
    bin->setIcon(0, style()->standardIcon(binHoldsReports ? QStyle::SP_TrashIcon
                                                          : QStyle::SP_DirClosedIcon));
    // A current folder that no longer exists, for example after it was deleted, falls back to All
    // Folders.
    if (!nodes.contains(FCurrentFolder) && FCurrentFolder != RecycleBinId)
        FCurrentFolder = AllFoldersId;
    trvFolders->setCurrentItem(FCurrentFolder == RecycleBinId ? bin : nodes.value(FCurrentFolder));
    FFilling = false;
    // Called explicitly because the selection change made above was ignored while FFilling was
    // set.
    FillList();
}

void TrbReportExplorerForm::FillList()
{
    // The selection is read before clearing so that the same reports stay selected after the
    // refill.
    const QList<int> selected = SelectedItemIds();
    // Blocks itemSelectionChanged for the whole rebuild, so OnReportSelection does not run for
    // each cleared or reselected item.
    const QSignalBlocker blocker(lvReports);
    lvReports->clear();
    for (const TReportEntry& entry : FItems) {
        // The bin shows only deleted reports from every folder; any other folder shows its own
        // reports that are not deleted, so All Folders shows those whose FolderId equals
        // AllFoldersId.
        const bool shown = FCurrentFolder == RecycleBinId
                               ? entry.Deleted
                               : !entry.Deleted && entry.FolderId == FCurrentFolder;
        if (!shown)
            continue;
        auto* item = new QTreeWidgetItem(
            lvReports, {entry.Name, QString::number(entry.Size), ListedTime(entry.Modified)});
        item->setData(0, IdRole, entry.ItemId);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setSelected(selected.contains(entry.ItemId));
    }
    lvReports->resizeColumnToContents(0);
    lblContents->setText(u" Contents of %1"_s.arg(FolderPath()));
    statusBar()->showMessage(u"%1 report(s)"_s.arg(lvReports->topLevelItemCount()));
    UpdateActions();
}

// Walks from the current folder up through ParentId until reaching All Folders; for a folder
// Monthly under Sales the result is All Folders\Sales\Monthly.
QString TrbReportExplorerForm::FolderPath() const
{
    if (FCurrentFolder == RecycleBinId)
        return u"Recycle Bin"_s;
    QStringList names;
    QList<int> seen;
    int id = FCurrentFolder;
    // The seen list ends the walk on a parent cycle, and a missing folder ends it early, keeping
    // the names found so far.
    while (id != AllFoldersId && !seen.contains(id)) {
        seen.append(id);
        const auto folder = std::find_if(FFolders.cbegin(), FFolders.cend(),
                                         [id](const TReportFolder& f) { return f.FolderId == id; });
        if (folder == FFolders.cend())
            break;
        names.prepend(folder->Name);
        id = folder->ParentId;
    }
    names.prepend(u"All Folders"_s);
    return names.join(u'\\');
}

// Rebuilds the tree rather than only selecting a node, so that the fallback to All Folders in
// FillTree also applies to an unknown id.
void TrbReportExplorerForm::SelectFolder(int folderId)
{
    FCurrentFolder = folderId;
    FillTree();
}

int TrbReportExplorerForm::SelectedFolderId() const
{
    return FCurrentFolder;
}

// Items whose ids are not listed in the current folder are skipped silently.
void TrbReportExplorerForm::SelectReports(const QList<int>& itemIds)
{
    {
        // One selection change, as a click with Ctrl held makes it.
        const QSignalBlocker blocker(lvReports);
        lvReports->clearSelection();
        for (int i = 0; i < lvReports->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = lvReports->topLevelItem(i);
            if (itemIds.contains(item->data(0, IdRole).toInt()))
                item->setSelected(true);
        }
    }
    lvReports->viewport()->update();
    // Called by hand because the signal was blocked, so the notes, actions and filter structure
    // follow the new selection once.
    OnReportSelection();
}

QList<int> TrbReportExplorerForm::SelectedItemIds() const
{
    QList<int> ids;
    for (const QTreeWidgetItem* item : lvReports->selectedItems())
        ids.append(item->data(0, IdRole).toInt());
    return ids;
}

// Returns 0 unless exactly one report is selected and it is still in FItems, so 0 means no single
// report throughout the form.
int TrbReportExplorerForm::SelectedItemId() const
{
    const QList<int> ids = SelectedItemIds();
    return ids.size() == 1 && Entry(ids.first()) ? ids.first() : 0;
}

QStringList TrbReportExplorerForm::ListedReports() const
{
    QStringList names;
    for (int i = 0; i < lvReports->topLevelItemCount(); ++i)
        names.append(lvReports->topLevelItem(i)->text(0));
    return names;
}

// The pointer points into FItems and is valid only until the next RefreshTree replaces that list.
const TReportEntry* TrbReportExplorerForm::Entry(int itemId) const
{
    for (const TReportEntry& entry : FItems)
        if (entry.ItemId == itemId)
            return &entry;
    return nullptr;
}

// Notes are cleared and actions updated for every selection change, but the filter panel changes
// only when exactly one report is selected.
void TrbReportExplorerForm::OnReportSelection()
{
    mmNotes->clear();
    UpdateActions();
    const int itemId = SelectedItemId();
    if (itemId == 0)
        return;
    FilterPanel->Clear();
    Guarded([&] {
        TParamList params;
        TDBConnection::FastAdd(params, TValue::Int(itemId));
        // The layout is read after this request, inside the same guard, so a failed request leaves
        // FilterStructure as it was.
        FData.DBConnection.SendCodedParamListWithReply(5001, params);
        TReportSource source;
        QString ignored;
        // A layout that cannot be read offers no fields; opening it says why.
        FilterStructure = ReportQuery::SourceOfLayout(FStore.Layout(itemId), &source, &ignored)
                              ? source.Fields
                              : QList<TReportFilterField>();
    });
    // An empty FilterStructure lets ApplyStructure fall back to the master structure.
    ApplyStructure();
}

void TrbReportExplorerForm::UpdateActions()
{
    // report means any selection outside the bin, one means a single valid report outside the bin,
    // and folder means the current folder id is above AllFoldersId.
    const bool inBin = FCurrentFolder == RecycleBinId;
    const bool report = !SelectedItemIds().isEmpty() && !inBin;
    const bool one = SelectedItemId() != 0 && !inBin;
    const bool folder = FCurrentFolder > AllFoldersId;
    for (QAction* action : {actOpen, actPrint, actPrintPreview, actDesign})
        action->setEnabled(one);
    actMergeToWord->setEnabled(one);
    // A folder can be deleted or renamed only while no report is selected in the list, so these
    // actions always act on the selected reports first.
    actDelete->setEnabled(report || (folder && lvReports->selectedItems().isEmpty()));
    actRename->setEnabled(one || (folder && lvReports->selectedItems().isEmpty()));
    actNewFolder->setEnabled(!inBin);
    actNewReport->setEnabled(!inBin);
    // Saved filters belong to one report, so both buttons need a single selection.
    SaveFiltersBtn->setEnabled(one);
    LoadFiltersBtn->setEnabled(one);
    const bool binHoldsReports = std::any_of(FItems.cbegin(), FItems.cend(),
                                             [](const TReportEntry& e) { return e.Deleted; });
    actEmptyRecycleBin->setEnabled(binHoldsReports);
    for (QAction* action : {actPermissions, actAccounts, actChangePassword, actWhosOn})
        action->setEnabled(FSecurity != nullptr);
    actOptions->setEnabled(static_cast<bool>(FHooks.Options));
    actAbout->setEnabled(static_cast<bool>(FHooks.About));
    // No help file is installed with the program.
    actHelpTopics->setEnabled(false);
    actEditNotes->setEnabled(false);
}

// The selected report's own fields take priority; the master structure is the fallback when the
// report offers none.
void TrbReportExplorerForm::ApplyStructure()
{
    FilterPanel->SetStructure(FilterStructure.isEmpty() ? MasterStructure : FilterStructure);
}

// The master structure is the single row with Id 1; when there is no such row or its text does not
// parse, MasterStructure keeps its previous value without any message.
void TrbReportExplorerForm::LoadMasterStructure()
{
    TDBQuery query(&FData.DBConnection);
    query.SetSql({u"select Structure from rbFilterStructure where Id=1"_s});
    query.Open();
    if (query.IsEmpty())
        return;
    QString error;
    QList<TReportFilterField> fields;
    if (ReportQuery::ParseStructure(QString::fromUtf8(query.FieldByName(u"Structure"_s).AsBlob()),
                                    &fields, &error))
        MasterStructure = fields;
}

// The callback receives the finished document only when the run succeeded; otherwise the layout
// fault is shown with the report's name.
void TrbReportExplorerForm::RunSelected(const std::function<void(const TReportDocument&)>& to)
{
    const int itemId = SelectedItemId();
    if (itemId == 0 || FCurrentFolder == RecycleBinId)
        return;
    Guarded([&] {
        TReportDocument document;
        TLayoutFault fault;
        bool ran = false;
        {
            // The busy state covers only the run, and ends before the preview, print or error
            // prompt appears.
            TBusyScope busy(FPrompts);
            ran = ReportRunner::Run(FData.DBConnection, FStore.Layout(itemId),
                                    FilterPanel->Conditions(), &document, &fault);
        }
        if (ran)
            to(document);
        else
            FPrompts.Error(
                u"The report %1 cannot be run: %2"_s.arg(Entry(itemId)->Name, fault.Text()));
    });
}

void TrbReportExplorerForm::OpenReport()
{
    RunSelected([this](const TReportDocument& document) { FOutput.Preview(document); });
}

void TrbReportExplorerForm::PrintReport()
{
    RunSelected([this](const TReportDocument& document) { FOutput.Print(document); });
}

// The designer is modal and local, so the save connection below ends with it.
void TrbReportExplorerForm::DesignReport()
{
    const int itemId = SelectedItemId();
    if (itemId == 0 || FCurrentFolder == RecycleBinId)
        return;
    TReportDesignerForm designer(FData.DBConnection, FPrompts, this);
    // The dictionary is loaded before the layout, and the designer is still shown if this step
    // fails.
    Guarded([&] {
        TBusyScope busy(FPrompts);
        designer.LoadDictionary();
        designer.SetLayout(Entry(itemId)->Name, FStore.Layout(itemId), FilterPanel->Conditions());
    });
    connect(&designer, &TReportDesignerForm::SaveRequested, this,
            [this, itemId](const QByteArray& layout) {
                Guarded([&] {
                    FStore.SaveLayout(itemId, layout);
                    RefreshTree();
                });
            });
    FPrompts.ShowModal(designer);
}

void TrbReportExplorerForm::NewFolder()
{
    if (FCurrentFolder == RecycleBinId)
        return;
    QString name;
    if (!FPrompts.Input(u"New Folder"_s, u"Folder name:"_s, false, &name))
        return;
    Guarded([&] {
        // The new folder becomes the current one, so the refreshed tree selects it and the list
        // shows it empty.
        const int id = FStore.NewFolder(FCurrentFolder, name);
        FCurrentFolder = id;
        RefreshTree();
    });
}

void TrbReportExplorerForm::NewReport()
{
    if (FCurrentFolder == RecycleBinId)
        return;
    QString name;
    if (!FPrompts.Input(u"New Report"_s, u"Report name:"_s, false, &name))
        return;
    int id = 0;
    Guarded([&] {
        // The name is trimmed and its backslashes and quotes escaped before filling the JSON
        // template, so a name such as My "best" report becomes My \"best\" report inside the
        // layout, while the store receives the name as typed.
        QString quoted = name.trimmed();
        quoted.replace(u"\\"_s, u"\\\\"_s).replace(u"\""_s, u"\\\""_s);
        id = FStore.NewReport(FCurrentFolder, name,
                              QString::fromUtf8(NewReportLayout).arg(quoted).toUtf8());
        RefreshTree();
    });
    // id stays 0 when the store step did not complete, and then no report is selected or opened in
    // the designer.
    if (id == 0)
        return;
    // Selecting the new report first lets DesignReport find it through SelectedItemId.
    SelectReports({id});
    DesignReport();
}

void TrbReportExplorerForm::RenameSelected()
{
    const int itemId = SelectedItemId();
    const bool report = itemId != 0;
    // With no single report selected, the current folder is renamed, but only when its id is above
    // AllFoldersId.
    if (!report && FCurrentFolder <= AllFoldersId)
        return;
    // The prompt starts with the current name so that the user edits it.
    QString name = report ? Entry(itemId)->Name : trvFolders->currentItem()->text(0);
    if (!FPrompts.Input(u"Rename"_s, u"New name:"_s, false, &name))
        return;
    Guarded([&] {
        if (report)
            FStore.RenameItem(itemId, name);
        else
            FStore.RenameFolder(FCurrentFolder, name);
        RefreshTree();
    });
}

void TrbReportExplorerForm::DeleteSelected()
{
    if (FCurrentFolder == RecycleBinId)
        return;
    // The ids are taken before any change, since each DeleteItem could alter nothing on screen
    // until the refresh.
    const QList<int> ids = SelectedItemIds();
    Guarded([&] {
        // Selected reports go to the bin without asking; a folder is deleted only when nothing is
        // selected in the list, and only after confirmation.
        if (!ids.isEmpty()) {
            for (const int id : ids)
                FStore.DeleteItem(id);
        } else if (FCurrentFolder > AllFoldersId) {
            if (!FPrompts.ConfirmYesNo(
                    u"Delete the folder %1? Its reports go to the recycle bin."_s.arg(
                        trvFolders->currentItem()->text(0))))
                return;
            FStore.DeleteFolder(FCurrentFolder);
        }
        RefreshTree();
    });
}

void TrbReportExplorerForm::EmptyRecycleBin()
{
    if (!FPrompts.ConfirmYesNo(
            u"Are you sure you want to delete the reports in the recycle bin for good?"_s))
        return;
    Guarded([&] {
        // The count of removed reports is not shown.
        FStore.EmptyRecycleBin();
        RefreshTree();
    });
}

void TrbReportExplorerForm::MoveReport(int itemId, int folderId)
{
    // All Folders itself is a valid target, placing the report at the top level.
    if (folderId < AllFoldersId)
        return;
    Guarded([&] {
        FStore.MoveItem(itemId, folderId);
        RefreshTree();
    });
}

void TrbReportExplorerForm::MoveFolder(int folderId, int parentId)
{
    // All Folders or lower cannot be moved, a parent below All Folders is refused, and a folder
    // cannot be its own parent; moves under its own subfolders are left to the store.
    if (folderId <= AllFoldersId || parentId < AllFoldersId || folderId == parentId)
        return;
    Guarded([&] {
        FStore.MoveFolder(folderId, parentId);
        RefreshTree();
    });
}

void TrbReportExplorerForm::MergeToWord()
{
    const int itemId = SelectedItemId();
    if (itemId == 0 || FCurrentFolder == RecycleBinId)
        return;
    Guarded([&] {
        TParamList params;
        TDBConnection::FastAdd(params, TValue::Int(itemId));
        TResultSet answer;
        {
            TBusyScope busy(FPrompts);
            // The server answers request 5007 with rows holding FileName and Data; only the first
            // row is used.
            answer = FData.DBConnection.RequestCodedRows(5007, params);
        }
        if (answer.Rows.isEmpty())
            throw TDBError(u"The server sent no merge data."_s);
        QString fileName = answer.Value(0, u"FileName"_s).AsString();
        // Slashes of both kinds are replaced so that the suggested name stays a single file in the
        // home directory, for example a/b.csv becomes a_b.csv.
        fileName.replace(u'/', u'_').replace(u'\\', u'_');
        const QString target = FPrompts.SaveFileName(
            u"Save Merge Data"_s, QDir::home().filePath(fileName), u"CSV files (*.csv)"_s);
        if (target.isEmpty())
            return;
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves any existing file untouched.
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(answer.Value(0, u"Data"_s).AsString().toUtf8()) < 0 || !file.commit()) {
            FPrompts.Error(u"Cannot write %1: %2"_s.arg(target, file.errorString()));
            return;
        }
        FPrompts.Information(u"The merge data was saved to %1."_s.arg(target));
    });
}

void TrbReportExplorerForm::ClearFilters()
{
    if (FPrompts.ConfirmYesNo(u"Are you sure you want to clear all the filters?"_s))
        FilterPanel->Clear();
}

void TrbReportExplorerForm::SaveFilters()
{
    const int itemId = SelectedItemId();
    if (itemId == 0)
        return;
    if (!FPrompts.ConfirmYesNo(u"Are you sure you want to save these filters for this report?"_s))
        return;
    Guarded([&] {
        // The shared notes query is reopened only when it is closed or bound to another report,
        // reusing the open row otherwise.
        TDBQuery& notes = FData.tbReportNotes;
        if (!notes.Active() || notes.ParamByName(u"ItemID"_s).AsInteger() != itemId) {
            notes.Close();
            notes.ParamByName(u"ItemID"_s).SetAsInteger(itemId);
            notes.Open();
        }
        if (notes.IsEmpty())
            throw TDBError(u"The report %1 is no longer on the server."_s.arg(itemId));
        // The filters are stored as the panel's text in the Filters field of the report's notes
        // row.
        notes.Edit();
        notes.FieldByName(u"Filters"_s).SetAsString(FilterPanel->Text());
        notes.Post();
    });
}

void TrbReportExplorerForm::LoadFilters()
{
    const int itemId = SelectedItemId();
    if (itemId == 0)
        return;
    Guarded([&] {
        // Request 5002 carries the report id and both structures as text, and is sent before the
        // notes are read.
        SendCoded(5002,
                  {TValue::Int(itemId), TValue::Text(ReportQuery::StructureText(MasterStructure)),
                   TValue::Text(ReportQuery::StructureText(FilterStructure))});
        TDBQuery& notes = FData.tbReportNotes;
        // Always reopened here, unlike SaveFilters, so the filters read are the latest ones on the
        // server.
        notes.Close();
        notes.ParamByName(u"ItemID"_s).SetAsInteger(itemId);
        notes.Open();
        QList<TReportCondition> conditions;
        QString error;
        if (!ReportQuery::ParseConditions(notes.FieldByName(u"Filters"_s).AsString(), &conditions,
                                          &error))
            throw TDBError(u"The saved filters of this report cannot be read: %1"_s.arg(error));
        FilterPanel->SetConditions(conditions);
    });
}

// Returns false and leaves structure unchanged on cancel or when a line does not parse; on success
// the panel is updated at once.
bool TrbReportExplorerForm::EditStructure(const QString& title,
                                          QList<TReportFilterField>* structure)
{
    TStructureEditorForm editor(title, *structure, this);
    if (FPrompts.ShowModal(editor) != QDialog::Accepted)
        return false;
    QList<TReportFilterField> fields;
    QString error;
    if (!editor.Fields(&fields, &error)) {
        FPrompts.Error(error);
        return false;
    }
    *structure = fields;
    ApplyStructure();
    return true;
}

void TrbReportExplorerForm::EditFilterStructure()
{
    // The master structure is sent to the server with code 1008 only after the user accepted a
    // valid edit.
    if (!EditStructure(u"Filter Structure"_s, &MasterStructure))
        return;
    Guarded([&] {
        SendCoded(1008, {TValue::Blob(ReportQuery::StructureText(MasterStructure).toUtf8())});
    });
}

void TrbReportExplorerForm::EditFilters()
{
    // The report's own structure is changed only in this window and is not sent to the server.
    EditStructure(u"Filters"_s, &FilterStructure);
}

void TrbReportExplorerForm::ShowDataDictionary()
{
    QDialog dialog(this);
    dialog.setObjectName(u"DataDictionaryForm"_s);
    auto* view = new TDataDictionaryView(&dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(view);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.resize(520, 560);
    // The dialog is shown only when both the database name request and the dictionary load
    // finished.
    bool loaded = false;
    Guarded([&] {
        TDBQuery meta(&FData.DBConnection);
        meta.SetMetaDataRequest(u"Database"_s);
        meta.Open();
        dialog.setWindowTitle(
            u"Data Dictionary - %1"_s.arg(meta.FieldByName(u"Database"_s).AsString()));
        view->Load(FData.DBConnection);
        loaded = true;
    });
    if (loaded)
        FPrompts.ShowModal(dialog);
}
