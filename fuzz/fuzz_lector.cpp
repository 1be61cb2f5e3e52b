// One input is one catalogue file. It goes through the reader the connection opens,
// with the queries the program runs (parsed by the program's own parser), and every
// value of every row is turned into text and into a number under two locales.

#include "CargaListas.h"
#include "Consulta.h"
#include "CatalogoMdb.h"
#include "RespuestaCompleta.h"
#include "Resultado.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QLoggingCategory>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// libmdb opens by name: each fuzzing process writes its inputs to a file of its own, in
// memory when /dev/shm is there.
QByteArray RutaEntrada()
{
    const QString carpeta = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return QFile::encodeName(QStringLiteral("%1/precios-fuzz-%2.mdb").arg(carpeta).arg(getpid()));
}

const QByteArray &Ruta()
{
    static const QByteArray ruta = RutaEntrada();
    return ruta;
}

bool Escribir(const std::uint8_t *datos, std::size_t tam)
{
    const int fd = open(Ruta().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::size_t escritos = 0;
    while (escritos < tam) {
        const ssize_t n = write(fd, datos + escritos, tam - escritos);
        if (n <= 0)
            break;
        escritos += std::size_t(n);
    }
    close(fd);
    return escritos == tam;
}

// Touches every value as the lists would, and more: each in both forms, both locales.
std::size_t Convertir(const Resultado &resultado)
{
    static const QLocale espanol(QLocale::Spanish, QLocale::Spain);
    static const QLocale ingles(QLocale::English, QLocale::UnitedStates);
    std::size_t suma = 0;
    for (const ValorCampo &valor : resultado.valores) {
        for (const QLocale *regional : {&espanol, &ingles}) {
            if (const auto texto = valor.Texto(*regional))
                suma += std::size_t(texto->size());
            if (const auto numero = valor.Numero(*regional))
                suma += *numero > 0;
        }
    }
    return suma;
}

std::optional<Resultado> Ejecutar(CatalogoAbierto &lector, const QString &texto)
{
    const auto consulta = AnalizarConsulta(texto);
    if (!consulta)
        std::abort(); // the program's own queries always parse
    auto respuesta = ::Ejecutar(lector, *consulta);
    if (!respuesta)
        return std::nullopt;
    // What a row set relies on: whole rows only.
    const Resultado &resultado = respuesta->filas;
    if (!resultado.columnas.empty() && resultado.valores.size() % resultado.columnas.size() != 0)
        std::abort();
    Convertir(resultado);
    return std::move(respuesta->filas);
}

void Leer(const QString &ruta)
{
    const auto abierto = AbrirCatalogoMdb(ruta);
    if (!abierto)
        return;
    CatalogoAbierto *lector = abierto->get();
    const auto familias = Ejecutar(*lector, QStringLiteral("SELECT * FROM familias ORDER BY indice"));
    Ejecutar(*lector, QStringLiteral("SELECT * FROM anyos ORDER BY anyo"));
    Ejecutar(*lector, QStringLiteral("SELECT * FROM puestos"));
    // The program asks for one family's programs at a time, numbered from 1 to the
    // length of the families list.
    const int numero = familias ? int(std::min<std::size_t>(familias->Filas(), MaximoEntradas)) : 0;
    for (int familia = 1; familia <= numero; ++familia)
        Ejecutar(*lector, ConsultaProgramas(familia));
    // With no family the programs table is still read once, for its rows.
    if (numero == 0)
        Ejecutar(*lector, ConsultaProgramas(1));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The reader's warnings would only slow the run down.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *datos, std::size_t tam)
{
    // Removed after each input: libFuzzer's fork mode ends its processes without atexit.
    if (Escribir(datos, tam))
        Leer(QFile::decodeName(Ruta()));
    unlink(Ruta().constData());
    return 0;
}
