/*
 * Runs one update check at a time as a chain of steps: Start fetches the information page,
 * PageArrived parses it and decides whether to stop or go on, OfferUpdate asks the user through
 * TPrompts, BeginDownload hands the setup file to TUpdateDownload, and DownloadEnded verifies it,
 * launches it and ends the program. FBusy marks a check under way and FSilent whether it may
 * report; the paths out of a check emit Finished through End, Stop or reject. FPageReply is a
 * QPointer that is cleared before the reply is acted on, so cancelling or destruction never
 * handles it twice.
 */
#include "client/shell/CheckUpdate.h"

#include "client/framework/Settings.h"
#include "client/shell/UpdateDownload.h"
#include "client/shell/UpdateInfoViewer.h"
#include "client/shell/VersionInfo.h"
#include "client/ui/prompts/Prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// A page that takes longer than this is taken as unreachable.
constexpr int PageTimeoutMs = 30000;
constexpr int CaptionLeft = 12;
constexpr int ValueLeft = 112;
constexpr int RowHeight = 19;

// QProgressBar works in int, so byte counts are clamped to the int maximum: 3,000,000,000 becomes
// 2,147,483,647, while 5,000 stays 5,000.
int ProgressValue(qint64 bytes)
{
    return static_cast<int>(std::min<qint64>(bytes, std::numeric_limits<int>::max()));
}

} // namespace

TCheckUpdateForm::TCheckUpdateForm(TSettings& settings, TPrompts& prompts, QWidget* parent)
    : QDialog(parent)
    , grpUpdate(new QGroupBox(u"Kivo Update:"_s, this))
    , lbl_ProductName(new QLabel(grpUpdate))
    , lbl_YourVersion(new QLabel(grpUpdate))
    , lbl_WebVersion(new QLabel(grpUpdate))
    , lbl_Author(new QLabel(grpUpdate))
    , lbl_Email(new QLabel(grpUpdate))
    , lbl_File(new QLabel(this))
    , ProgressBar(new QProgressBar(this))
    , btn_Exit(new QPushButton(u"&Cancel"_s, this))
    , FSettings(settings)
    , FPrompts(prompts)
    , FNetwork(new QNetworkAccessManager(this))
    , FDownload(new TUpdateDownload(*FNetwork, this))
    , FRunningVersion(TVersionInfo::Program().FileVersion)
    , FDownloadFolder(QCoreApplication::applicationDirPath())
    , FEndProgram([] { QCoreApplication::quit(); })
{
    setObjectName(u"CheckUpdateForm"_s);
    setWindowTitle(u"Check for Update"_s);
    // A title bar without border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(FormWidth, FormHeight);
    BuildControls();
    connect(btn_Exit, &QPushButton::clicked, this, &TCheckUpdateForm::reject);
    connect(FDownload, &TUpdateDownload::Progress, this, [this](qint64 received, qint64 total) {
        // A total of zero or less means the size is not known yet, so the bar keeps the busy range
        // that BeginDownload set.
        if (total <= 0)
            return;
        ProgressBar->setRange(0, ProgressValue(total));
        ProgressBar->setValue(ProgressValue(received));
    });
    // Both a failed and a complete download arrive here; DownloadEnded tells them apart by its
    // flag.
    connect(FDownload, &TUpdateDownload::Finished, this, &TCheckUpdateForm::DownloadEnded);
}

TCheckUpdateForm::~TCheckUpdateForm()
{
    DropPageReply();
}

void TCheckUpdateForm::BuildControls()
{
    grpUpdate->setObjectName(u"grpUpdate"_s);
    grpUpdate->setGeometry(8, 8, FormWidth - 16, 120);
    const struct {
        QString Caption;
        QLabel* Value;
        QString Name;
    } rows[] = {{u"Product name:"_s, lbl_ProductName, u"lbl_ProductName"_s},
                {u"Your version:"_s, lbl_YourVersion, u"lbl_YourVersion"_s},
                {u"Available version:"_s, lbl_WebVersion, u"lbl_WebVersion"_s},
                {u"Author:"_s, lbl_Author, u"lbl_Author"_s},
                {u"E-Mail:"_s, lbl_Email, u"lbl_Email"_s}};
    // Rows start 20 pixels down and step by RowHeight, so the five value labels sit at 20, 39, 58,
    // 77 and 96 and the last ends at 115, inside the group's height of 120.
    int top = 20;
    for (const auto& row : rows) {
        auto* caption = new QLabel(row.Caption, grpUpdate);
        caption->setGeometry(CaptionLeft, top, ValueLeft - CaptionLeft, RowHeight);
        row.Value->setObjectName(row.Name);
        // The value fills the group's width right of the captions, less an 8-pixel margin.
        row.Value->setGeometry(ValueLeft, top, grpUpdate->width() - ValueLeft - 8, RowHeight);
        top += RowHeight;
    }
    lbl_File->setObjectName(u"lbl_File"_s);
    lbl_File->setGeometry(8, 136, FormWidth - 16, 16);
    ProgressBar->setObjectName(u"ProgressBar"_s);
    ProgressBar->setGeometry(8, 156, FormWidth - 16, 18);
    ProgressBar->setValue(0);
    btn_Exit->setObjectName(u"btn_Exit"_s);
    // Centred horizontally: (345 - 75) / 2 = 135.
    btn_Exit->setGeometry((FormWidth - 75) / 2, 186, 75, 25);
}

