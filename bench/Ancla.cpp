#include "Ancla.h"

#include <QFile>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

bool ExportarConMdbExport(const QString &fichero, const QStringList &tablas)
{
    const QByteArray ruta = QFile::encodeName(fichero);
    for (const QString &tabla : tablas) {
        const QByteArray nombre = tabla.toUtf8();
        posix_spawn_file_actions_t acciones;
        posix_spawn_file_actions_init(&acciones);
        posix_spawn_file_actions_addopen(&acciones, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        char *argumentos[] = {const_cast<char *>("mdb-export"), const_cast<char *>(ruta.constData()),
                              const_cast<char *>(nombre.constData()), nullptr};
        pid_t hijo = 0;
        const int error = posix_spawnp(&hijo, "mdb-export", &acciones, nullptr, argumentos, environ);
        posix_spawn_file_actions_destroy(&acciones);
        if (error != 0)
            return false;
        int estado = 0;
        if (waitpid(hijo, &estado, 0) != hijo || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0)
            return false;
    }
    return true;
}
