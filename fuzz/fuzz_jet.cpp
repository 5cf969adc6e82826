// A client's statement as the server receives it, translated from the Jet dialect, both for
// a user who sees every customer and for one whose customer tables are read through views,
// and in PostgreSQL's dialect.
#include "fuzz/FuzzCommon.h"
#include "server/jet/JetTranslator.h"

#include <cstddef>
#include <cstdint>

namespace {

const QHash<QString, QString>& Sources()
{
    static const QHash<QString, QString> sources = {
        {QStringLiteral("customer"), QStringLiteral("VisibleCustomer")},
        {QStringLiteral("dispatchestoday"), QStringLiteral("VisibleDispatchesToday")},
        {QStringLiteral("dispatchesold"), QStringLiteral("VisibleDispatchesOld")},
        {QStringLiteral("invoicescustomer"), QStringLiteral("VisibleInvoicesCustomer")},
    };
    return sources;
}

bool Translate(const QString& text, const QHash<QString, QString>& sources,
               TJetStatement* statement, TJetDialect dialect = TJetDialect::Sqlite,
               QString* message = nullptr)
{
    try {
        *statement = TranslateJet(text, sources, dialect);
        return true;
    } catch (const TJetError& error) {
        FUZZ_CHECK(!error.Message().isEmpty());
        if (message)
            *message = error.Message();
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TJetStatement plain;
    TJetStatement viewed;
    TJetStatement postgres;
    const bool plainOk = Translate(text, {}, &plain);
    const bool viewedOk = Translate(text, Sources(), &viewed);
    QString postgresError;
    const bool postgresOk = Translate(text, {}, &postgres, TJetDialect::Postgres, &postgresError);
    // Reading through views changes table names, never whether the text is understood; nor
    // does the dialect, but that PostgreSQL's refuses calls of the database's own functions.
    FUZZ_CHECK(plainOk == viewedOk);
    FUZZ_CHECK(plainOk == postgresOk ||
               (plainOk && postgresError.startsWith(QStringLiteral("Undefined function '"))));
    if (plainOk) {
        FUZZ_CHECK(plain.Kind == viewed.Kind);
        FUZZ_CHECK(plain.ParamNames == viewed.ParamNames);
        FUZZ_CHECK(plain.Tables == viewed.Tables);
        if (postgresOk) {
            FUZZ_CHECK(plain.Kind == postgres.Kind);
            FUZZ_CHECK(plain.ParamNames == postgres.ParamNames);
        }
        for (const QString& name : plain.ParamNames)
            FUZZ_CHECK(!name.isEmpty());
    }
    return 0;
}
