#pragma once

#include "client/calllogging/ZonePickerDialog.h"
#include "client/framework/BaseFrame.h"
#include "client/jobs/BookingScreen.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

// Base of the two booking screens (call logging and regular jobs): the controls they share,
// shown to their records through IBookingScreen, and the zone picker their jobs use.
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

protected:
    // The radios of the orientation codes, From first.
    QList<QRadioButton*> OrientationRadios() const { return {edFrom, edTo, edNeither}; }

    TZonePickerDialog FZonePicker{Prompts(), this};
};
