#pragma once

#include "client/calllogging/BookingFrame.h"
#include "client/jobs/JobScreen.h"

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;
class TJob;

// "Call Logging": books a job while the customer is on the phone. The customer is found by
// part of a name, the customer's own address fills the pick-up or delivery end by the
// orientation, remembered addresses and references are offered, and leaving the destination
// area prices the job. Saving stamps the time of the call and starts the next entry.
class TCallLoggingFrame : public TBookingFrame, public IJobScreen {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCallLoggingFrame(IMainShell& shell, QWidget* parent = nullptr);
    ~TCallLoggingFrame() override;

    static QString NoResultsMessage();
    static QString ReferenceRequiredMessage();
    // What a call-out job pays the driver.
    static constexpr double CallOutRedemption = 2.75;
    static constexpr int NoteLimit = 160;

    void Initialise() override;
    // Stamps a new job with the moment of saving, insists on a reference, saves and starts
    // the next entry.
    bool SaveEntry() override;
    // Asks about unsaved changes first (Cancel keeps the entry). Always false: there is no
    // record to show afterwards.
    bool NewEntry() override;
    // Alt with keypad 1, 2 or 3 picks the orientation.
    void FrameKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift) override;

    // Shows the job of the reference on the day (a date and time text) from the live or the
    // archived jobs; an invoiced job is shown read only. False when it could not be loaded.
    bool ShowJob(const QString& jobRef, const QString& dateIn, bool archived);
    // Resolves the customer box once per entry: the typed text is searched, and the first
    // resolving fetches the job reference and the customer's lists.
    void SearchForCustomer(QObject* sender);
    void UpdateTotalCost();
    void SetOrientation(QObject* sender);
    void ChangeAddress();
    // Prices the job once both areas are chosen.
    void AreasChanged();
    void FillAreaLists();
    // Looks the text up among the active customers (the user's own without "View All
    // Customers").
    bool FindCustomer(const QString& text) override;
    void ApplyPermissions();
    // "(n)": characters left for the notes beside the summary a driver's message carries.
    void RefreshNoteSize();

    TJob& Job() const { return *FJob; }

    // IJobScreen (CallLoggingScreen.cpp).
    QString JobRefText() const override;
    void ShowJobRef(const QString& jobRef, const QString& fullJobRef) override;
    QDateTime DateIn() const override;
    void SetDateIn(const QDateTime& dateIn) override;
    QString TimeInText() const override;
    QString TimeCancelledText() const override;
    void ShowTimes(const QString& timeIn, const QString& timeOut, const QString& timeAcknowledged,
                   const QString& timeDelivered, const QString& timeCancelled) override;
    void ShowDriver(const QString& driverId, const QString& driverInvoice) override;
    QString CustomerInvoice() const override;
    void SetCustomerInvoice(const QString& invoice) override;
    QString Contact() const override;
    void SetContact(const QString& contact) override;
    QString CustomerRef2() const override;
    void SetCustomerRef2(const QString& reference) override;
    QString SignedFor() const override;
    void SetSignedFor(const QString& signedFor) override;
    bool Cancelled() const override;
    void SetCancelled(bool cancelled) override;
    void ShowStatus(TJobStatus status) override;
    void ShowFlags(bool callOut, bool vanHire) override;
    void ShowWeight(const QString& kilograms) override;
    void ShowZones(const QString& zones) override;
    void ShowAmounts(double callOutCharge, double vanHireCharge, double weightCharge, double charge,
                     double redemption) override;

    QString LastCustomerName;
    QString LastCustomerRef;

    QGroupBox* pnlDriver = nullptr;
    QGroupBox* pnlJobTiming = nullptr;
    QGroupBox* grpJobStatus = nullptr;
    QGroupBox* pnlZoneDetails = nullptr;
    QGroupBox* pnlFlags = nullptr;
    QGroupBox* pnlExtraCharges = nullptr;
    QGroupBox* pnlInvoiceDetails = nullptr;

    QToolButton* btnEditReference = nullptr;
    QToolButton* btnEditAddress1 = nullptr;
    QToolButton* btnEditAddress2 = nullptr;
    QCheckBox* edLocalOnly = nullptr;
    QLineEdit* edCustomerRef2 = nullptr;
    QLineEdit* edContact = nullptr;
    QLabel* lblNoteSize = nullptr;
    QLineEdit* edSignedFor = nullptr;
    QRadioButton* edReady = nullptr;
    QRadioButton* edAck = nullptr;
    QRadioButton* edDelivered = nullptr;
    QDateTimeEdit* edDateIn = nullptr;
    QLineEdit* edJobRef = nullptr;
    QLineEdit* edFullJobRef = nullptr;
    QLabel* lblTest1 = nullptr;
    QLabel* lblTest2 = nullptr;
    QLineEdit* edDriver = nullptr;
    QDoubleSpinBox* edRedemption = nullptr;
    QLineEdit* edDriverInvoice = nullptr;
    QLineEdit* edTimeIn = nullptr;
    QLineEdit* edTimeOut = nullptr;
    QLineEdit* edTimeAcknowledged = nullptr;
    QLineEdit* edTimeDelivered = nullptr;
    QLineEdit* edTimeCancelled = nullptr;
    QDoubleSpinBox* edCharge = nullptr;
    QCheckBox* edCallOut = nullptr;
    QCheckBox* edVanHire = nullptr;
    QCheckBox* edCancelled = nullptr;
    QDoubleSpinBox* edCallOutCharge = nullptr;
    QDoubleSpinBox* edVanHireCharge = nullptr;
    QLineEdit* edWeight = nullptr;
    QDoubleSpinBox* edWeightCharge = nullptr;
    QDoubleSpinBox* edTotalCost = nullptr;
    QLineEdit* edCustomerInvoice = nullptr;

