#pragma once

// What a test leaves behind of the processes it started: the catalogue's readers must
// be ended and reaped whatever they did.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <cerrno>

#include <sys/wait.h>
#include <unistd.h>

// Neither a running child nor a zombie: the tests start no process but readers.
inline bool SinHijos()
{
    errno = 0;
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// The children of that process, running or not yet reaped, by number.
inline QList<QByteArray> HijosDe(pid_t padre)
{
    const QByteArray propio = QByteArray::number(qint64(padre));
    QList<QByteArray> hijos;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...: the name may hold blanks, not ')'
        const QByteArray linea = stat.readAll();
        const QList<QByteArray> campos = linea.mid(linea.lastIndexOf(')') + 2).split(' ');
        if (campos.size() > 1 && campos[1] == propio)
            hijos << pid.toLatin1();
    }
    return hijos;
}

inline QList<QByteArray> NumerosHijos()
{
    return HijosDe(getpid());
}

inline int Hijos()
{
    return int(NumerosHijos().size());
}