QString TCheckUpdateForm::SetupFileName()
{
    return u"zazuduved.exe"_s;
}

QString TCheckUpdateForm::LatestVersionMessage()
{
    return u"You have the latest version available."_s;
}

QString TCheckUpdateForm::UpdateQuestion(const QString& running, const QString& available)
{
    return u"You are using version %1, but version %2 is available to download.\r\nDo you want to update your application now?"_s
        .arg(running, available);
}

QString TCheckUpdateForm::ReadInfoQuestion()
{
    return u"Would you like to read the information file?"_s;
}

QString TCheckUpdateForm::DownloadingText(const QString& fileName)
{
    return u"Downloading file %1"_s.arg(fileName);
}

QString TCheckUpdateForm::UnreadableMessage(const QString& address)
{
    return u"The update information could not be read from %1."_s.arg(address);
}

QString TCheckUpdateForm::NoLocationMessage()
{
    return u"No update location has been set in the options."_s;
}

QString TCheckUpdateForm::NoChecksumMessage(const QString& address)
{
    return u"The update information at %1 publishes no checksum for the setup file, so the update cannot be installed."_s
        .arg(address);
}

QString TCheckUpdateForm::ChecksumMismatchMessage(const QString& path)
{
    return u"The downloaded file %1 does not match the published checksum and has been deleted."_s
        .arg(QDir::toNativeSeparators(path));
}

QString TCheckUpdateForm::NotStartedMessage(const QString& path)
{
    return u"The downloaded file %1 could not be started."_s.arg(QDir::toNativeSeparators(path));
}

QString TCheckUpdateForm::SetupFilePath() const
{
    return QDir(FDownloadFolder).filePath(SetupFileName());
}

void TCheckUpdateForm::Start(bool silent)
{
    if (FBusy) {
        // A second Start never restarts the fetch; it can only make the check louder: a busy
        // silent check given Start(false) becomes loud, while Start(true) on a loud check leaves
        // it loud.
        FSilent = FSilent && silent;
        return;
    }
    FSilent = silent;
    // The location is read from the settings on each check, so a changed option takes effect on
    // the next one; surrounding spaces are dropped.
    FPageAddress = FSettings.DatabaseSettings().UpdateLocation.trimmed();
    lbl_YourVersion->setText(FRunningVersion);
    if (FPageAddress.isEmpty()) {
        if (!FSilent)
            FPrompts.Error(NoLocationMessage());
        // FBusy was never set here, yet Finished is still emitted so the caller sees the check
        // end.
        emit Finished();
        return;
    }
    FBusy = true;
    QNetworkRequest request{QUrl(FPageAddress)};
    // A page transfer that stalls for 30 seconds fails with an error, which PageArrived then
    // reports as unreadable.
    request.setTransferTimeout(PageTimeoutMs);
    FPageReply = FNetwork->get(request);
    connect(FPageReply, &QNetworkReply::finished, this, &TCheckUpdateForm::PageArrived);
}

void TCheckUpdateForm::PageArrived()
{
    // The reply is taken out of FPageReply first so that reject or the destructor finds nothing to
    // abort; deleteLater is needed because this runs inside the reply's own finished signal.
    QNetworkReply* reply = FPageReply;
    FPageReply = nullptr;
    reply->deleteLater();
    // info stays empty both on a network error and when TUpdateInfo::Parse rejects the page, so
    // both are reported the same way.
    std::optional<TUpdateInfo> info;
    if (reply->error() == QNetworkReply::NoError) {
        const QByteArray page = reply->readAll();
        // The raw page is kept for the information viewer that OfferUpdate may show.
        FPageText = QString::fromUtf8(page);
        info = TUpdateInfo::Parse(page);
    }
    if (!info) {
        ReportUnreadable();
        End();
        return;
    }
    FInfo = *info;
    ShowInfo();
    if (!IsNewerVersion(FRunningVersion, FInfo.Version)) {
        if (!FSilent)
            FPrompts.Information(LatestVersionMessage());
        End();
        return;
    }
    // Without a digest the download could never be run: offer nothing.
    if (FInfo.SHA256.isEmpty()) {
        if (!FSilent)
            FPrompts.Error(NoChecksumMessage(FPageAddress));
        End();
        return;
    }
    OfferUpdate();
}

