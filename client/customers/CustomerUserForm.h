#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;
class TCustomerUserList;

// "Assign Users/Groups to Customers": every user group on the left, the customer's on the
// right. Add, Remove and Clear are written to the server at once, so Cancel undoes nothing;
// a failure leaves the lists as they were.
class TCustomerUserForm : public QDialog {
    Q_OBJECT
public:
    TCustomerUserForm(TCustomerUserList& users, const QStringList& allGroups,
                      QWidget* parent = nullptr);

    void AddGroupBtnClick();
    void RemoveGroupBtnClick();
    void ClearGroupBtnClick();

    QListWidget* AvailableGroups;
    QListWidget* SelectedGroups;
    QPushButton* AddGroupBtn;
    QPushButton* RemoveGroupBtn;
    QPushButton* ClearGroupBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

private:
    void ShowSelected();

    TCustomerUserList& FUsers;
    QStringList FSelected;
};
