/*
 * Downloads one file through a shared network manager into a QSaveFile. Start aborts any earlier
 * download and opens the target. Chunks are written as they arrive; on finish the file is
 * committed or discarded, and Finished reports which. Abort discards silently, and Sha256Of hashes
 * a file after the download.
 */
#include "client/shell/UpdateDownload.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

namespace {
// A download that stalls this long is given up.
constexpr int StallTimeoutMs = 60000;
} // namespace

TUpdateDownload::TUpdateDownload(QNetworkAccessManager& network, QObject* parent)
    : QObject(parent)
    , FNetwork(network)
{}

TUpdateDownload::~TUpdateDownload()
{
    Abort();
}

bool TUpdateDownload::Start(const QUrl& address, const QString& targetPath)
{
    Abort();
    FFile = std::make_unique<QSaveFile>(targetPath);
    if (!FFile->open(QIODevice::WriteOnly)) {
        FFile.reset();
        return false;
    }
    QNetworkRequest request(address);
    request.setTransferTimeout(StallTimeoutMs);
    FReply = FNetwork.get(request);
    connect(FReply, &QNetworkReply::readyRead, this, &TUpdateDownload::WriteArrived);
    connect(FReply, &QNetworkReply::downloadProgress, this, &TUpdateDownload::Progress);
    connect(FReply, &QNetworkReply::finished, this, &TUpdateDownload::Complete);
    return true;
}

void TUpdateDownload::Abort()
{
    if (FReply) {
        QNetworkReply* reply = FReply;
        FReply = nullptr;
        // Disconnected before aborting, since abort emits finished and would otherwise run
        // Complete and emit Finished.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    Discard();
}

void TUpdateDownload::WriteArrived()
{
    // An error page is not the file; its body is never written.
    if (FReply && FFile && FReply->error() == QNetworkReply::NoError)
        FFile->write(FReply->readAll());
}

void TUpdateDownload::Complete()
{
    QNetworkReply* reply = FReply;
    FReply = nullptr;
    // Deleted later because this runs inside the reply's own finished signal.
    reply->deleteLater();
    bool complete = false;
    if (reply->error() == QNetworkReply::NoError && FFile) {
        FFile->write(reply->readAll());
        // Commit is what replaces the target file; false when the final write or the rename fails.
        complete = FFile->commit();
        FFile.reset();
    }
    // Anything still open, after an error for example, is cancelled, so no partial file is kept.
    Discard();
    emit Finished(complete);
}

void TUpdateDownload::Discard()
{
    if (FFile)
        FFile->cancelWriting();
    FFile.reset();
}

QString TUpdateDownload::Sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Fails when the file cannot be read to its end.
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}
