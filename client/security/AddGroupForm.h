#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

// Asks for a new group's name. TSecurity::AddGroupDialog shows it and adds the group.
class TAddGroupForm : public QDialog {
    Q_OBJECT
public:
    explicit TAddGroupForm(QWidget* owner = nullptr);
    ~TAddGroupForm() override;

    QGroupBox* const GroupBox1;
    QLineEdit* const GroupName;
    QPushButton* const OKBtn;
    QPushButton* const CancelBtn;
};
