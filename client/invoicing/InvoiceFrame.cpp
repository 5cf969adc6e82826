/*
 * Builds the invoicing screen's three sections and handles their buttons. Initialise must run
 * after construction. It reads the mode from the shell and sets the labels and the table and field
 * names (InvoiceTable, PersonIDField and the rest) that RefreshInvoiceDates, SummarySql and the
 * handlers put into SQL, then fills the person lists and the invoice dates. The print section's
 * person choice narrows the date list through DateListFilter and picks the exported customer.
 * Generation sends a coded request with FastAdd parameters, summaries run their own query
 * tbTotalReport, and exports pass through TInvoiceExport, TAccountingFile and a QSaveFile. Reports
 * go to Output: the output a test sets, or windows made on first use.
 */
#include "client/invoicing/InvoiceFrame.h"

#include "client/data/MainData.h"
#include "client/data/SqlQuote.h"
#include "client/data/user/BusyScope.h"
#include "client/framework/ListField.h"
#include "client/framework/ListFunctions.h"
#include "client/framework/Settings.h"
#include "client/invoicing/AccountingFile.h"
#include "client/invoicing/CustomerInvoiceReport.h"
#include "client/invoicing/DateBox.h"
#include "client/invoicing/DriverInvoiceReport.h"
#include "client/invoicing/InvoiceExport.h"
#include "client/invoicing/InvoiceExportExceptionForm.h"
#include "client/invoicing/InvoiceSummaryReport.h"
#include "client/report/ReportOutputWindows.h"
#include "client/ui/prompts/Named.h"
#include "client/ui/prompts/Prompts.h"
#include "protocol/DateNumber.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
// Used both to show invoice dates and to read them back from the edit text in print and export, so
// the two uses must agree.
const QString DateFormat = u"dd/MM/yyyy"_s;

QLabel* TitleStrip(const QString& caption, const QString& name, QWidget* parent)
{
    auto* strip = Named(new QLabel(caption, parent), name);
    strip->setFixedHeight(20);
    strip->setAutoFillBackground(true);
    strip->setStyleSheet(u"background-color: rgb(187, 198, 211); padding-left: 4px;"_s);
    return strip;
}

QComboBox* PersonList(const QString& name, QWidget* parent)
{
    auto* list = Named(new QComboBox(parent), name);
    // Editable so a name can be typed. NoInsert keeps typed text from becoming an entry, which is
    // why KeyOf matches the text against the existing items.
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    return list;
}

QComboBox* DeviceList(const QString& name, QWidget* parent)
{
    auto* list = Named(new QComboBox(parent), name);
    list->addItems({u"Screen"_s, u"Printer"_s});
    return list;
}

TValue DateValue(const TDateBox& box)
{
    const QDate date = box.Date();
    // An empty or invalid date goes to the server as a typed null, not as a zero day.
    return date.isValid() ? TValue::DateTime(DateNumber::FromDate(date))
                          : TValue::Null(TFieldType::DateTime);
}

// A customer id as the server reads an item of its list: in apostrophes, and in double quotes
// as well when it holds a space, a control character, a double quote or a comma.
QString CustomerItem(const QString& id)
{
    // For example, id ABC gives 'ABC', id A B gives "'A B'", and id A"B gives "'A""B'": the inner
    // double quote is doubled and the whole item is wrapped in double quotes.
    const QString item = u"'%1'"_s.arg(id);
    const bool needsQuotes = std::any_of(item.cbegin(), item.cend(), [](QChar c) {
        return c == u' ' || c == u'"' || c == u',' || c.category() == QChar::Other_Control;
    });
    if (!needsQuotes)
        return item;
    QString quoted = item;
    return u'"' + quoted.replace(u"\""_s, u"\"\""_s) + u'"';
}
} // namespace

// The summary query is built on the shell's connection and kept apart from the shared tbGeneric
// that the date list and the export reuse.
TInvoiceFrame::TInvoiceFrame(IMainShell& shell, QWidget* parent)
    : TBaseFrame(shell, parent)
    , tbTotalReport(&shell.Data().DBConnection)
{
    BuildControls();
}

TInvoiceFrame::~TInvoiceFrame() = default;

QString TInvoiceFrame::GenerateQuestion()
{
    return u"Are you sure you want to generate invoices now? You will be notified when the "
           "invoice generation has been completed."_s;
}

