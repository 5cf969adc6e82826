// Writing the analysis export of 10,000 archived jobs (200 customers of 50 jobs, 18 columns a
// job row, mixed types as the export writes them) to an Excel 97 file, and for comparison to
// Excel 2007 and CSV. The rows are made beforehand: only the writer and the file are measured.
#include "client/xls/SpreadsheetWriter.h"

#include <QDate>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// AnalysisRows makes a header row at column 0 for each customer, then its job rows at column 1,
// then a subtotal row, so 200 customers of 50 jobs give 200 × 52 = 10,400 rows. WriteRows turns
// each value into a cell according to its QVariant type. Export builds the rows once; each
// iteration then makes a new writer of the chosen type and rewrites the same temporary file. The
// row count and the size of the last file written are reported as counters.
struct TRow {
    int Column = 0; // the first column: 0 for a customer, 1 for its jobs
    // Set for jobs of 15 zones; it switches their cells to the dark red formats.
    bool DarkRed = false;
    // One value for each column from Column on; an invalid QVariant leaves its cell empty.
    QVariantList Values;
};

std::vector<TRow> AnalysisRows(int customers, int jobsEach)
{
    std::vector<TRow> rows;
    const QDate day(2004, 4, 11);
    for (int c = 0; c < customers; ++c) {
        const QString id = u"C%1"_s.arg(c, 4, 10, QChar(u'0'));
        double charge = 0, redemption = 0;
        std::vector<TRow> jobs;
        for (int j = 0; j < jobsEach; ++j) {
            // Zones run from 1 to 20 as c + j cycles. 1 zone gives a charge of 15.75 and 20 zones
            // give 77.5, with redemption at 60 % of the charge.
            const int zones = 1 + (c + j) % 20;
            const double jobCharge = 12.5 + zones * 3.25, jobRedemption = jobCharge * 0.6;
            charge += jobCharge;
            redemption += jobRedemption;
            jobs.push_back(
                {1,
                 zones == 15,
                 {day.addDays(j % 28).toString(u"dd/MM/yyyy"_s), QString::number(j + 1),
                  u"%1 High Street, Unit %2"_s.arg(10 + j).arg(c), u"Area %1"_s.arg(j % 9),
                  u"%1 Station Road"_s.arg(j * 3 + 1), u"Area %1"_s.arg(zones % 9), zones,
                  jobCharge, jobRedemption, u"D%1"_s.arg(j % 30), u"08:15:00"_s, u"08:40:00"_s,
                  u"08:42:10"_s, u"10:05:00"_s, u"REF-%1"_s.arg(j), u"Same Day"_s,
                  u"PO%1"_s.arg(c * 100 + j), u"Ms Müller"_s}});
        }
        // The customer row goes before its jobs but already holds their totals, which is why the
        // jobs are first collected in a vector of their own.
        rows.push_back(
            {0, false, {id, u"Customer %1 Ltd"_s.arg(c), charge, redemption, u"True"_s}});
        rows.insert(rows.end(), jobs.begin(), jobs.end());
        TRow subtotal{0, false, {}};
        // Eight empty values shift the two totals to columns 8 and 9, the same columns as a job
        // row's charge and redemption.
        for (int i = 0; i < 8; ++i)
            subtotal.Values.append(QVariant());
        subtotal.Values << charge << redemption;
        rows.push_back(subtotal);
    }
    return rows;
}

void WriteRows(TSpreadsheetWriter& writer, const QString& fileName, const std::vector<TRow>& rows)
{
    writer.Open(fileName, u"Kivo Analysis"_s);
    // 19 columns, because job rows start at column 1 and hold 18 values, reaching column 18.
    for (int c = 0; c < 19; ++c)
        writer.SetColumnWidth(c, 14);
    int row = 0;
    for (const TRow& r : rows) {
        for (int i = 0; i < r.Values.size(); ++i) {
            const QVariant& v = r.Values.at(i);
            const int col = r.Column + i;
            switch (v.typeId()) {
            // Empty values write nothing and leave a gap. Ints become plain numbers and doubles
            // become currency; everything else becomes text, including the dates, which are
            // already formatted as strings.
            case QMetaType::UnknownType:
                break;
            case QMetaType::Int:
                writer.WriteNumber(row, col, v.toInt(),
                                   r.DarkRed ? TCellFormat::PlainDarkRed : TCellFormat::Plain);
                break;
            case QMetaType::Double:
                writer.WriteNumber(row, col, v.toDouble(),
                                   r.DarkRed ? TCellFormat::CurrencyDarkRed
                                             : TCellFormat::Currency);
                break;
            default:
                writer.WriteText(row, col, v.toString(),
                                 r.DarkRed ? TCellFormat::PlainDarkRed : TCellFormat::Plain);
                break;
            }
        }
        ++row;
    }
    writer.Close();
}

void Export(benchmark::State& state, TSpreadsheetType type, const QString& name)
{
    const std::vector<TRow> rows = AnalysisRows(200, 50);
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    for (auto _ : state) {
        const auto writer = MakeSpreadsheetWriter(type);
        WriteRows(*writer, file, rows);
    }
    state.counters["rows"] = double(rows.size());
    state.counters["bytes"] = double(QFileInfo(file).size());
}

void XlsExport(benchmark::State& state)
{
    Export(state, TSpreadsheetType::Xls, u"analysis.xls"_s);
}
BENCHMARK(XlsExport)->Unit(benchmark::kMillisecond);

void XlsxExport(benchmark::State& state)
{
    Export(state, TSpreadsheetType::Xlsx, u"analysis.xlsx"_s);
}
BENCHMARK(XlsxExport)->Unit(benchmark::kMillisecond);

void CsvExport(benchmark::State& state)
{
    Export(state, TSpreadsheetType::Csv, u"analysis.csv"_s);
}
BENCHMARK(CsvExport)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
