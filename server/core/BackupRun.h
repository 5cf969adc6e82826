#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_backup;
class QTemporaryFile;
class TServer;

// Copies the live database into a new file in slices of pages, the event loop serving the
// other sessions between slices. SQLite keeps the copy consistent: writes through the
// server's connection are carried into it, others restart it. The copy is made in a temporary
// file beside the target and renamed only when complete, so a failure leaves nothing.
class TBackupRun : public QObject {
    Q_OBJECT
public:
    // Called once: an empty failure on success, with the pages copied.
    using TDone = std::function<void(const QString& failure, int pages)>;

    // Throws TDbError with the reason when the target cannot be a backup.
    TBackupRun(TServer& server, const QString& target, TDone done, QObject* parent);
    ~TBackupRun() override;

    void Start();

    static constexpr int PagesPerSlice = 64;

private:
    void RunSlice();
    void Finish(const QString& failure);
    void Release();

    TServer& FServer;
    QString FTarget;
    TDone FDone;
    std::unique_ptr<QTemporaryFile> FTemp;
    sqlite3* FDest = nullptr;
    sqlite3_backup* FBackup = nullptr;
    bool FFinished = false;
};
