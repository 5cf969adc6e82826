#pragma once

#include <QDialog>

class QPushButton;
class TConnectAnimation;

// The small "Connecting to" window shown, non-modal, while the connection logs in. It only
// shows progress; its one button is the user's way to give up, which ends the program.
class TConnectingForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int FormWidth = 250;
    static constexpr int FormHeight = 95;

    // `connection` is the chosen connection as the user gave it, for the caption.
    explicit TConnectingForm(const QString& connection, QWidget* parent = nullptr);
    ~TConnectingForm() override;

    // "Connecting to " followed by the connection.
    static QString CaptionFor(const QString& connection);

    TConnectAnimation* const Animate;
    QPushButton* const BitBtn1;

signals:
    // Emitted when the user presses Cancel (or Escape): the program is to end.
    void CancelRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
