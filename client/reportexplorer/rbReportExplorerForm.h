#pragma once

#include "client/reportexplorer/ReportStore.h"
#include "protocol/ReportQuery.h"

#include <QMainWindow>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class IReportOutput;
class TFilterPanel;
class TFilterSettings;
class TMainData;
class TPrompts;
class TReportDocument;
class TSecurity;

// The report explorer: folders of stored reports on the left of a report list, a filter panel
// whose conditions can be kept with a report, and commands that pass a report to the preview,
// the printer, the designer or the server (merge data).
class TrbReportExplorerForm : public QMainWindow {
    Q_OBJECT
public:
    // The node ids of the folder tree besides the folders' own.
    static constexpr int AllFoldersId = 0;
    static constexpr int RecycleBinId = -1;

    // What the window opens that lives above it: the options dialog and the about box.
    struct THooks {
        std::function<void(QWidget*)> Options;
        std::function<void(QWidget*)> About;
    };

    TrbReportExplorerForm(TMainData& data, TPrompts& prompts, IReportOutput& output,
                          const TFilterSettings& filterSettings, QWidget* parent = nullptr);
    ~TrbReportExplorerForm() override;

    void SetHooks(THooks hooks);
    // The security component whose dialogs the "Security" items open.
    void SetSecurity(TSecurity* security);

    // Reads folders and reports again, keeping the selected folder where it still exists.
    void RefreshTree();
    void SelectFolder(int folderId);
    int SelectedFolderId() const;
    void SelectReports(const QList<int>& itemIds);
    QList<int> SelectedItemIds() const;
    // The one report selected, 0 when none or several are.
    int SelectedItemId() const;
    QStringList ListedReports() const;

    // Commands, as the menus run them.
    void OpenReport();
    void PrintReport();
    void DesignReport();
    void NewFolder();
    void NewReport();
    void RenameSelected();
    void DeleteSelected();
    void EmptyRecycleBin();
    void MergeToWord();
    void ClearFilters();
    void SaveFilters();
    void LoadFilters();
    void EditFilterStructure();
    void EditFilters();
    void ShowDataDictionary();
    // Drops: a report into a folder (out of the recycle bin too), a folder into another.
    void MoveReport(int itemId, int folderId);
    void MoveFolder(int folderId, int parentId);

    // The folder path of the selected folder, names joined by "\".
    QString FolderPath() const;

    QTreeWidget* trvFolders = nullptr;
    QTreeWidget* lvReports = nullptr;
    QLabel* lblContents = nullptr;
    QPlainTextEdit* mmNotes = nullptr;
    TFilterPanel* FilterPanel = nullptr;
    QPushButton* ClearFiltersBtn = nullptr;
    QPushButton* SaveFiltersBtn = nullptr;
    QPushButton* LoadFiltersBtn = nullptr;
    QCheckBox* cbShowFilters = nullptr;

    QList<TReportFilterField> MasterStructure;
    QList<TReportFilterField> FilterStructure;

    QAction* actOpen = nullptr;
    QAction* actNewFolder = nullptr;
    QAction* actNewReport = nullptr;
    QAction* actDesign = nullptr;
    QAction* actPrint = nullptr;
    QAction* actPrintPreview = nullptr;
    QAction* actMergeToWord = nullptr;
    QAction* actDelete = nullptr;
    QAction* actRename = nullptr;
    QAction* actClose = nullptr;
    QAction* actToolbar = nullptr;
    QAction* actStatusBar = nullptr;
    QAction* actList = nullptr;
    QAction* actDetails = nullptr;
    QAction* actDataDictionary = nullptr;
    QAction* actFilterStructure = nullptr;
    QAction* actFilters = nullptr;
    QAction* actPermissions = nullptr;
    QAction* actAccounts = nullptr;
    QAction* actChangePassword = nullptr;
    QAction* actWhosOn = nullptr;
    QAction* actOptions = nullptr;
    QAction* actHelpTopics = nullptr;
    QAction* actAbout = nullptr;
    QAction* actEditNotes = nullptr;
    QAction* actEmptyRecycleBin = nullptr;
    QMenu* ReportMenu = nullptr;
    QMenu* FolderMenu = nullptr;
    QMenu* RecycleBinMenu = nullptr;

private:
    void BuildWindow();
    void BuildActions();
    void BuildMenus();
    void FillTree();
    void FillList();
    void OnReportSelection();
    void UpdateActions();
    void SetDetails(bool details);
    void ShowContextMenu(QWidget* view, const QPoint& at);
    void LoadMasterStructure();
    void ApplyStructure();
    // Opens the structure editor on the structure; true when it was changed.
    bool EditStructure(const QString& title, QList<TReportFilterField>* structure);
    // The shared Guarded with this window's prompts.
    void Guarded(const std::function<void()>& step);
    // Runs the one selected report with the panel's filters and hands its pages on.
    void RunSelected(const std::function<void(const TReportDocument&)>& to);
    const TReportEntry* Entry(int itemId) const;
    void SendCoded(int code, const QList<TValue>& values);

    TMainData& FData;
    TPrompts& FPrompts;
    IReportOutput& FOutput;
    TReportStore FStore;
    THooks FHooks;
    TSecurity* FSecurity = nullptr;
    QList<TReportFolder> FFolders;
    QList<TReportEntry> FItems;
    int FCurrentFolder = AllFoldersId;
    bool FFilling = false;
};