QString TInvoiceFrame::ExportedMessage()
{
    return u"%1 invoice records have been exported."_s;
}

QString TInvoiceFrame::ExportFilter()
{
    return u"Text Files (*.txt)|*.txt|All Files (*.*)|*.*"_s;
}

// Every widget is created before layout begins, because section swaps in the stored person and
// due-date labels for rows that have an empty caption.
void TInvoiceFrame::BuildControls()
{
    pnlPrinting = TitleStrip(u"Invoice Printing / Exporting"_s, u"pnlPrinting"_s, this);
    lblPerson1 = Named(new QLabel(this), u"lblPerson1"_s);
    edCustomer1 = PersonList(u"edCustomer1"_s, this);
    edInvoiceDate = PersonList(u"edInvoiceDate"_s, this);
    edInvoiceNo = Named(new QLineEdit(this), u"edInvoiceNo"_s);
    edPrintDevice = DeviceList(u"edPrintDevice"_s, this);
    btnPrint = Named(new QPushButton(u"Print"_s, this), u"btnPrint"_s);
    btnExport = Named(new QPushButton(u"Export"_s, this), u"btnExport"_s);

    pnlSummaries = TitleStrip(u"Invoice Summaries"_s, u"pnlSummaries"_s, this);
    lblPerson2 = Named(new QLabel(this), u"lblPerson2"_s);
    edCustomer2 = PersonList(u"edCustomer2"_s, this);
    edTotalStart = Named(new TDateBox(this), u"edTotalStart"_s);
    edTotalEnd = Named(new TDateBox(this), u"edTotalEnd"_s);
    edPrintDevice2 = DeviceList(u"edPrintDevice2"_s, this);
    btnTotals = Named(new QPushButton(u"Print"_s, this), u"btnTotals"_s);

    pnlGeneration = TitleStrip(u"Invoice Generation"_s, u"pnlGeneration"_s, this);
    edStartDate = Named(new TDateBox(this), u"edStartDate"_s);
    edEndDate = Named(new TDateBox(this), u"edEndDate"_s);
    edAccountDate = Named(new TDateBox(this), u"edAccountDate"_s);
    lblDueDate = Named(new QLabel(u"Due Date"_s, this), u"lblDueDate"_s);
    edDueDate = Named(new TDateBox(this), u"edDueDate"_s);
    // The due date stays hidden, yet its value is still sent as the fourth customer generation
    // value; Initialise sets it to today plus 14 days.
    lblDueDate->hide();
    edDueDate->hide();
    lblPerson = Named(new QLabel(this), u"lblPerson"_s);
    edCustomer = PersonList(u"edCustomer"_s, this);
    GenerateBtn = Named(new QPushButton(u"Generate"_s, this), u"GenerateBtn"_s);

    auto* layout = new QVBoxLayout(this);
    const auto section = [&](QLabel* strip, const QList<std::pair<QString, QWidget*>>& rows,
                             const QList<QPushButton*>& buttons) {
        layout->addWidget(strip);
        auto* grid = new QGridLayout;
        int row = 0;
        for (const auto& [caption, control] : rows) {
            // Rows with a caption get a fresh label. The person lists and the due date use their
            // stored labels instead, so SetModeNames can rename them later.
            QLabel* label = caption.isEmpty() ? nullptr : new QLabel(caption, this);
            if (control == edCustomer1)
                label = lblPerson1;
            else if (control == edCustomer2)
                label = lblPerson2;
            else if (control == edCustomer)
                label = lblPerson;
            else if (control == edDueDate)
                label = lblDueDate;
            grid->addWidget(label, row, 0);
            grid->addWidget(control, row, 1);
            ++row;
        }
        auto* buttonRow = new QHBoxLayout;
        for (QPushButton* button : buttons)
            buttonRow->addWidget(button);
        buttonRow->addStretch();
        // The buttons sit in column 1, in the row after the last control, below the controls and
        // not beside them.
        grid->addLayout(buttonRow, row, 1);
        grid->setColumnStretch(1, 1);
        layout->addLayout(grid);
    };
    section(pnlPrinting,
            {{{}, edCustomer1},
             {u"Invoice Date"_s, edInvoiceDate},
             {u"Invoice No"_s, edInvoiceNo},
             {u"Print To"_s, edPrintDevice}},
            {btnPrint, btnExport});
    section(pnlSummaries,
            {{{}, edCustomer2},
             {u"Start Date"_s, edTotalStart},
             {u"End Date"_s, edTotalEnd},
             {u"Print To"_s, edPrintDevice2}},
            {btnTotals});
    section(pnlGeneration,
            {{u"Start Date"_s, edStartDate},
             {u"End Date"_s, edEndDate},
             {u"Account Date"_s, edAccountDate},
             {{}, edDueDate},
             {{}, edCustomer}},
            {GenerateBtn});
    layout->addStretch();

    connect(GenerateBtn, &QPushButton::clicked, this, &TInvoiceFrame::GenerateBtnClick);
    connect(btnPrint, &QPushButton::clicked, this, &TInvoiceFrame::btnPrintClick);
    connect(btnTotals, &QPushButton::clicked, this, &TInvoiceFrame::btnTotalsClick);
    connect(btnExport, &QPushButton::clicked, this, &TInvoiceFrame::btnExportClick);
    // A chosen entry only resets DateListFilter. The date list itself refreshes when edInvoiceDate
    // or edInvoiceNo gains focus, through eventFilter.
    for (QComboBox* list : {edCustomer1, edCustomer2})
        connect(list, &QComboBox::activated, this, &TInvoiceFrame::edCustomer1PropertiesCloseUp);
}

