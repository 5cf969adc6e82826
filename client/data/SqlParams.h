#pragma once

#include <QStringList>

// The names of the ":Name" placeholders of SQL lines, in order of first use, each once
// (compared without regard to case). Text in quotes, #dates# and [names] is not looked at,
// so "#10:30#" or "'a:b'" name nothing.
QStringList SqlParamNames(const QStringList& lines);
