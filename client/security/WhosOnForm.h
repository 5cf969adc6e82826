#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;
class TPrompts;
class TSecurity;

// Who is logged on, and since when. TSecurity::WhoIsOnDialog fills it and shows it; Refresh
// asks the server again.
class TWhosOnForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int ColumnWidth = 135;

    TWhosOnForm(TSecurity& security, TPrompts& prompts, QWidget* owner = nullptr);
    ~TWhosOnForm() override;

    QTreeWidget* const UserList;
    QPushButton* const RefreshBtn;
    QPushButton* const OKBtn;

    // Refills the list from the server; a failure is shown and leaves false.
    bool FillList();
    void RefreshBtnClick();

private:
    void BuildUserList();

    TSecurity& FSecurity;
    TPrompts& FPrompts;
};
