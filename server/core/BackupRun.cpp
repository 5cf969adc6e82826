/*
 * Copies the server's SQLite database into a new file with SQLite's online backup, without holding
 * up the event loop. The constructor checks the target and throws before anything is copied, then
 * creates a temporary .part file beside the target as the destination and starts an sqlite3_backup
 * from the live connection. Start schedules RunSlice, which copies PagesPerSlice pages per call
 * and reschedules itself until SQLite reports done or an error. Finish then closes the copy,
 * renames it onto the target, logs, calls the done callback and deletes the run. Release frees
 * whatever is still held and is called from Finish, the destructor and the constructor's failing
 * opens.
 */
#include "server/core/BackupRun.h"

#include "server/core/Server.h"
#include "server/core/ServerLog.h"
#include "server/db/Database.h"
#include "server/db/DbError.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTimer>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

TBackupRun::TBackupRun(TServer& server, const QString& target, TDone done, QObject* parent)
    : QObject(parent)
    , FServer(server)
    , FTarget(target)
    , FDone(std::move(done))
{
    // Only a SQLite database is copied this way; for PostgreSQL the refusal names that server's
    // own tools.
    if (!server.Db().IsSqlite())
        throw TDbError(u"This server keeps its data in PostgreSQL: back it up with PostgreSQL's "
                       "own tools (pg_dump, pg_basebackup)"_s);
    const QFileInfo info(target);
    // The path must be absolute because it is resolved on the server's machine, not the client's.
    if (target.trimmed().isEmpty() || !info.isAbsolute())
        throw TDbError(u"Give the backup file as an absolute path on the server's machine"_s);
    const QString database = QFileInfo(server.Db().FileName()).canonicalFilePath();
    // canonicalFilePath resolves links and relative parts, so another path naming the live
    // database is still caught; it is empty for a missing file, hence the exists test.
    if (info.exists() && info.canonicalFilePath() == database)
        throw TDbError(
            u"%1 is the server's database; give a new file for the backup"_s.arg(target));
    // A dangling symbolic link counts as existing here, though exists() is false for it.
    if (info.exists() || info.isSymLink())
        throw TDbError(u"The backup file %1 already exists; give a new file"_s.arg(target));
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        throw TDbError(u"The backup file %1 cannot be written: the folder %2 does not exist"_s.arg(
            target, QDir::toNativeSeparators(info.absolutePath())));
    // QTemporaryFile replaces XXXXXX with a unique suffix, so the copy lands in the target's own
    // folder under a name such as "target.a1B2c3.part".
    FTemp = std::make_unique<QTemporaryFile>(info.absoluteFilePath() + u".XXXXXX.part"_s);
    if (!FTemp->open())
        throw TDbError(
            u"The backup file %1 cannot be written: %2"_s.arg(target, FTemp->errorString()));
    // Closed at once: only its name is needed, for SQLite to open; the QTemporaryFile still
    // removes the file when destroyed.
    FTemp->close();
    const QByteArray path = QFile::encodeName(FTemp->fileName());
    // No create flag is passed, since QTemporaryFile has already made the empty file.
    if (sqlite3_open_v2(path.constData(), &FDest, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // The message is read from the handle before Release closes it.
        const QString reason = QString::fromUtf8(sqlite3_errmsg(FDest));
        Release();
        throw TDbError(u"The backup file %1 cannot be written: %2"_s.arg(target, reason));
    }
    // Copies the "main" schema of the server's connection into the "main" of the new file; a
    // failure is reported on the destination handle.
    FBackup = sqlite3_backup_init(FDest, "main", server.Db().Handle(), "main");
    if (!FBackup) {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(FDest));
        Release();
        throw TDbError(u"The backup of %1 cannot start: %2"_s.arg(target, reason));
    }
    // A restart closes the database under the copy.
    connect(&server, &TServer::Restarted, this, [this] { Finish(u"the server was restarted"_s); });
}

TBackupRun::~TBackupRun()
{
    Release();
}

void TBackupRun::Start()
{
    QTimer::singleShot(0, this, &TBackupRun::RunSlice);
}

void TBackupRun::RunSlice()
{
    if (FFinished)
        return;
    if (!FServer.Db().IsOpen()) {
        Finish(u"the database is closed"_s);
        return;
    }
    // SQLITE_OK means pages remain; BUSY and LOCKED are tried again on the next slice instead of
    // failing the backup.
    const int rc = sqlite3_backup_step(FBackup, PagesPerSlice);
    if (rc == SQLITE_DONE) {
        Finish({});
        return;
    }
    if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED) {
        Finish(QString::fromUtf8(sqlite3_errstr(rc)));
        return;
    }
    // A timer, not a posted call: the other sessions' requests are read between slices.
    QTimer::singleShot(1, Qt::PreciseTimer, this, &TBackupRun::RunSlice);
}

void TBackupRun::Finish(const QString& failure)
{
    if (FFinished)
        return;
    FFinished = true;
    QString reason = failure;
    // Read before sqlite3_backup_finish frees the handle; it is the source's page count as of the
    // last step.
    const int pages = FBackup ? sqlite3_backup_pagecount(FBackup) : 0;
    // On success the backup and destination are finished and closed here, so their own errors can
    // still fail the backup.
    if (reason.isEmpty()) {
        const int rc = sqlite3_backup_finish(FBackup);
        FBackup = nullptr;
        if (rc != SQLITE_OK)
            reason = QString::fromUtf8(sqlite3_errstr(rc));
        else if (sqlite3_close(FDest) != SQLITE_OK)
            reason = QString::fromUtf8(sqlite3_errmsg(FDest));
        else
            FDest = nullptr;
    }
    if (reason.isEmpty()) {
        const QString part = FTemp->fileName();
        // Keeps the file on disk when the QTemporaryFile is destroyed, so it can be renamed.
        FTemp->setAutoRemove(false);
        FTemp.reset();
        // QFile::rename never replaces a file that appeared meanwhile.
        QFile partFile(part);
        if (!partFile.rename(FTarget)) {
            reason = u"cannot rename %1 to the backup file: %2"_s.arg(part, partFile.errorString());
            // A failed rename removes the copy, so no partial file is left.
            QFile::remove(part);
        }
    }
    Release();
    if (reason.isEmpty())
        ServerLog::Info(u"Backup written to %1 (%2 pages)"_s.arg(FTarget).arg(pages));
    else
        ServerLog::Warning(u"Backup to %1 failed: %2"_s.arg(FTarget, reason));
    // FDone is emptied before it is called, so the callback runs at most once.
    if (FDone)
        std::exchange(FDone, {})(reason, pages);
    // The run deletes itself after reporting; its owner must not use it after the callback.
    deleteLater();
}

void TBackupRun::Release()
{
    if (FBackup)
        sqlite3_backup_finish(FBackup);
    FBackup = nullptr;
    if (FDest)
        sqlite3_close(FDest);
    FDest = nullptr;
    FTemp.reset(); // removes the partial file unless it became the backup
}
