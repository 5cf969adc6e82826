#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The update information page as text, read-only. OK goes on with the update; Cancel stops it.
class TUpdateInfoViewer : public QDialog {
    Q_OBJECT
public:
    explicit TUpdateInfoViewer(const QString& text, QWidget* parent = nullptr);
    ~TUpdateInfoViewer() override;

    QPlainTextEdit* const edInfo;
    QPushButton* const OKBtn;
    QPushButton* const CancelBtn;
};
