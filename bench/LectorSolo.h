#pragma once

#include <QString>
#include <QStringList>

// The reader alone at a start-up: the reader program started, then asked what the
// window's start-up asks of it, in the same order (the file opened, the three lists
// asked at once, family 1's programs prepared; the file closed and opened again, family
// 1's programs asked), each answer received whole and none decoded. What one reader
// answering in turn takes of a start-up, from its start to its last answer. Seconds
// taken; a negative value when it cannot be started or an answer is not what was asked.
double ResponderComoElArranque(const QString &programa, const QString &fichero, const QStringList &consultas);