void TCheckUpdateForm::ShowInfo()
{
    lbl_ProductName->setText(FInfo.Product);
    lbl_YourVersion->setText(FRunningVersion);
    lbl_WebVersion->setText(FInfo.Version);
    lbl_Author->setText(FInfo.Author);
    lbl_Email->setText(FInfo.Email);
}

void TCheckUpdateForm::OfferUpdate()
{
    // A refusal ends the check while the window is still hidden.
    if (!FPrompts.ConfirmYesNo(UpdateQuestion(FRunningVersion, FInfo.Version))) {
        End();
        return;
    }
    // The window first appears here, after agreement; its labels already hold the page's details
    // from ShowInfo.
    show();
    // Cancelling the information viewer gives up the update.
    if (FPrompts.ConfirmYesNo(ReadInfoQuestion()) && !ShowPage()) {
        End();
        return;
    }
    // Declining to read the information leads straight to the download.
    BeginDownload();
}

bool TCheckUpdateForm::ShowPage()
{
    TUpdateInfoViewer viewer(FPageText, this);
    return FPrompts.ShowModal(viewer) == QDialog::Accepted;
}

void TCheckUpdateForm::BeginDownload()
{
    // The download entry is resolved against the page address, so a bare file name is taken from
    // the page's own folder, while an absolute address is used as it stands.
    const QUrl address = QUrl(FPageAddress).resolved(QUrl(FInfo.Download));
    lbl_File->setText(DownloadingText(address.fileName()));
    // Busy until the size is known.
    ProgressBar->setRange(0, 0);
    if (!FDownload->Start(address, SetupFilePath())) {
        lbl_File->clear();
        // A failed start sets a range of 0 to 1 so the bar stops showing busy; Stop then keeps the
        // window open.
        ProgressBar->setRange(0, 1);
        Stop();
    }
}

void TCheckUpdateForm::DownloadEnded(bool complete)
{
    // An incomplete download ends the check but leaves the window open as it is.
    if (!complete) {
        Stop();
        return;
    }
    const QString path = SetupFilePath();
    if (!Verified()) {
        // A file that does not match is deleted before the error is shown; this error and the one
        // below are shown even on a silent check.
        QFile::remove(path);
        FPrompts.Error(ChecksumMismatchMessage(path));
        End();
        return;
    }
    if (!Launch()) {
        FPrompts.Error(NotStartedMessage(path));
        End();
        return;
    }
    // End runs first, so the window hides and Finished is emitted before FEndProgram, which by
    // default quits the application.
    End();
    FEndProgram();
}

bool TCheckUpdateForm::Verified() const
{
    // The published digest is lowercased before an exact text comparison with the result of
    // TUpdateDownload::Sha256Of; an empty digest never counts as a match.
    const QString published = FInfo.SHA256.toLower();
    return !published.isEmpty() && TUpdateDownload::Sha256Of(SetupFilePath()) == published;
}

bool TCheckUpdateForm::Launch() const
{
    const QString path = SetupFilePath();
    // Execute permission is added for every class of user, since a freshly written file may lack
    // it and the process could not be started without it.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner |
                                    QFileDevice::ExeUser | QFileDevice::ExeGroup |
                                    QFileDevice::ExeOther);
    // RunParameters is split as a command line, so a quoted part stays one argument; the setup
    // program runs detached in the download folder, and the result only tells whether it started.
    return QProcess::startDetached(path, QProcess::splitCommand(FInfo.RunParameters),
                                   FDownloadFolder);
}

void TCheckUpdateForm::ReportUnreadable()
{
    if (!FSilent)
        FPrompts.Error(UnreadableMessage(FPageAddress));
}

void TCheckUpdateForm::reject()
{
    // Whether a check was under way is read before it is cleared, so Finished is emitted for a
    // cancelled check but not when an idle window is closed.
    const bool wasBusy = FBusy;
    DropPageReply();
    FDownload->Abort();
    FBusy = false;
    QDialog::reject();
    if (wasBusy)
        emit Finished();
}

void TCheckUpdateForm::DropPageReply()
{
    if (!FPageReply)
        return;
    QNetworkReply* reply = FPageReply;
    FPageReply = nullptr;
    // Disconnecting before abort matters: aborting makes the reply finish, which would otherwise
    // run PageArrived and report the page unreadable.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void TCheckUpdateForm::End()
{
    FBusy = false;
    hide();
    emit Finished();
}

void TCheckUpdateForm::Stop()
{
    FBusy = false;
    emit Finished();
}
