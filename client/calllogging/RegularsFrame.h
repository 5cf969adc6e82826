#pragma once

#include "client/calllogging/BookingFrame.h"
#include "client/jobs/RegularJobScreen.h"

#include <functional>

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTimeEdit;
class TDBGrid;
class TDBGridView;
class TRegularJob;

// "Regular Jobs": the templates of standing bookings, all listed in a grid and edited one at
// a time in a form above it that works like a reduced call logging screen. The customer is
// found by quick search, the customer's own address fills one end by the orientation, and
// choosing both areas sets the zone count and the usual time frame.
class TRegularsFrame : public TBookingFrame, public IRegularJobScreen {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TRegularsFrame(IMainShell& shell, QWidget* parent = nullptr);
    ~TRegularsFrame() override;

    void Initialise() override;
    // Saves the entry, which stays on screen; the grid is read again whether or not the save
    // went through.
    bool SaveEntry() override;
    // Asks about unsaved changes first (Cancel keeps the entry); the new regular takes its id
    // from the server.
    bool NewEntry() override;

    // Handlers.
    // Resolves the customer box once per entry: the typed text is searched, and resolving
    // starts the time in at now and fills the customer's lists.
    void edCustomerExit();
    void edCustomerChange();
    void edCustomerPropertiesButtonClick();
    void edCustomerRef1Exit();
    // Both areas chosen: the zone count and the usual time frame.
    void edOriginAreaChange();
    void SetOrientation(QObject* sender);
    // Shows the regular of the grid's current row.
    void RegularsGridDblClick();
    void edOriginAddressExit();
    void edDestinationAddressExit();
    void edTimeFramePropertiesChange(int index);

    TRegularJob& Job() const { return *FJob; }

    // IRegularJobScreen.
    QTime TimeIn() const override;
    void SetTimeIn(const QTime& timeIn) override;
    QString OrigContact() const override;
    void SetOrigContact(const QString& contact) override;
    QString DestContact() const override;
    void SetDestContact(const QString& contact) override;
    QString ZonesText() const override;

    QLineEdit* edOrigContact = nullptr;
    QLineEdit* edDestContact = nullptr;
    QTimeEdit* edTimeIn = nullptr;
    TDBGrid* grdRegulars = nullptr;
    TDBGridView* tvRegulars = nullptr;

    // The quick search of all customers.
    bool FindCustomer(const QString& text) override;

protected:
    void EditorExit(QWidget* sender) override;
    TBaseJob& BookingJob() const override;
    // An address of the customer's list, letter case aside, brings its area along.
    bool KnownAddress(const QComboBox& address, QComboBox& area) override;

private:
    // Layout (RegularsLayout.cpp).
    void BuildControls();
    QGroupBox* BuildJobDetails();
    QGroupBox* BuildJobReference();
    TDBGrid* BuildGrid();
    void SetTabOrder();
    void ConnectHandlers();

    void RefreshGrid();

    TRegularJob* FJob = nullptr;
};
