#pragma once

#include "client/shell/UpdateInfo.h"

#include <QDialog>
#include <QNetworkReply>
#include <QPointer>
#include <functional>

class QGroupBox;
class QLabel;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;
class TPrompts;
class TSettings;
class TUpdateDownload;

// The update check: reads the information page at the setting "UpdateLocation", compares
// its version with the running one and, when the user agrees, downloads the setup program,
// checks it against the page's published SHA-256, starts it and ends the program. The
// window itself appears only once the user has agreed to update; the main window creates it
// once and starts every check on it.
class TCheckUpdateForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int FormWidth = 345;
    static constexpr int FormHeight = 224;

    TCheckUpdateForm(TSettings& settings, TPrompts& prompts, QWidget* parent = nullptr);
    ~TCheckUpdateForm() override;

    // The name the setup program is saved under.
    static QString SetupFileName();
    static QString LatestVersionMessage();
    static QString UpdateQuestion(const QString& running, const QString& available);
    static QString ReadInfoQuestion();
    static QString DownloadingText(const QString& fileName);
    static QString UnreadableMessage(const QString& address);
    static QString NoLocationMessage();
    static QString NoChecksumMessage(const QString& address);
    static QString ChecksumMismatchMessage(const QString& path);
    static QString NotStartedMessage(const QString& path);

    // Starts a check. A silent check says nothing when there is no update or the page
    // cannot be read. While a check is under way another start only makes it report.
    void Start(bool silent);
    bool Busy() const { return FBusy; }
    bool Silent() const { return FSilent; }
    // What the page said last.
    const TUpdateInfo& Info() const { return FInfo; }

    // The version compared with the page's; the program's file version unless set.
    QString RunningVersion() const { return FRunningVersion; }
    void SetRunningVersion(const QString& version) { FRunningVersion = version; }
    // Where the setup program is saved; the program's own folder unless set.
    QString DownloadFolder() const { return FDownloadFolder; }
    void SetDownloadFolder(const QString& folder) { FDownloadFolder = folder; }
    QString SetupFilePath() const;
    // Called once the setup program runs; quits the application unless set.
    void SetEndProgram(std::function<void()> endProgram) { FEndProgram = std::move(endProgram); }

    QGroupBox* const grpUpdate;
    QLabel* const lbl_ProductName;
    QLabel* const lbl_YourVersion;
    QLabel* const lbl_WebVersion;
    QLabel* const lbl_Author;
    QLabel* const lbl_Email;
    QLabel* const lbl_File;
    QProgressBar* const ProgressBar;
    QPushButton* const btn_Exit;

public slots:
    // "&Cancel" and Escape: stops the check or the download and closes the window.
    void reject() override;

signals:
    // Emitted when a check comes to an end, whatever its outcome: nothing newer, the page
    // unreadable, the user said no, the download failed (the window then stays open),
    // the file was refused or started, or the check was cancelled.
    void Finished();

private:
    void BuildControls();
    void PageArrived();
    void ShowInfo();
    void OfferUpdate();
    // True unless the user cancelled the information viewer.
    bool ShowPage();
    void BeginDownload();
    void DownloadEnded(bool complete);
    bool Verified() const;
    bool Launch() const;
    void ReportUnreadable();
    // Forgets the page being fetched without acting on it.
    void DropPageReply();
    // The check is over; the window closes.
    void End();
    // The check is over but the window stays as it is.
    void Stop();

    TSettings& FSettings;
    TPrompts& FPrompts;
    QNetworkAccessManager* const FNetwork;
    TUpdateDownload* const FDownload;
    QPointer<QNetworkReply> FPageReply;
    QString FPageAddress;
    QString FPageText;
    TUpdateInfo FInfo;
    QString FRunningVersion;
    QString FDownloadFolder;
    std::function<void()> FEndProgram;
    bool FSilent = false;
    bool FBusy = false;
};
