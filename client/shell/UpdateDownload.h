#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;
class QSaveFile;

// One file fetched into place: written as it arrives and only put in place, over any file of
// that name, when the whole of it came; a failed or aborted download leaves nothing behind.
class TUpdateDownload : public QObject {
    Q_OBJECT
public:
    explicit TUpdateDownload(QNetworkAccessManager& network, QObject* parent = nullptr);
    ~TUpdateDownload() override;

    // Starts fetching `address` into `targetPath`; false (and nothing started) when the
    // file cannot be written.
    bool Start(const QUrl& address, const QString& targetPath);
    // Stops a running download without emitting Finished.
    void Abort();
    bool Running() const { return FReply != nullptr; }

    // The file's SHA-256 as lower-case hex; empty when it cannot be read.
    static QString Sha256Of(const QString& path);

signals:
    // Emitted as data arrives; `total` is -1 while the size is unknown.
    void Progress(qint64 received, qint64 total);
    // Emitted when the download ends by itself: `complete` when the file is in place.
    void Finished(bool complete);

private:
    void WriteArrived();
    void Complete();
    void Discard();

    QNetworkAccessManager& FNetwork;
    QPointer<QNetworkReply> FReply;
    std::unique_ptr<QSaveFile> FFile;
};
