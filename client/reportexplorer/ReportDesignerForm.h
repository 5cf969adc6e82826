#pragma once

#include "client/reportexplorer/ReportRunner.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QPlainTextEdit;
class TDBConnection;
class TDataDictionaryView;
class TPrompts;
class TReportViewer;

// The report designer: the layout text beside a preview that is laid out again whenever the
// text changes, and the data dictionary for inserting fields. A layout that cannot be run
// shows the line and the reason in place of the preview.
class TReportDesignerForm : public QDialog {
    Q_OBJECT
public:
    TReportDesignerForm(TDBConnection& connection, TPrompts& prompts, QWidget* parent = nullptr);

    // The layout to edit and the conditions its preview runs with.
    void SetLayout(const QString& name, const QByteArray& layout,
                   const QList<TReportCondition>& conditions);
    QByteArray Layout() const;
    bool Modified() const { return FModified; }
    // Lays out the preview now rather than after the typing pause.
    void Render();
    // The fault of the last Render, empty when the preview shows the report.
    const TLayoutFault& Fault() const { return FFault; }
    // Reads the data dictionary; a failure of the server is shown.
    void LoadDictionary();

    QPlainTextEdit* edLayout = nullptr;
    TReportViewer* ppViewer = nullptr;
    QLabel* lblError = nullptr;
    TDataDictionaryView* tvDictionary = nullptr;

    // How long typing must pause before the preview follows.
    static constexpr int RenderDelayMs = 400;

signals:
    // Emitted when Save is pressed, with the layout text.
    void SaveRequested(const QByteArray& layout);

protected:
    void reject() override;

private:
    void ShowFault(const TLayoutFault& fault);

    TDBConnection& FConnection;
    TPrompts& FPrompts;
    QList<TReportCondition> FConditions;
    TLayoutFault FFault;
    QTimer FRenderTimer;
    bool FModified = false;
};
