// precios-bench-suelo: the floors of the bench as a process of their own, for the cases
// that are whole processes (the checker, the program from exec):
//   precios-bench-suelo libmdb FICHERO TABLA=FILAS...   libmdb's walk of those rows
//   precios-bench-suelo comprobado FICHERO CONSULTA...  the project's checked walk of them
// Status 0 once read, 1 when the file or a table cannot be read, 2 for a wrong call.

#include "CatalogoMdb.h"
#include "SueloComprobado.h"
#include "SueloLibmdb.h"

#include <QByteArray>
#include <QFile>

#include <charconv>
#include <cstdio>
#include <string_view>

int main(int argc, char *argv[])
{
    const std::string_view modo = argc >= 3 ? argv[1] : "";
    const QString fichero = argc >= 3 ? QFile::decodeName(argv[2]) : QString();
    if (modo == "libmdb") {
        std::vector<Tramo> tramos;
        for (int i = 3; i < argc; ++i) {
            const std::string_view tramo(argv[i]);
            const auto igual = tramo.rfind('=');
            long long filas = 0;
            if (igual == std::string_view::npos
                || std::from_chars(tramo.data() + igual + 1, tramo.data() + tramo.size(), filas).ec != std::errc{})
                return 2;
            tramos.push_back({QByteArray(tramo.data(), qsizetype(igual)), filas});
        }
        const FicheroLibmdb mdb(fichero);
        return RecorrerConLibmdb(mdb, tramos) < 0 ? 1 : 0;
    }
    if (modo == "comprobado") {
        QStringList consultas;
        for (int i = 3; i < argc; ++i)
            consultas << QString::fromUtf8(argv[i]);
        auto lector = AbrirCatalogoMdb(fichero);
        return lector && LeerComoLaCarga(**lector, consultas) ? 0 : 1;
    }
    std::fprintf(stderr, "Uso: precios-bench-suelo libmdb|comprobado FICHERO ...\n");
    return 2;
}
