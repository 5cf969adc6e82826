#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QWidget;

// The main window's size, position and maximised state, kept in the settings section "Main".
struct TWindowPlacement {
    QRect Geometry;
    bool Maximized = true;

    // False when the store holds no placement yet (or a size that cannot be used).
    static bool Read(const QString& storePath, TWindowPlacement& placement);
    // Throws std::runtime_error when the store cannot be written.
    void Write(const QString& storePath) const;

    // The placement of a shown window: its normal geometry when maximised.
    static TWindowPlacement Of(const QWidget& window);
    // Applies the placement to a window not shown yet, pulled onto a monitor when needed.
    void ApplyTo(QWidget& window) const;

    // `stored` when it overlaps a monitor; else moved onto the first monitor, shrunk to fit.
    // `screens` are the monitors' available areas, the primary first.
    static QRect OnScreen(const QRect& stored, const QList<QRect>& screens);
};
