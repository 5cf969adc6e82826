#pragma once

#include "client/calllogging/ZonePickerDialog.h"
#include "client/framework/BaseFrame.h"
#include "client/jobs/BookingScreen.h"
#include "client/jobs/JobOrientation.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class TBaseJob;

// Base of the two booking screens (call logging and regular jobs): the controls they share,
// shown to their records through IBookingScreen, the zone picker their jobs use, and what both
// do with those controls: resolving the customer, the customer's lists, the route's ends by
// orientation, the reference and address checks on leaving a box, areas to zones to time frame.
class TBookingFrame : public TBaseFrame, public virtual IBookingScreen {
    Q_OBJECT
public:
    explicit TBookingFrame(IMainShell& shell, QWidget* parent = nullptr);

    // IBookingScreen.
    void ShowCustomer(const QString& customerName) override;
    QString CustomerRef1() const override;
    void SetCustomerRef1(const QString& reference) override;
    QString OriginAddress() const override;
    void SetOriginAddress(const QString& address) override;
    QString OriginArea() const override;
    void SetOriginArea(const QString& area) override;
    QString DestinationAddress() const override;
    void SetDestinationAddress(const QString& address) override;
    QString DestinationArea() const override;
    void SetDestinationArea(const QString& area) override;
    std::optional<QString> TimeFrameID() const override;
    void SetTimeFrameID(const QString& timeFrameId) override;
    int OrientationCode() const override;
    void SetOrientationCode(int code) override;
    QString Notes() const override;
    void SetNotes(const QString& notes) override;

    // The customer box was typed in since it was last resolved; it has been resolved in this
    // entry.
    bool CustomerChanged = false;
    bool CustomerResolved = false;

    QGroupBox* pnlJobDetails = nullptr;
    QGroupBox* pnlJobReference = nullptr;
    QGroupBox* grpOrientation = nullptr;
    QLineEdit* edCustomer = nullptr;
    QAction* actFindCustomer = nullptr;
    QComboBox* edCustomerRef1 = nullptr;
    QComboBox* edOriginAddress = nullptr;
    QComboBox* edOriginArea = nullptr;
    QComboBox* edDestinationAddress = nullptr;
    QComboBox* edDestinationArea = nullptr;
    QComboBox* edTimeFrame = nullptr;
    QPlainTextEdit* edNotes = nullptr;
    QRadioButton* edFrom = nullptr;
    QRadioButton* edTo = nullptr;
    QRadioButton* edNeither = nullptr;
    QLineEdit* edZones = nullptr;

    // Looks the text up as the screen's quick search does and loads the customer found or
    // picked; false when none was taken.
    virtual bool FindCustomer(const QString& text) = 0;
    // Fills the reference list and both address lists with the resolved customer's own.
    void LoadCustomerLists();
    // The customer's street address into the end the orientation gives; only when the
    // customer box was typed in this entry.
    void DefaultAddresses(bool moveFocus);

protected:
    // The record the screen books.
    virtual TBaseJob& BookingJob() const = 0;
    // The customer box was typed in: the entry is changed and the customer must be resolved
    // again. False (nothing done) unless the screen is idle.
    bool CustomerTyped();
    // Resolves the customer box once per entry: a typed text is searched, and a failed search
    // keeps the focus in the box. True when the customer became resolved just now, for the
    // screen to fill in what follows from it.
    bool ResolveCustomer();
    TJobOrientation SelectedOrientation() const;
    // The chosen orientation is about to put the customer's street area into an area box.
    virtual void PrepareAreas(TJobOrientation) {}
    // The address lists again from the customer's addresses, keyed by their areas.
    void RefreshAddressLists();
    // A locked list takes no new references, and an empty box has none to remember.
    void ReferenceExit();
    // Leaving an address box of an entry being edited: a known address brings its area
    // along (KnownAddress); any other is remembered on save.
    void AddressExit(QComboBox& address, QComboBox& area, bool& newAddress);
    virtual bool KnownAddress(const QComboBox& address, QComboBox& area) = 0;
    // Both areas are the entries given: the record takes them and their zones, the zone count
    // is shown (the zone picker may ask) and the usual time frame selected.
    void ApplyAreas(int origin, int destination);
    // A time frame picked from the list (ignored unless idle): the record takes it and is
    // priced again, then ShowCharges.
    void TimeFrameChange(int index);
    virtual void ShowCharges() {}
    // The customer box with its find button, in the band given.
    void BuildCustomerBox(QWidget* band);
    QGroupBox* BuildOrientation();

    // The radios of the orientation codes, From first.
    QList<QRadioButton*> OrientationRadios() const { return {edFrom, edTo, edNeither}; }

    TZonePickerDialog FZonePicker{Prompts(), this};
};