void TInvoiceFrame::SetModeNames()
{
    // Every mode-dependent name is set here, and the SQL builders read only these fields. In
    // driver mode the person name is the expression FirstName & ' ' & LastName, which the database
    // evaluates.
    const bool drivers = Mode == TMode::Driver;
    SetCaption(drivers ? u"Generate Driver Invoices"_s : u"Generate Customer Invoices"_s);
    for (QLabel* label : {lblPerson1, lblPerson2, lblPerson})
        label->setText(drivers ? u"Driver"_s : u"Customer"_s);
    InvoiceTable = drivers ? u"InvoicesDriver"_s : u"InvoicesCustomer"_s;
    AmountField = drivers ? u"Redemption"_s : u"Charge"_s;
    InvoiceNoField = drivers ? u"DriverInvoice"_s : u"CustomerInvoice"_s;
    PersonIDField = drivers ? u"DriverID"_s : u"CustomerID"_s;
    PersonNameExpr = drivers ? u"FirstName & ' ' & LastName"_s : u"CustomerName"_s;
    // Export covers customer invoices only; btnExportClick checks the mode as well.
    btnExport->setEnabled(!drivers);
}

void TInvoiceFrame::Initialise()
{
    TBaseFrame::Initialise();
    const QDate today = Today();
    // Generation defaults to the whole current month, the account date to today and the due date
    // to 14 days later.
    edStartDate->SetDate(QDate(today.year(), today.month(), 1));
    edEndDate->SetDate(QDate(today.year(), today.month(), today.daysInMonth()));
    edAccountDate->SetDate(today);
    edDueDate->SetDate(today.addDays(14));
    ApplyReadOnlyStyle();

    // Any InvoiceMode other than 1 means customers.
    Mode = Shell().InvoiceMode() == 1 ? TMode::Driver : TMode::Customer;
    SetModeNames();
    for (QComboBox* list : {edCustomer1, edInvoiceDate, edCustomer2, edCustomer})
        BindComboExit(*list);
    // The active drivers or customers fill edCustomer first, and that list is then copied to the
    // other two, so all three hold the same entries and keys.
    Guarded([this] {
        TMainData& data = Shell().Data();
        if (Mode == TMode::Driver)
            FillList(data.tbActiveDriver, *edCustomer, u"DriverID"_s, u"FullName"_s);
        else
            FillList(data.tbActiveCustomer, *edCustomer, u"CustomerID"_s, u"CustomerName"_s);
        CopyList(*edCustomer, *edCustomer1);
        CopyList(*edCustomer, *edCustomer2);
    });

    FirstField = edStartDate;
    edStartDate->setFocus();
    edPrintDevice->setCurrentText(u"Screen"_s);
    // Starts with no person filter, so every invoice date of the mode's table is listed. The first
    // entry, the latest date because the query sorts descending, is then selected.
    DateListFilter.clear();
    Guarded([this] {
        RefreshInvoiceDates();
        if (edInvoiceDate->count() > 0)
            edInvoiceDate->setCurrentIndex(0);
    });
}

