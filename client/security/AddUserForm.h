#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

// Asks for a new user's name and password. TSecurity::AddUserDialog shows it and adds the
// user; the dialog only knows its controls.
class TAddUserForm : public QDialog {
    Q_OBJECT
public:
    explicit TAddUserForm(QWidget* owner = nullptr);
    ~TAddUserForm() override;

    QGroupBox* const GroupBox1;
    QLineEdit* const UserName;
    QLineEdit* const NewPassword;
    QLineEdit* const ConfirmPassword;
    QPushButton* const OKBtn;
    QPushButton* const CancelBtn;
};
