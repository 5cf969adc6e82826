/*
 * A dialog that lists the customers an export skipped, in a plain text box the user may edit, with
 * Print and Close buttons. The box is filled once from the given names, one per line.
 * PrintDocument reads the box again at each print, so the user's edits reach the page. Close
 * rejects the dialog.
 */
#include "client/invoicing/InvoiceExportExceptionForm.h"

#include "client/invoicing/InvoiceLayoutParts.h"
#include "client/report/ReportData.h"
#include "client/report/ReportEngine.h"
#include "client/report/ReportOutput.h"
#include "client/ui/prompts/Named.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TInvoiceExportExceptionForm::TInvoiceExportExceptionForm(const QStringList& customers,
                                                         IReportOutput& output, QWidget* parent)
    : QDialog(parent)
    , lblExplanation(Named(new QLabel(Explanation(), this), u"lblExplanation"_s))
    , edCustomerList(Named(new QPlainTextEdit(this), u"edCustomerList"_s))
    , btnPrint(Named(new QPushButton(u"Print"_s, this), u"btnPrint"_s))
    , btnClose(Named(new QPushButton(u"Close"_s, this), u"btnClose"_s))
    , FOutput(output)
{
    setObjectName(u"InvoiceExportExceptionForm"_s);
    setWindowTitle(u"Invoice Export Exceptions"_s);
    setSizeGripEnabled(true);
    lblExplanation->setWordWrap(true);
    // Joined with newlines, the same separator PrintDocument splits on.
    edCustomerList->setPlainText(customers.join(u'\n'));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblExplanation);
    // Stretch 1 gives any spare height to the list rather than to the label or the buttons.
    layout->addWidget(edCustomerList, 1);
    layout->addLayout(buttons);
    resize(420, 320);
    connect(btnPrint, &QPushButton::clicked, this, &TInvoiceExportExceptionForm::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

QString TInvoiceExportExceptionForm::Explanation()
{
    return u"These customers had invoices but were not exported because they do not have a link "
           "name associated with them."_s;
}

TReportDocument TInvoiceExportExceptionForm::PrintDocument() const
{
    using namespace InvoiceLayoutParts;
    // The usable width is the page's 210 less both margins: 210 - 12.7 = 197.3. This is the width
    // of the sentence and of each line.
    constexpr double margin = 6.35;
    constexpr double width = 210 - 2 * margin;
    TReportLayout layout;
    layout.Name = u"Invoice Export Exceptions"_s;
    layout.Margins = {margin, margin, margin, margin};
    TReportBand title{TReportBandKind::Title, 12, TReportPrintOn::EveryPage, {}};
    TReportElement sentence = Label(Explanation(), {0, 0, width, 10}, 10);
    sentence.Grows = true;
    title.Elements << sentence;
    TReportBand line{TReportBandKind::Detail, 5, TReportPrintOn::EveryPage, {}};
    TReportElement text = Field({u"Line"_s}, {0, 0, width, 5});
    text.Grows = true;
    line.Elements << text;
    layout.Bands = {title, line};
    // The field name Line ties the data's one column to the detail field. split keeps empty parts,
    // so a blank line or a trailing newline prints as an empty row.
    TTableReportData data({u"Line"_s});
    for (const QString& each : edCustomerList->toPlainText().split(u'\n'))
        data.AddRow({each});
    return TReportEngine::Run(layout, data, QDateTime::currentDateTime());
}

void TInvoiceExportExceptionForm::btnPrintClick()
{
    FOutput.Print(PrintDocument());
}