QString TInvoiceFrame::KeyOf(const QComboBox& list)
{
    const QString text = list.currentText();
    if (text.isEmpty())
        return {};
    // MatchFixedString compares the typed text with the items regardless of letter case; when
    // nothing matches, the key comes from TListField::Current.
    const int shown = list.findText(text, Qt::MatchFixedString);
    return shown >= 0 ? TListField::At(list, shown).Key : TListField::Current(list).Key;
}

void TInvoiceFrame::RefreshInvoiceDates()
{
    TDBQuery& query = Shell().Data().tbGeneric;
    query.Close();
    // DateListFilter is a raw SQL condition built by edCustomer1PropertiesCloseUp, which quotes
    // the key there.
    QStringList sql = {u"select distinct invoicedate from %1"_s.arg(InvoiceTable)};
    if (!DateListFilter.isEmpty())
        sql << u"where %1"_s.arg(DateListFilter);
    sql << u"order by invoicedate desc"_s;
    query.SetSql(sql);
    query.Open();
    QStringList dates;
    for (query.First(); !query.Eof(); query.Next()) {
        const TDBField date = query.FieldByName(u"InvoiceDate"_s);
        // A null date becomes an empty entry, so the list keeps one entry per row.
        dates << (date.IsNull() ? QString()
                                : DateNumber::ToDate(date.AsDateTime()).toString(DateFormat));
    }
    query.Close();
    // The typed text stays; only the entries change.
    const QString text = edInvoiceDate->currentText();
    // Signals are blocked while the list is cleared and refilled. Index -1 then lets the saved
    // text come back instead of selecting the first date.
    const QSignalBlocker quiet(edInvoiceDate);
    edInvoiceDate->clear();
    edInvoiceDate->addItems(dates);
    edInvoiceDate->setCurrentIndex(-1);
    edInvoiceDate->setEditText(text);
}

void TInvoiceFrame::edCustomer1PropertiesCloseUp()
{
    const QString key = KeyOf(*edCustomer1);
    // In customer mode this gives CustomerID= followed by the key as QuotedSql renders it; an
    // empty choice clears the filter, so all dates show again.
    DateListFilter = key.isEmpty() ? QString() : u"%1=%2"_s.arg(PersonIDField, QuotedSql(key));
}

void TInvoiceFrame::edInvoiceDateEnter()
{
    Guarded([this] { RefreshInvoiceDates(); });
}

bool TInvoiceFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the date or number box refreshes the dates, so a person chosen just before narrows
    // them. The event is still passed on to the base class.
    if (event->type() == QEvent::FocusIn && (watched == edInvoiceDate || watched == edInvoiceNo))
        edInvoiceDateEnter();
    return TBaseFrame::eventFilter(watched, event);
}

TParamList TInvoiceFrame::GenerationParams() const
{
    // The values are named by position: FastAdd0 start, FastAdd1 end and FastAdd2 account date. In
    // customer mode FastAdd3 is the due date and FastAdd4 is the customer item, or empty text when
    // no customer is chosen.
    QList<TValue> values = {DateValue(*edStartDate), DateValue(*edEndDate),
                            DateValue(*edAccountDate)};
    if (Mode == TMode::Customer) {
        values << DateValue(*edDueDate);
        const QString key = KeyOf(*edCustomer);
        values << TValue::Text(key.isEmpty() ? QString() : CustomerItem(key));
    }
    TParamList params;
    for (int i = 0; i < values.size(); ++i)
        params << TParam{u"FastAdd%1"_s.arg(i), values.at(i)};
    return params;
}

void TInvoiceFrame::GenerateBtnClick()
{
    if (!Prompts().ConfirmYesNo(GenerateQuestion()))
        return;
    // The run is not awaited, but its acceptance is: a refusal (rights, dates) must reach the
    // user, which a request whose answer is dropped would not.
    Guarded([this] {
        Shell().Data().DBConnection.SendCodedParamListWithReply(
            Mode == TMode::Customer ? 1001 : 1005, GenerationParams());
    });
}

