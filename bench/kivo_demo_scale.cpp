// Makes a database of the demo office grown to a busy firm, for kivo-load:
//   kivo-demo-scale FILE [--customers N] [--jobs-today N] [--archived N] [--years N]
// The passwords come from KIVO_ADMIN_PASSWORD and KIVO_DEMO_PASSWORD, as for kivo-server.
// Serve it with: kivo-server --database FILE --listen 127.0.0.1:PORT
#include "server/db/Database.h"
#include "server/schema/DemoData.h"
#include "server/schema/DemoScale.h"
#include "server/schema/Schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace {

// Usage prints the call form and returns 2, the exit code for any bad argument. main takes the
// target file, then reads the options in pairs of a name and a non-negative integer, and refuses a
// file that already exists. It builds the database in order: schema, administrator, demo data,
// then the scaled-up data, timing every stage against one clock. Any std::exception thrown while
// building ends the run with exit code 1.
int Usage()
{
    std::fprintf(stderr, "usage: kivo-demo-scale FILE [--customers N] [--jobs-today N] "
                         "[--archived N] [--years N]\n"
                         "needs KIVO_ADMIN_PASSWORD and KIVO_DEMO_PASSWORD\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The file must come first; a first argument that looks like an option is an error.
    if (args.size() < 2 || args.at(1).startsWith(u'-'))
        return Usage();
    const QString file = args.at(1);
    DemoData::TScale scale;
    for (int i = 2; i < args.size(); i += 2) {
        bool ok = false;
        // A name with no value leaves ok false, so it ends in Usage just as a bad number would.
        const int value = i + 1 < args.size() ? args.at(i + 1).toInt(&ok) : 0;
        if (!ok || value < 0)
            return Usage();
        if (args.at(i) == u"--customers"_s)
            scale.Customers = value;
        else if (args.at(i) == u"--jobs-today"_s)
            scale.JobsToday = value;
        else if (args.at(i) == u"--archived"_s)
            scale.ArchivedJobs = value;
        else if (args.at(i) == u"--years"_s)
            scale.Years = value;
        else
            return Usage();
    }
    const QString adminPassword = qEnvironmentVariable("KIVO_ADMIN_PASSWORD");
    const QString demoPassword = qEnvironmentVariable("KIVO_DEMO_PASSWORD");
    if (adminPassword.isEmpty() || demoPassword.isEmpty())
        return Usage();
    // An existing file is never reused or overwritten.
    if (QFileInfo::exists(file)) {
        std::fprintf(stderr, "%s exists already\n", qPrintable(file));
        return 1;
    }
    try {
        QElapsedTimer clock;
        clock.start();
        TDatabase db;
        db.Open(file);
        // A failed run is simply made again, so the disk need not be waited for.
        db.ExecScript(u"PRAGMA synchronous = OFF"_s);
        Schema::Migrate(db);
        Schema::CreateAdministrator(db, adminPassword);
        // One today serves both Fill and AddScale, so the demo and the added data share a
        // reference day even if the run crosses midnight.
        const QDate today = QDate::currentDate();
        DemoData::Fill(db, today, demoPassword);
        std::printf("demo written in %.1f s\n", clock.elapsed() / 1000.0);
        const DemoData::TScaleCount count =
            DemoData::AddScale(db, today, scale, [&](const QString& line) {
                std::printf("%6.1f s  %s\n", clock.elapsed() / 1000.0, qPrintable(line));
                std::fflush(stdout);
            });
        // TRUNCATE copies the write-ahead log into the main file and empties the log, so the size
        // printed below covers all the data.
        db.ExecScript(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
        db.Close();
        std::printf("added %d customers, %d of today's jobs, %lld archived jobs, %d customer and "
                    "%d driver invoices\n",
                    count.Customers, count.JobsToday, static_cast<long long>(count.ArchivedJobs),
                    count.CustomerInvoices, count.DriverInvoices);
        std::printf("%s: %.1f MB in %.1f s\n", qPrintable(file), QFileInfo(file).size() / 1048576.0,
                    clock.elapsed() / 1000.0);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "kivo-demo-scale: %s\n", failure.what());
        return 1;
    }
    return 0;
}
