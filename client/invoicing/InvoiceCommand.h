#pragma once

#include "protocol/ProtocolClient.h"

#include <QString>

class QTextStream;

// Invoices printed into a PDF file without a window, for scripts:
// kivo --connection HOST:PORT [--tls] [--ca FILE] --user NAME --print-invoice WHAT --pdf FILE,
// where WHAT is
// customer:NUMBER, driver:NUMBER or customer-date:yyyy-mm-dd (every customer invoice of that
// invoice date).
struct TInvoiceCommand {
    QString Connection;
    TProtocolClient::TTls Tls;
    QString User;
    QString Password;
    QString What;
    QString PdfFile;
    // The settings file the firm's details are read from.
    QString SettingsPath;

    // 0 when the file was written; otherwise 1 with the reason on `errors` (a bad choice,
    // no connection, a refused logon, an unknown invoice, a statement the server refused).
    int Run(QTextStream& errors) const;
};
