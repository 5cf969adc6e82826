#pragma once

#include <QString>
#include <QStringList>

// Checks the includes of the source files and the links of the CMake targets against the
// layer order of layers.txt.
namespace LayerCheck {

struct TLayers {
    QStringList Folders; // every layered folder
    QList<int> Levels;   // line of each folder, lowest first
    // Level of the folder that owns a path relative to the root, or -1 for an unlayered path.
    int LevelOf(const QString& path, QString* folder = nullptr) const;
};

// Reads the order; an unreadable or empty file gives no layers and a reason.
TLayers ReadLayers(const QString& fileName, QString* error);

// Every include and link of the tree under root that goes up or sideways, one line each
// ("client/data/X.cpp:3: includes client/ui/prompts/Prompts.h, a higher or sibling layer").
QStringList Violations(const QString& root, const TLayers& layers);

} // namespace LayerCheck
