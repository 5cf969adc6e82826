#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDragListBox;
class TNameComboBox;
class TPrompts;
class TSecurity;

// Users, groups and memberships, kept on the server call by call, and the logged-on user's
// password. TSecurity::AccountsDialog fills and shows it; administrators change accounts,
// everyone else only looks. The user Admin and the group Admin are protected unless the
// component lifts that.
class TUserAndGroupAccountsForm : public QDialog {
    Q_OBJECT
public:
    static const QString AdminUser;
    static const QString AdminGroupWarning;
    static const QString DeleteAdminWarning;

    TUserAndGroupAccountsForm(TSecurity& security, TPrompts& prompts, QWidget* parent = nullptr);
    ~TUserAndGroupAccountsForm() override;

    bool Administrator() const { return FAdministrator; }
    void SetAdministrator(bool administrator) { FAdministrator = administrator; }

    QTabWidget* PageControl = nullptr;
    // Users page.
    QWidget* UsersPage = nullptr;
    QGroupBox* UserBox = nullptr;
    TNameComboBox* SelectedUserName = nullptr;
    QPushButton* NewUserBtn = nullptr;
    QPushButton* DeleteUserBtn = nullptr;
    QPushButton* ClearPasswordBtn = nullptr;
    QGroupBox* MembershipBox = nullptr;
    TDragListBox* AvailableGroups = nullptr;
    QPushButton* AddGroupBtn = nullptr;
    QPushButton* RemoveGroupBtn = nullptr;
    QPushButton* ClearGroupBtn = nullptr;
    TDragListBox* MemberOf = nullptr;
    // Groups page.
    QWidget* GroupsPage = nullptr;
    QGroupBox* GroupBox = nullptr;
    TNameComboBox* GroupName = nullptr;
    QPushButton* NewGroupBtn = nullptr;
    QPushButton* DeleteGroupBtn = nullptr;
    QGroupBox* UsersInGroupBox = nullptr;
    TDragListBox* GroupUserList = nullptr;
    // Password page.
    QWidget* PasswordPage = nullptr;
    QGroupBox* PasswordBox = nullptr;
    QLineEdit* CurrentUserName = nullptr;
    QLineEdit* OldPassword = nullptr;
    QLineEdit* NewPassword = nullptr;
    QLineEdit* ConfirmPassword = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The user in SelectedUserName changed: his groups and what may be done to him.
    void UserNameChange();
    // Adds the user to the groups selected in AvailableGroups.
    void AddGroup();
    // Takes the user out of the groups selected in MemberOf.
    void RemoveGroup();
    void ClearGroupBtnClick();
    void ClearPasswordBtnClick();
    void NewUserBtnClick();
    void DeleteUserBtnClick();
    // The group in GroupName changed: its members and whether it may be deleted.
    void GroupNameChange();
    void NewGroupBtnClick();
    void DeleteGroupBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildUsersPage();
    QWidget* BuildGroupsPage();
    QWidget* BuildPasswordPage();
    void ConnectHandlers();
    void DisableAdministration();
    void FillGroups();
    void ShowUserGroups(const QString& user);
    void ShowGroupMembers(const QString& group);
    bool IsProtectedUser(const QString& user) const;
    bool IsProtectedGroup(const QString& group) const;

    TSecurity& FSecurity;
    TPrompts& FPrompts;
    bool FAdministrator = false;
};
