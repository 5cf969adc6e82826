#pragma once

#include <QDialog>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The logged-on user's password change: old password, new one and its confirmation.
// TSecurity::ChangePasswordDialog shows it until the server accepts a change or the user
// cancels.
class TChangePasswordForm : public QDialog {
    Q_OBJECT
public:
    explicit TChangePasswordForm(QWidget* owner = nullptr);
    ~TChangePasswordForm() override;

    // The hint for users without a password yet; hidden unless passwords are required.
    QFrame* const InfoPanel;
    QLabel* const InfoImage;
    QLabel* const InfoLine1;
    QLabel* const InfoLine2;
    QGroupBox* const GroupBox1;
    QLineEdit* const CurrentUserName;
    QLineEdit* const OldPassword;
    QLineEdit* const NewPassword;
    QLineEdit* const ConfirmPassword;
    QPushButton* const OKBtn;
    QPushButton* const CancelBtn;

private:
    void BuildInfoPanel();
    void BuildPasswordEntry();
};
