#include "client/calllogging/BookingFrame.h"

#include "client/framework/ListField.h"
#include "client/framework/ScreenControls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

using ScreenControls::ShowText;

TBookingFrame::TBookingFrame(IMainShell& shell, QWidget* parent)
    : TBaseFrame(shell, parent)
{}

void TBookingFrame::ShowCustomer(const QString& customerName)
{
    edCustomer->setText(customerName);
}

QString TBookingFrame::CustomerRef1() const
{
    return edCustomerRef1->currentText();
}

void TBookingFrame::SetCustomerRef1(const QString& reference)
{
    ShowText(*edCustomerRef1, reference);
}

QString TBookingFrame::OriginAddress() const
{
    return edOriginAddress->currentText();
}

void TBookingFrame::SetOriginAddress(const QString& address)
{
    ShowText(*edOriginAddress, address);
}

QString TBookingFrame::OriginArea() const
{
    return edOriginArea->currentText();
}

void TBookingFrame::SetOriginArea(const QString& area)
{
    ShowText(*edOriginArea, area);
}

QString TBookingFrame::DestinationAddress() const
{
    return edDestinationAddress->currentText();
}

void TBookingFrame::SetDestinationAddress(const QString& address)
{
    ShowText(*edDestinationAddress, address);
}

QString TBookingFrame::DestinationArea() const
{
    return edDestinationArea->currentText();
}

void TBookingFrame::SetDestinationArea(const QString& area)
{
    ShowText(*edDestinationArea, area);
}

std::optional<QString> TBookingFrame::TimeFrameID() const
{
    const QString shown = edTimeFrame->currentText();
    if (shown.isEmpty())
        return std::nullopt;
    return TListField::At(*edTimeFrame, edTimeFrame->findText(shown, Qt::MatchFixedString)).Key;
}

void TBookingFrame::SetTimeFrameID(const QString& timeFrameId)
{
    edTimeFrame->setCurrentIndex(
        timeFrameId.isEmpty() ? -1 : TListField::IndexOf(*edTimeFrame, timeFrameId));
}

int TBookingFrame::OrientationCode() const
{
    const QList<QRadioButton*> radios = OrientationRadios();
    for (int code = 0; code < radios.size(); ++code) {
        if (radios.at(code)->isChecked())
            return code;
    }
    return -1;
}

void TBookingFrame::SetOrientationCode(int code)
{
    if (QRadioButton* radio = OrientationRadios().value(code))
        radio->setChecked(true);
}

QString TBookingFrame::Notes() const
{
    return edNotes->toPlainText();
}

void TBookingFrame::SetNotes(const QString& notes)
{
    edNotes->setPlainText(notes);
}
