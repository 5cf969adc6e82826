/*
 * Holds the firm details printed on invoices. Exchange ties each field to a key of the section
 * with the demo value as its default, so Read fills a fresh instance from the settings file's Firm
 * section. Logo returns the configured picture or one drawn in code.
 */
#include "client/invoicing/FirmSettings.h"

#include "client/framework/SettingsSection.h"

#include <QPainter>
#include <QPainterPath>
#include <QSettings>

using namespace Qt::Literals::StringLiterals;

namespace {

// A parcel with a speed stripe, drawn here so that no picture file has to ship.
QImage OwnLogo()
{
    // The transparent fill is needed because a new QImage's pixels are uninitialised.
    QImage image(600, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0x1f, 0x4e, 0x8c);
    const QColor orange(0xf0, 0x8a, 0x24);
    painter.setPen(Qt::NoPen);
    // Three bars, each 25 further right, 45 lower and 25 shorter: widths 120, 95 and 70, the
    // middle one orange.
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(i == 1 ? orange : blue);
        painter.drawRoundedRect(QRectF(10 + i * 25, 95 + i * 45, 120 - i * 25, 22), 11, 11);
    }
    painter.setBrush(blue);
    painter.drawRoundedRect(QRectF(150, 40, 200, 200), 24, 24);
    painter.setBrush(orange);
    // The 30 wide stripe is centred on the 200 wide box: 235 + 15 = 250 = 150 + 100.
    painter.drawRect(QRectF(235, 40, 30, 200));
    painter.setPen(blue);
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(150);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(370, 40, 230, 200), Qt::AlignLeft | Qt::AlignVCenter, u"K"_s);
    return image;
}

} // namespace

QString TFirmSettings::SectionName()
{
    return u"Firm"_s;
}

void TFirmSettings::Exchange(TSettingsSection& section)
{
    // The demo firm is made on each Exchange so that every key's default is its demo value.
    const TFirmSettings demo = Demo();
    section.Text(u"Name"_s, Name, demo.Name);
    section.Text(u"Address1"_s, Address1, demo.Address1);
    section.Text(u"Address2"_s, Address2, demo.Address2);
    section.Text(u"City"_s, City, demo.City);
    section.Text(u"Phone"_s, Phone, demo.Phone);
    section.Text(u"Fax"_s, Fax, demo.Fax);
    section.Text(u"GSTNumber"_s, GSTNumber, demo.GSTNumber);
    section.Text(u"LogoFile"_s, LogoFile, demo.LogoFile);
}

TFirmSettings TFirmSettings::Read(const QString& storePath)
{
    QSettings store(storePath, QSettings::IniFormat);
    TFirmSettings firm;
    TSettingsSection section(&store, TSettingsSection::TMode::Read, SectionName());
    firm.Exchange(section);
    return firm;
}

TFirmSettings TFirmSettings::Demo()
{
    TFirmSettings firm;
    firm.Name = u"Kivo Couriers Ltd"_s;
    firm.Address1 = u"PO Box 4127"_s;
    firm.Address2 = u"Shortland Street"_s;
    firm.City = u"Auckland 1140"_s;
    firm.Phone = u"09 555 0100"_s;
    firm.Fax = u"09 555 0199"_s;
    firm.GSTNumber = u"112-233-445"_s;
    return firm;
}

QImage TFirmSettings::Logo() const
{
    QImage image;
    // A file that fails to load falls back to the drawn logo without any message.
    if (!LogoFile.isEmpty() && image.load(LogoFile))
        return image;
    // A function-local static: drawn once on first need, then returned as a copy.
    static const QImage own = OwnLogo();
    return own;
}