protected:
    // The exit handlers of the customer, reference, address and destination area boxes.
    void EditorExit(QWidget* sender) override;
    // Runs now the exit handlers of boxes the focus has just left, which would otherwise run
    // after the step at hand.
    void RunPendingExits();
    void TimeFrameExit();
    TBaseJob& BookingJob() const override;
    // An area from the customer outside the local areas widens the lists to all areas.
    void PrepareAreas(TJobOrientation orientation) override;
    // The area of an address the customer has on file (LookupAddressArea).
    bool KnownAddress(const QComboBox& address, QComboBox& area) override;
    void ShowCharges() override;
    // Ctrl+Space in the customer box repeats the previous entry's customer and reference.
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Layout (CallLoggingLayout.cpp).
    void BuildControls();
    QGroupBox* BuildJobReference();
    QGroupBox* BuildDriver();
    QGroupBox* BuildJobTiming();
    QGroupBox* BuildJobDetails();
    QGroupBox* BuildJobStatus();
    QGroupBox* BuildZoneDetails();
    QGroupBox* BuildFlags();
    QGroupBox* BuildExtraCharges();
    QGroupBox* BuildInvoiceDetails();
    void SetJobDetailsTabOrder();
    void ConnectHandlers();
    void ConnectChargeHandlers();

    // Handlers (CallLoggingHandlers.cpp).
    void CustomerChange();
    void CallOutClick();
    void VanHireClick();
    void WeightChange(const QString& text);
    void ZonesChange();
    void CancelledClick();
    void LocalOnlyClick();
    void DestinationAreaExit();
    bool LookupAddressArea(const QString& address, QComboBox& area);
    bool CheckReference();
    void RepeatLastCustomer();
    bool SkipFilledOrigin(int& key, Qt::KeyboardModifiers shift);
    void EditReferencesClick();
    void EditAddressesClick();
    void ShowCallOutCharge();
    void ShowVanHireCharge();
    QString NoteSummary() const;
    // Re-applies what permissions and read-only looks decide, and the fixed tab stops.
    void ApplyLook();

    void SetDetailsEditable(bool editable);
    void MakeEditable();

    TJob* FJob = nullptr;
    // The detail bands were made read only for an invoiced job.
    bool FReadOnlyShown = false;
};
