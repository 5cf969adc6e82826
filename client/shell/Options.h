#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class TColourPicker;
class TPrompts;
class TSettings;

// The options the user sets outside the logon: the dispatch board's refresh and late-job
// colours, the warning threshold, the accounting export and the update location. Loads the
// settings object when created; Apply (and OK) assigns it and writes it.
class TCOptionsForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int FormWidth = 497;
    static constexpr int FormHeight = 290;

    TCOptionsForm(TSettings& settings, TPrompts& prompts, QWidget* parent = nullptr);
    ~TCOptionsForm() override;

    // Assigns the settings from the controls and writes them. A failure to write is shown as
    // an error; false then.
    bool Apply();

    QSpinBox* const edFrequency;
    QCheckBox* const edAutoRefresh;
    QSpinBox* const edWarningThreshold;
    TColourPicker* const edWarningColour;
    TColourPicker* const edOverdueColour;
    QLineEdit* const edAccountCode;
    QLineEdit* const edExportDirectory;
    // The ellipsis button of edExportDirectory: the folder browser.
    QToolButton* const btnExportDirectory;
    QLineEdit* const edUpdateLocation;
    QPushButton* const OKBtn;
    QPushButton* const CancelBtn;
    QPushButton* const ApplyBtn;

private:
    QWidget* BuildDispatchGroup();
    QWidget* BuildThresholdGroup();
    QWidget* BuildAccountingGroup();
    QWidget* BuildUpdateGroup();
    QWidget* BuildButtons();
    void Load();
    void BrowseExportDirectory();

    TSettings& FSettings;
    TPrompts& FPrompts;
};
