#include "MensajesMdb.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Captura
{
    int memoria = -1;      // the memory file
    bool intentada = false; // made, or tried once
    int profundidad = 0;   // captures alive
    int salida = -1;       // descriptors 1 and 2 as they were, while captured
    int errores = -1;
};

Captura &Estado()
{
    static Captura captura;
    return captura;
}

// What is written past this is dropped: the reason is a line, not a log.
constexpr off_t MaximoMensajes = 4096;

void Vaciar(int memoria)
{
    ftruncate(memoria, 0);
    lseek(memoria, 0, SEEK_SET);
}

} // namespace

void PrepararMensajesMdb()
{
    Captura &c = Estado();
    if (c.intentada)
        return;
    c.intentada = true;
    c.memoria = memfd_create("mensajes-libmdb", MFD_CLOEXEC);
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
    if (lseek(c.memoria, 0, SEEK_CUR) > 0)
        Vaciar(c.memoria);
}

QString MensajesMdb::Tomar()
{
    const Captura &c = Estado();
    if (c.memoria < 0)
        return {};
    std::fflush(stdout);
    std::fflush(stderr);
    const off_t escrito = lseek(c.memoria, 0, SEEK_CUR);
    if (escrito <= 0)
        return {};
    QByteArray bytes(qsizetype(std::min(escrito, MaximoMensajes)), Qt::Uninitialized);
    const ssize_t leidos = pread(c.memoria, bytes.data(), std::size_t(bytes.size()), 0);
    Vaciar(c.memoria);
    bytes.truncate(leidos > 0 ? qsizetype(leidos) : 0);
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
