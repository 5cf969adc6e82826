#pragma once

#include "client/framework/BaseFrame.h"
#include "client/people/BaseDriver.h"
#include "client/people/DriverScreen.h"
#include "client/report/ReportOutputWindows.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSplitter;
class QTabWidget;
class TDBGrid;
class TDBGridView;
class TDriver;

// The firm's drivers: the details of one driver and its redemption invoices on the left, the
// list of all drivers on the right. A driver is shown by double-clicking the list; new
// drivers are numbered when saved.
class TDriverFrame : public TBaseFrame, public IDriverScreen {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDriverFrame(IMainShell& shell, QWidget* parent = nullptr);

    // Creates the record, reopens the driver list, fills the City list and shows the details.
    void Initialise() override;
    // IDriverScreen.
    void ShowDriver(const TBaseDriver& driver) override;
    void ReadDriver(TBaseDriver& driver) const override;
    // Saves from the driver list's point of view, so the editor left is posted; the id
    // (a new driver's number) is shown and the list reread.
    bool SaveEntry() override;
    // Asks about unsaved changes first; the invoice list keeps the previous driver's invoices.
    bool NewEntry() override;
    // The driver whose id is the first key.
    bool ShowEntry(const QStringList& keys) override;

    // The list's current driver becomes the entry, whatever the shown one's changes.
    void ShowListedDriver();
    void DriversGridDblClick();
    void grdInvoiceDblClick();

    TDriver* Driver = nullptr;

    QSplitter* Splitter;
    QTabWidget* PageControl1;
    QWidget* tsDriverDetails;
    QWidget* tsInvoices;
    QLineEdit* edDriverID;
    QLineEdit* edFirstName;
    QLineEdit* edLastName;
    QLineEdit* edPhone;
    QLineEdit* edPagerNumber;
    QLineEdit* edMobile;
    QLineEdit* edGSTNumber;
    QLineEdit* edEmail;
    QLineEdit* edDomain;
    QCheckBox* edCompanyDriver;
    QLineEdit* edStreetAddress1;
    QLineEdit* edStreetAddress2;
    QComboBox* edStreetArea;
    QCheckBox* edActive;
    TDBGrid* grdInvoice;
    TDBGridView* tvInvoice;
    TDBGrid* DriversGrid;
    TDBGridView* tvDriver;

private:
    // The preview windows of the driver's invoices open beside this screen.
    std::unique_ptr<TReportOutput> FReportOutput;
    // The line edits and the driver's members they show.
    QList<std::pair<QLineEdit*, QString TBaseDriver::*>> TextEditors() const;
    QWidget* MakeDetailsPage();
    QWidget* MakeInvoicesPage();
    void MakeDriverList();
    void ReopenDriverList();
    void ReopenInvoices();
};
