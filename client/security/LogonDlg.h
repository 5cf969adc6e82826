#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The logon dialog: user name, password and the server connection. TSecurity::ExecuteLogon
// fills it, shows it and reads it back; the dialog itself only knows its own controls.
// Controls are laid out by position, as the window keeps a fixed size that shrinks when the
// connection row is hidden.
class TLogonForm : public QDialog {
    Q_OBJECT
public:
    // The dialog's height with the connection row showing.
    static constexpr int FullHeight = 147;

    explicit TLogonForm(QWidget* parent = nullptr);
    ~TLogonForm() override;

    // Decorative pictures; double-clicking either shows the connection row.
    QLabel* const Image1;
    QLabel* const Image2;
    QLabel* const lbUserName;
    QLineEdit* const edUserName;
    QLabel* const lbPassword;
    QLineEdit* const edPassword;
    // The connection row: its label and the combo box of connection names (free text too).
    QWidget* const pnlConnectionList;
    QLabel* const lbConnection;
    QComboBox* const Database;
    QPushButton* const OKBtn;
    QPushButton* const CancelBtn;

    // Fills the connection box with the names and selects the one equal to `connection`
    // without regard to case, else the first; with no names the box stays empty. With
    // keepUnlisted a connection that is no name fills the box as typed text instead.
    void SetConnectionNames(const QStringList& names, const QString& connection,
                            bool keepUnlisted = false);
    // Each title that is not empty replaces its label's caption.
    void ApplyTitles(const QString& userNameTitle, const QString& passwordTitle,
                     const QString& connectionTitle);
    // Shown: the dialog takes its full height. Hidden: it shrinks by the row's height less
    // 2 pixels.
    void SetConnectionListVisible(bool visible);

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    // The buttons stay at the bottom edge.
    void SetDialogHeight(int height);
    // The way back to a hidden connection row.
    void RevealConnectionList();
};
