#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The values of an update information page. Each stands on a line of its own as
// META NAME="name" CONTENT="value"; other lines are ignored.
struct TUpdateInfo {
    QString Product;
    QString Version;
    QString Author;
    QString Email;
    // Address of the setup file; relative to the page when not absolute.
    QString Download;
    QString ClientSideName;
    QString Redirection;
    // Arguments for the setup program, written as on a command line.
    QString RunParameters;
    // Hex SHA-256 of the setup file; a download without it is never run.
    QString SHA256;

    // Nothing when the page names no version.
    static std::optional<TUpdateInfo> Parse(const QByteArray& page);
};

// True when `available` is greater than `running` at the first part that differs, comparing
// the dot-separated parts as whole numbers over the parts of `running`. A missing or
// non-numeric part counts as 0.
bool IsNewerVersion(const QString& running, const QString& available);
