#include "MensajesMdb.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A pipe, not a file: the confined reader may write no file, not even one in memory. Both
// ends do not block, so that libmdb's lines past what the pipe holds are dropped rather
// than stopping the reader.
struct Captura
{
    int lectura = -1;       // the pipe's ends
    int memoria = -1;       // where libmdb writes
    bool intentada = false; // made, or tried once
    int profundidad = 0;    // captures alive
    int salida = -1;        // descriptors 1 and 2 as they were, while captured
    int errores = -1;
};

Captura &Estado()
{
    static Captura captura;
    return captura;
}

// What is written past this is dropped: the reason is a line, not a log.
constexpr qsizetype MaximoMensajes = 4096;

// Everything in the pipe now, up to MaximoMensajes; the rest read and dropped.
QByteArray Vaciar(int lectura)
{
    QByteArray bytes;
    char trozo[4096];
    for (;;) {
        const ssize_t leidos = read(lectura, trozo, sizeof trozo);
        if (leidos < 0 && errno == EINTR)
            continue;
        if (leidos <= 0)
            return bytes;
        bytes.append(trozo, std::min<qsizetype>(leidos, std::max<qsizetype>(0, MaximoMensajes - bytes.size())));
    }
}

} // namespace

void PrepararMensajesMdb()
{
    Captura &c = Estado();
    if (c.intentada)
        return;
    c.intentada = true;
    int extremos[2];
    if (pipe2(extremos, O_CLOEXEC | O_NONBLOCK) == 0) {
        c.lectura = extremos[0];
        c.memoria = extremos[1];
    }
}

MensajesMdb::MensajesMdb()
{
    Captura &c = Estado();
    if (c.memoria < 0 || c.profundidad++ > 0)
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    c.salida = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    c.errores = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (c.salida >= 0)
        dup2(c.memoria, STDOUT_FILENO);
    if (c.errores >= 0)
        dup2(c.memoria, STDERR_FILENO);
}

MensajesMdb::~MensajesMdb()
{
    Captura &c = Estado();
    if (c.memoria < 0 || --c.profundidad > 0)
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    if (c.salida >= 0) {
        dup2(c.salida, STDOUT_FILENO);
        close(c.salida);
    }
    if (c.errores >= 0) {
        dup2(c.errores, STDERR_FILENO);
        close(c.errores);
    }
    c.salida = c.errores = -1;
    Vaciar(c.lectura);
}

QString MensajesMdb::Tomar()
{
    const Captura &c = Estado();
    if (c.memoria < 0)
        return {};
    std::fflush(stdout);
    std::fflush(stderr);
    const QByteArray bytes = Vaciar(c.lectura);
    if (bytes.isEmpty())
        return {};
    // One line: libmdb's lines joined; whatever else they hold is shown by the reports.
    QString texto = QString::fromUtf8(bytes).trimmed();
    texto.replace(u'\n', QStringLiteral("; "));
    return texto;
}

QString MensajesMdb::Con(const QString &motivo)
{
    const QString dichos = Tomar();
    return dichos.isEmpty() ? motivo : motivo + QStringLiteral(" (libmdb: «%1»)").arg(dichos);
}
