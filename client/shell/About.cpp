#include "client/shell/About.h"

#include "client/shell/VersionInfo.h"
#include "client/ui/prompts/Named.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int LogoSize = 32;
constexpr int TextLeft = 56;

QByteArray ReadMemInfo()
{
    QFile file(u"/proc/meminfo"_s);
    // If the file cannot be opened the result is empty, and MemInfoKBytes then gives 0 for both
    // memory values.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TAboutForm::TAboutForm(QWidget* parent)
    : TAboutForm(TVersionInfo::Program(), parent)
{}

TAboutForm::TAboutForm(const TVersionInfo& version, QWidget* parent)
    : QDialog(parent)
    , imgLogo(Named(new QLabel(this), u"imgLogo"_s))
    , AppName(Named(new QLabel(this), u"AppName"_s))
    , CopyrightLabel(Named(new QLabel(this), u"CopyrightLabel"_s))
    , lblWindowsVersion(Named(new QLabel(this), u"lblWindowsVersion"_s))
    , lblTotalMemory(Named(new QLabel(this), u"lblTotalMemory"_s))
    , lblAvailableMemory(Named(new QLabel(this), u"lblAvailableMemory"_s))
    , lblEmail(Named(new QLabel(version.Email, this), u"lblEmail"_s))
    , lblPhone(Named(new QLabel(version.Phone, this), u"lblPhone"_s))
    , OkBtn(Named(new QPushButton(u"Close"_s, this), u"OkBtn"_s))
    , FOpenUrl([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    setObjectName(u"AboutForm"_s);
    setWindowTitle(u"About"_s);
    // A tool window without border icons.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(FormWidth, FormHeight);
    AppName->setText(version.ProductName + u" Version "_s + version.FileVersion);
    CopyrightLabel->setText(version.LegalCopyright);
    imgLogo->setPixmap(QApplication::windowIcon().pixmap(LogoSize, LogoSize));
    BuildControls();
    FillSystemInfo();
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    // Key preview: a key pressed on any control reaches the form first.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

TAboutForm::~TAboutForm() = default;

void TAboutForm::BuildControls()
{
    imgLogo->setGeometry(12, 12, LogoSize, LogoSize);
    QFont bold = AppName->font();
    bold.setBold(true);
    AppName->setFont(bold);
    // Leaves a 12-pixel right margin; TextLeft 56 is the logo's right edge at 44 plus a 12-pixel
    // gap.
    const int width = FormWidth - TextLeft - 12;
    AppName->setGeometry(TextLeft, 10, width, 18);
    CopyrightLabel->setGeometry(TextLeft, 30, width, 18);
    lblWindowsVersion->setGeometry(TextLeft, 56, width, 16);
    lblTotalMemory->setGeometry(TextLeft, 74, width, 16);
    lblAvailableMemory->setGeometry(TextLeft, 92, width, 16);
    auto* emailCaption = new QLabel(u"Email:"_s, this);
    emailCaption->setGeometry(TextLeft, 118, 44, 16);
    lblEmail->setGeometry(TextLeft + 46, 118, 200, 16);
    QFont link = lblEmail->font();
    link.setUnderline(true);
    lblEmail->setFont(link);
    lblEmail->setStyleSheet(u"color: blue"_s);
    lblEmail->setCursor(Qt::PointingHandCursor);
    auto* phoneCaption = new QLabel(u"Phone:"_s, this);
    phoneCaption->setGeometry(TextLeft, 136, 44, 16);
    lblPhone->setGeometry(TextLeft + 46, 136, 200, 16);
    OkBtn->setDefault(true);
    // 87 is 75 width plus 12 and 37 is 25 height plus 12, so the button sits 12 pixels in from the
    // bottom-right corner.
    OkBtn->setGeometry(FormWidth - 87, FormHeight - 37, 75, 25);
}

void TAboutForm::FillSystemInfo()
{
    lblWindowsVersion->setText(
        WindowsVersionText(QSysInfo::prettyProductName(), QSysInfo::kernelVersion()));
    const QByteArray memInfo = ReadMemInfo();
    lblTotalMemory->setText(MemoryText(u"Total Memory"_s, MemInfoKBytes(memInfo, "MemTotal")));
    lblAvailableMemory->setText(
        MemoryText(u"Available Memory"_s, MemInfoKBytes(memInfo, "MemAvailable")));
}

QString TAboutForm::WindowsVersionText(const QString& productName, const QString& kernelVersion)
{
    return u"%1 (Build %2)"_s.arg(productName, QString::number(KernelBuildNumber(kernelVersion)));
}

int TAboutForm::KernelBuildNumber(const QString& kernelVersion)
{
    // Matches one to three dot-separated leading numbers, so "6.8.0-45-generic" yields 6, 8 and 0
    // and ignores the rest.
    static const QRegularExpression numbers(u"^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"_s);
    const QRegularExpressionMatch match = numbers.match(kernelVersion.trimmed());
    if (!match.hasMatch())
        return 0;
    const int major = match.captured(1).toInt();
    const int minor = match.captured(2).toInt();
    // Only the patch is capped at 255. "5.15.0" gives (5 << 16) + (15 << 8) + 0 = 331520, "6.8"
    // gives 395264 because a missing part reads as 0, and text with no leading digit gives 0.
    const int patch = std::min(match.captured(3).toInt(), 255);
    return (major << 16) + (minor << 8) + patch;
}

QString TAboutForm::MemoryText(const QString& caption, qint64 kbytes)
{
    // Separators even where the locale would leave them out (the C locale).
    QLocale locale;
    // 16318480 becomes "16,318,480" in the C locale, giving "Total Memory: 16,318,480 KBytes".
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return u"%1: %2 KBytes"_s.arg(caption, locale.toString(kbytes));
}

qint64 TAboutForm::MemInfoKBytes(const QByteArray& memInfo, const QByteArray& name)
{
    const QList<QByteArray> lines = memInfo.split('\n');
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        // Lines without a colon are skipped, and the key is compared after trimming, exactly and
        // case-sensitively.
        if (colon < 0 || line.left(colon).trimmed() != name)
            continue;
        // The value is the first word after the colon, so "MemTotal:  16318480 kB" gives 16318480;
        // a key never found or a value that is not a number gives 0.
        const QList<QByteArray> words = line.mid(colon + 1).simplified().split(' ');
        return words.value(0).toLongLong();
    }
    return 0;
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event)
{
    // Any key on a filtered control closes the dialog and is consumed, so the control never acts
    // on it.
    if (event->type() == QEvent::KeyPress) {
        accept();
        return true;
    }
    // Only a left-button release on the email label opens mail; other events pass on to the
    // dialog.
    if (watched == lblEmail && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        FOpenUrl(QUrl(u"mailto:%1"_s.arg(lblEmail->text())));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutForm::keyPressEvent(QKeyEvent* event)
{
    // Keys that reach the form itself close it too, including when no child has focus.
    event->accept();
    accept();
}
