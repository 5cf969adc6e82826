/*
 * Keeps the main window's placement as text values in the Main section of an INI store, and moves
 * it between that store and a window. Read and Write go to the store. Of takes the placement from
 * a shown window. ApplyTo puts it on a window after OnScreen has checked it against the monitors'
 * available areas.
 */
#include "client/shell/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Every value is kept as text, as the other sections are.
int ReadInt(const QSettings& store, const QString& key, bool& ok)
{
    bool valid = false;
    const int value = store.value(key).toString().toInt(&valid);
    // ok only ever goes from true to false, so one bad key fails the whole read; a missing key
    // gives an empty string, which does not convert.
    ok = ok && valid;
    return value;
}

QList<QRect> MonitorAreas()
{
    QList<QRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    // The primary screen is put first because OnScreen moves a lost window onto the first area.
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    return areas;
}

} // namespace

bool TWindowPlacement::Read(const QString& storePath, TWindowPlacement& placement)
{
    QSettings store(storePath, QSettings::IniFormat);
    store.beginGroup(u"Main"_s);
    bool ok = true;
    const QRect geometry(ReadInt(store, u"Left"_s, ok), ReadInt(store, u"Top"_s, ok),
                         ReadInt(store, u"Width"_s, ok), ReadInt(store, u"Height"_s, ok));
    const bool maximized = ReadInt(store, u"Maximized"_s, ok) != 0;
    // A zero or negative size counts as no placement, as does any bad key, and placement is left
    // untouched.
    if (!ok || geometry.width() <= 0 || geometry.height() <= 0)
        return false;
    placement.Geometry = geometry;
    placement.Maximized = maximized;
    return true;
}

void TWindowPlacement::Write(const QString& storePath) const
{
    QSettings store(storePath, QSettings::IniFormat);
    store.beginGroup(u"Main"_s);
    store.setValue(u"Left"_s, QString::number(Geometry.x()));
    store.setValue(u"Top"_s, QString::number(Geometry.y()));
    store.setValue(u"Width"_s, QString::number(Geometry.width()));
    store.setValue(u"Height"_s, QString::number(Geometry.height()));
    store.setValue(u"Maximized"_s, Maximized ? u"1"_s : u"0"_s);
    store.endGroup();
    // sync writes the file now, so a failure shows in status here instead of being lost.
    store.sync();
    if (store.status() != QSettings::NoError)
        throw std::runtime_error("The window placement could not be saved in " +
                                 storePath.toStdString() + ".");
}

TWindowPlacement TWindowPlacement::Of(const QWidget& window)
{
    TWindowPlacement placement;
    placement.Maximized = window.isMaximized();
    // A maximised window's normalGeometry is its restore size; an invalid one falls back to the
    // current geometry.
    placement.Geometry = placement.Maximized ? window.normalGeometry() : window.geometry();
    if (!placement.Geometry.isValid())
        placement.Geometry = window.geometry();
    return placement;
}

void TWindowPlacement::ApplyTo(QWidget& window) const
{
    window.setGeometry(OnScreen(Geometry, MonitorAreas()));
    if (Maximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    else
        window.setWindowState(window.windowState() & ~Qt::WindowMaximized);
}

QRect TWindowPlacement::OnScreen(const QRect& stored, const QList<QRect>& screens)
{
    if (screens.isEmpty())
        return stored;
    for (const QRect& screen : screens)
        if (screen.intersects(stored))
            return stored;
    const QRect& home = screens.first();
    // For example, a 2000x1500 window stored at (5000, 0), with a 1920x1040 primary area at (0,
    // 0), comes back as 1920x1040 at (0, 0).
    QRect moved(home.topLeft(), stored.size().boundedTo(home.size()));
    return moved;
}
