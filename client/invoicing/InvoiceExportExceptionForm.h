#pragma once

#include "client/report/ReportDocument.h"

#include <QDialog>

class IReportOutput;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The customers whose invoices an export left out for want of a link name, one per line; the
// user may edit the list and print it.
class TInvoiceExportExceptionForm : public QDialog {
    Q_OBJECT
public:
    TInvoiceExportExceptionForm(const QStringList& customers, IReportOutput& output,
                                QWidget* parent = nullptr);

    static QString Explanation();

    void btnPrintClick();
    // The page btnPrint prints: the explanation and the list as it stands now.
    TReportDocument PrintDocument() const;

    QLabel* lblExplanation;
    QPlainTextEdit* edCustomerList;
    QPushButton* btnPrint;
    QPushButton* btnClose;

private:
    IReportOutput& FOutput;
};
