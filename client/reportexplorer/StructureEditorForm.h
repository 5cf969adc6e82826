#pragma once

#include "protocol/ReportQuery.h"

#include <QDialog>

class QPlainTextEdit;

// Edits a filter structure as its text lines: one field a line, "Name<TAB>type<TAB>Caption".
class TStructureEditorForm : public QDialog {
    Q_OBJECT
public:
    TStructureEditorForm(const QString& title, const QList<TReportFilterField>& fields,
                         QWidget* parent = nullptr);

    QPlainTextEdit* edStructure = nullptr;

    // The fields as typed; false with the reason when a line is wrong.
    bool Fields(QList<TReportFilterField>* fields, QString* error) const;
};