IReportOutput& TInvoiceFrame::Output()
{
    // An output set through SetReportOutput takes precedence. Otherwise one window output is made
    // on the first call and kept for later ones.
    if (FOutput)
        return *FOutput;
    if (!FWindows)
        FWindows = std::make_unique<TReportOutput>(Prompts(), this);
    return *FWindows;
}

void TInvoiceFrame::btnPrintClick()
{
    Guarded([this] {
        TBusyScope busy(Prompts());
        TInvoiceReportContext context{&Shell().Data().DBConnection,
                                      TFirmSettings::Read(TSettings::DefaultStorePath()),
                                      &Output()};
        // A blank or non-numeric invoice number becomes 0. The date is parsed with DateFormat, so
        // text not in dd/MM/yyyy leaves an invalid QDate.
        bool numbered = false;
        const int invoiceNo = edInvoiceNo->text().trimmed().toInt(&numbered);
        const QString personId = KeyOf(*edCustomer1);
        std::unique_ptr<TBaseInvoiceReport> document;
        if (Mode == TMode::Driver)
            document = std::make_unique<TDriverInvoiceReport>(context, personId, 0);
        else
            document = std::make_unique<TCustomerInvoiceReport>(context, personId, 0);
        document->PersonID = personId;
        document->InvoiceNo = numbered ? invoiceNo : 0;
        document->InvoiceDate =
            QDate::fromString(edInvoiceDate->currentText().trimmed(), DateFormat);
        // The document is kept in Documents instead of being destroyed on return, since a preview
        // may still show it. The list grows with each print for as long as the screen exists.
        Documents.push_back(std::move(document));
        Documents.back()->Print(edPrintDevice->currentText());
    });
}

QString TInvoiceFrame::SummaryFilter() const
{
    QString filter;
    QString joining;
    const QString key = KeyOf(*edCustomer2);
    if (!key.isEmpty()) {
        filter = u"%1.%2=%3"_s.arg(InvoiceTable, PersonIDField, QuotedSql(key));
        joining = u"and"_s;
    }
    // Dates go in as #MM/dd/yyyy# literals, month first, unlike the screen's DateFormat. Each
    // clause puts the joining word first; with no person chosen that word is still empty, so the
    // condition just begins with spaces.
    if (const QDate start = edTotalStart->Date(); start.isValid()) {
        filter = u"%1 %2 InvoiceDate>=%3"_s.arg(filter, joining, start.toString(u"#MM/dd/yyyy#"_s));
        joining = u"and"_s;
    }
    if (const QDate end = edTotalEnd->Date(); end.isValid())
        filter = u"%1 %2 InvoiceDate<=%3"_s.arg(filter, joining, end.toString(u"#MM/dd/yyyy#"_s));
    return filter;
}

QStringList TInvoiceFrame::SummarySql() const
{
    // Invoice numbers join the invoice table to DispatchesOld, and the amount field is summed per
    // person and invoice date. The aliases PersonID, PersonName and SumOfCharge give both modes
    // the same column names.
    QStringList sql = {
        u"SELECT %1.%2 as PersonID,%3 as PersonName,%1.InvoiceDate, Sum(DispatchesOld.%4) AS "
        "SumOfCharge"_s.arg(InvoiceTable, PersonIDField, PersonNameExpr, AmountField),
        u"FROM (%1 INNER JOIN DispatchesOld ON %1.%2 = DispatchesOld.%2)"_s.arg(InvoiceTable,
                                                                                InvoiceNoField),
        Mode == TMode::Driver
            ? u"inner join driver on invoicesdriver.driverid=driver.driverid"_s
            : u"inner join customer on invoicescustomer.customerid=customer.customerid"_s};
    if (const QString filter = SummaryFilter(); !filter.isEmpty())
        sql << u"where %1"_s.arg(filter);
    // The name expression is repeated in the grouping because it is selected without being
    // aggregated.
    sql << u"GROUP BY %1.%2,%3,%1.InvoiceDate"_s.arg(InvoiceTable, PersonIDField, PersonNameExpr);
    return sql;
}

