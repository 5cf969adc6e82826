#pragma once

#include "client/customers/CustomerRates.h"
#include "client/framework/BaseFrame.h"
#include "client/people/CustomerScreen.h"
#include "client/people/CustomerUserList.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QStandardItemModel;
class QTabWidget;
class TCustomer;
class TCustomerInvoiceReport;
class TDBGrid;
class TDBGridView;
class TReportOutput;

// "Customer": one customer at a time, found by quick search: contact and address details, its
// invoices, the user groups that may book for it, its own rates and, beside them, its pricing
// exceptions by zone, by zone count and by time frame. The exceptions can be entered once the
// customer is saved, and each row is posted as it is left.
class TCustomerFrame : public TBaseFrame,
                       public ICustomerScreen,
                       public ICustomerInvoiceViewer,
                       public ICustomerGroupsDialog {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCustomerFrame(IMainShell& shell, QWidget* parent = nullptr);
    ~TCustomerFrame() override;

    static QString SelectCustomerFirstMessage();

    void Initialise() override;
    // Posts the exception row being edited first; a saved customer's exceptions are read
    // again under its id.
    bool SaveEntry() override;
    // Asks about unsaved changes first (Cancel keeps everything as shown); the exception
    // lists close and the id can be typed.
    bool NewEntry() override;
    // The customer whose id is the first key, with its exceptions, groups and invoices.
    bool ShowEntry(const QStringList& keys) override;
    // Quick search of the text among the customers (the user's own without "View All
    // Customers"); the one found or picked is shown, once the shown one's changes are saved or
    // dropped (AskSaveChanges).
    bool FindCustomer(const QString& text);
    // What the user's rights and groups let him see and change.
    void ApplyPermissions();

    // Handlers.
    void edCustomerPropertiesButtonClick();
    void edCustomerExit();
    void grdInvoiceDblClick();
    void AddUserBtnClick();
    // The customer's exceptions to and from a CSV file, and a yearly increase of its rates;
    // each change is shown before anything is written, and written whole or not at all.
    void ExportRatesClick();
    void ImportRatesClick();
    void IncreaseRatesClick();

    // ICustomerScreen.
    void ShowCustomer(const TBaseCustomer& customer) override;
    void ReadCustomer(TBaseCustomer& customer) const override;
    // ICustomerInvoiceViewer: one invoice document, made on first use and kept.
    void PreviewCustomerInvoice(const QString& customerId, int invoiceNo) override;
    // ICustomerGroupsDialog: "Assign Users/Groups to Customers".
    bool EditCustomerGroups(TCustomerUserList& users) override;

    TCustomer* Customer = nullptr;
    std::unique_ptr<TCustomerInvoiceReport> CustomerReport;

    QLineEdit* edCustomer = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsCustomerDetails = nullptr;
    QWidget* tsInvoices = nullptr;
    QWidget* tsSecurity = nullptr;
    QLineEdit* edCustomerID = nullptr;
    QLineEdit* edCustomerName = nullptr;
    QLineEdit* edLinkName = nullptr;
    QLineEdit* edContactName = nullptr;
    QLineEdit* edContactTitle = nullptr;
    QLineEdit* edPhone = nullptr;
    QLineEdit* edFax = nullptr;
    QLineEdit* edEmail = nullptr;
    QLineEdit* edStreetAddress1 = nullptr;
    QLineEdit* edStreetAddress2 = nullptr;
    QComboBox* edStreetArea = nullptr;
    QLineEdit* edBillAddress1 = nullptr;
    QLineEdit* edBillAddress2 = nullptr;
    QComboBox* edBillArea = nullptr;
    QCheckBox* edActive = nullptr;
    TDBGrid* grdInvoice = nullptr;
    TDBGridView* tvInvoice = nullptr;
    QListWidget* UserList = nullptr;
    QPushButton* AddUserBtn = nullptr;
    QCheckBox* edReferenceLocked = nullptr;
    QWidget* pnlRateDetails = nullptr;
    QDoubleSpinBox* edZoneRate = nullptr;
    QDoubleSpinBox* edZoneRedemption = nullptr;
    QLabel* lblZoneRedemption = nullptr;
    QDoubleSpinBox* edWeightCharge = nullptr;
    QLineEdit* edWeightLimit = nullptr;
    QSplitter* sptException = nullptr;
    QWidget* pnlException = nullptr;
    TDBGrid* grdZone = nullptr;
    TDBGridView* tvZone = nullptr;
    TDBGrid* grdRate = nullptr;
    TDBGridView* tvRate = nullptr;
    TDBGrid* grdTimeFrame = nullptr;
    TDBGridView* tvTimeFrame = nullptr;
    QPushButton* ExportRatesBtn = nullptr;
    QPushButton* ImportRatesBtn = nullptr;
    QPushButton* IncreaseRatesBtn = nullptr;

protected:
    void EditorExit(QWidget* sender) override;

private:
    QWidget* BuildFindBar();
    QWidget* BuildDetailsPage();
    QWidget* BuildInvoicesPage();
    QWidget* BuildSecurityPage();
    QWidget* BuildRateDetails();
    QWidget* BuildExceptions();
    void AttachRowRules();
    // The three exception lists opened on the customer's id, or closed.
    void ReopenExceptions();
    void CloseExceptions();
    void ReopenTimeFrameExceptions();
    void ReopenInvoices();
    // The id of the time frame of that name (letter case aside); empty when none has it.
    QString TimeFrameIdOf(const QString& name) const;
    void ShowUserGroups();
    QList<std::pair<QLineEdit*, QString TBaseCustomer::*>> TextEditors() const;
    QList<std::pair<QDoubleSpinBox*, double TBaseCustomer::*>> AmountEditors() const;
    QList<TDBGrid*> ExceptionGrids() const;
    // A customer is shown; else says so.
    bool CustomerShown();
    // Shows the changes and asks whether to write them; true when they were written.
    bool ConfirmAndReplace(const QString& what, const QStringList& changes,
                           const QList<CustomerRates::TException>& exceptions);

    std::unique_ptr<TReportOutput> FReportOutput;
    std::unique_ptr<QStandardItemModel> FTimeFrames;
    // An area stored on the customer that the area lists do not hold: shown as none, kept on
    // save unless the user picks one.
    QString FUnlistedStreetArea;
    QString FUnlistedBillArea;
};
