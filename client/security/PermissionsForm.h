#pragma once

#include "client/security/Permissions.h"

#include <QDialog>

class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TPrompts;
class TSecurity;

// The rights of one user or group on every registered object. Choosing a name shows its
// stored rights; Apply or OK stores them all. Leaving an entry whose rights were changed asks
// whether to keep the changes.
class TPermissionsForm : public QDialog {
    Q_OBJECT
public:
    static const QString ChangedQuestion;

    TPermissionsForm(TSecurity& security, TPrompts& prompts, QWidget* owner = nullptr);
    ~TPermissionsForm() override;

    // Only an administrator's edits count as changes; true until the caller says otherwise.
    bool Administrator() const { return FAdministrator; }
    void SetAdministrator(bool administrator) { FAdministrator = administrator; }
    bool Changed() const { return FChanged; }
    // The user or group whose rights the tree shows; empty before one is chosen.
    QString ShownName() const { return FShownName; }

    QTabWidget* const PageControl;
    QWidget* const PermissionsPage;
    QListWidget* const UserGroupList;
    QTreeWidget* const PermissionTree;
    QGroupBox* const ShowBox;
    QRadioButton* const ShowUsers;
    QRadioButton* const ShowGroups;
    QPushButton* const OKBtn;
    QPushButton* const CancelBtn;
    QPushButton* const ApplyBtn;

    // Fills the list with the users or the groups, as chosen; the tree keeps its boxes.
    void ShowUsersClick();
    // Shows the rights of the entry chosen in the list.
    void UserGroupListClick();
    // Whether the box in `column` of the node may be ticked or unticked: only the rights the
    // object allows.
    bool PermissionTreeEditing(const QTreeWidgetItem& node, int column) const;
    // A box was ticked or unticked.
    void UpdatePermissionCheck();
    void ApplyBtnClick();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildPermissionsPage();
    void BuildTree();
    TPermissionOwner Owner() const;
    // Stores every node's rights for the name; false when the server refused.
    bool SaveAll(const QString& name, TPermissionOwner owner);
    // Saves the selected entry, if any, and clears the changed state.
    bool SaveSelected();
    void Load(const QString& name);
    void SetChanged(bool changed);
    // Selects the shown entry again without announcing it.
    void SelectShown();
    QString SelectedName() const;

    TSecurity& FSecurity;
    TPrompts& FPrompts;
    bool FAdministrator = true;
    bool FChanged = false;
    QString FShownName;
    TPermissionOwner FShownOwner = TPermissionOwner::User;
};