void TInvoiceFrame::btnTotalsClick()
{
    Guarded([this] {
        TReportDocument document;
        {
            // The busy scope covers only the query and the rendering; it ends before printing or
            // previewing.
            TBusyScope busy(Prompts());
            tbTotalReport.Close();
            tbTotalReport.SetSql(SummarySql());
            tbTotalReport.Open();
            document = InvoiceSummaryReport::Render(tbTotalReport);
        }
        // Any choice other than Printer shows a preview.
        if (edPrintDevice2->currentText() == u"Printer"_s)
            Output().Print(document);
        else
            Output().Preview(document);
    });
}

QString TInvoiceFrame::ChooseExportFile(const QDate& invoiceDate)
{
    // The folder comes from the accounting settings only until the first save. After that, the
    // folder last chosen is remembered while the screen lives.
    if (FExportFolder.isEmpty())
        FExportFolder = Shell().Settings().AccountingSettings().ExportDirectory;
    // The proposed name is Kivo followed by the invoice date's year, month and day as eight
    // digits.
    const QString proposed = u"Kivo%1"_s.arg(invoiceDate.toString(u"yyyyMMdd"_s));
    const QString start =
        FExportFolder.isEmpty() ? proposed : QDir(FExportFolder).filePath(proposed);
    QString fileName = Prompts().SaveFileName(u"Save As"_s, start, ExportFilter());
    if (fileName.isEmpty())
        return {};
    // A name without an extension gets .txt: out becomes out.txt, while out.csv stays as it is.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += u".txt"_s;
    FExportFolder = QFileInfo(fileName).absolutePath();
    // The question is asked only for a new file; an existing file is replaced without asking.
    if (!QFileInfo::exists(fileName) &&
        !Prompts().ConfirmYesNo(
            u"%1\nThis file does not exist.\nDo you want to create it?"_s.arg(fileName)))
        return {};
    return fileName;
}

void TInvoiceFrame::btnExportClick()
{
    // Checks the mode in addition to the button being disabled in driver mode.
    if (Mode != TMode::Customer)
        return;
    const QString dateText = edInvoiceDate->currentText();
    // Spaces are trimmed before parsing, but the error message shows the text as typed.
    const QDate invoiceDate = QDate::fromString(dateText.trimmed(), DateFormat);
    if (!invoiceDate.isValid()) {
        Prompts().Error(u"'%1' is not a valid date"_s.arg(dateText));
        return;
    }
    const QString fileName = ChooseExportFile(invoiceDate);
    if (fileName.isEmpty())
        return;
    Guarded([&] { WriteExport(fileName, invoiceDate); });
}

void TInvoiceFrame::WriteExport(const QString& fileName, const QDate& invoiceDate)
{
    TInvoiceExport lines;
    TAccountingFile file;
    {
        TBusyScope busy(Prompts());
        TDBQuery& query = Shell().Data().tbGeneric;
        query.Close();
        // The export uses the print section's person; with no person chosen it covers every
        // customer of that date.
        query.SetSql(TInvoiceExport::Sql(KeyOf(*edCustomer1)));
        // The date is bound to the InvoiceDate parameter that Sql declares, after SetSql and
        // before Open.
        query.ParamByName(u"InvoiceDate"_s).SetAsDateTime(DateNumber::FromDate(invoiceDate));
        query.Open();
        lines.Build(query, Shell().Settings().AccountingSettings().AccountCode);
        query.Close();
        file = TAccountingFile::Encode(lines.Lines);
        QSaveFile out(fileName);
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // or short write leaves any existing file as it was.
        if (!out.open(QIODevice::WriteOnly) || out.write(file.Bytes) != file.Bytes.size() ||
            !out.commit()) {
            Prompts().Error(
                u"The file %1 could not be written: %2"_s.arg(fileName, out.errorString()));
            return;
        }
    }
    // The count covers only written records; jobs of customers without a link name are not
    // included.
    Prompts().Information(ExportedMessage().arg(lines.RecordCount));
    // Characters that Encode could not hold are reported after the success message, not instead of
    // it.
    if (!file.Replaced.isEmpty())
        Prompts().Warning(u"The export file cannot hold these characters, so each was written "
                          "as \"?\": %1"_s.arg(file.Replaced));
    // The exception list opens modally after the messages and prints through the same Output as
    // the screen.
    if (!lines.Exceptions.isEmpty()) {
        TInvoiceExportExceptionForm exceptions(lines.Exceptions, Output(), this);
        Prompts().ShowModal(exceptions);
    }
}
