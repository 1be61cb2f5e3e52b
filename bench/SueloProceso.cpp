// precios-bench-suelo: libmdb's own walk, the floor of the bench, as a process of its own:
//   precios-bench-suelo paseo FICHERO TABLA=FILAS...
//       walks those rows and prints the walk's nanoseconds (the file open and its
//       catalogue read before the clock starts, as a reader that has the file open)
//   precios-bench-suelo coincidencias FICHERO TABLA COLUMNA VALOR N
//       prints the rows a filtered query walks: up to the Nth whose COLUMNA is VALOR
// Status 0 once read, 1 when the file or a table cannot be read, 2 for a wrong call.

#include "SueloLibmdb.h"

#include <QByteArray>
#include <QFile>

#include <chrono>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace {

bool Numero(std::string_view texto, long long &valor)
{
    const auto r = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    return r.ec == std::errc{} && r.ptr == texto.data() + texto.size();
}

} // namespace

int main(int argc, char *argv[])
{
    const std::string_view modo = argc >= 3 ? argv[1] : "";
    const QString fichero = argc >= 3 ? QFile::decodeName(argv[2]) : QString();
    if (modo == "paseo") {
        std::vector<Tramo> tramos;
        for (int i = 3; i < argc; ++i) {
            const std::string_view tramo(argv[i]);
            const auto igual = tramo.rfind('=');
            long long filas = 0;
            if (igual == std::string_view::npos || !Numero(tramo.substr(igual + 1), filas))
                return 2;
            tramos.push_back({QByteArray(tramo.data(), qsizetype(igual)), filas});
        }
        const FicheroLibmdb mdb(fichero);
        const auto inicio = std::chrono::steady_clock::now();
        if (RecorrerConLibmdb(mdb, tramos) < 0)
            return 1;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - inicio);
        std::printf("%lld\n", (long long)ns.count());
        return 0;
    }
    long long valor = 0, n = 0;
    if (modo == "coincidencias" && argc == 7 && Numero(argv[5], valor) && Numero(argv[6], n)) {
        const FicheroLibmdb mdb(fichero);
        const long long filas = FilasHastaCoincidencia(mdb, argv[3], argv[4], valor, n);
        if (filas < 0)
            return 1;
        std::printf("%lld\n", filas);
        return 0;
    }
    std::fprintf(stderr, "Uso: precios-bench-suelo paseo FICHERO TABLA=FILAS...\n"
                         "       precios-bench-suelo coincidencias FICHERO TABLA COLUMNA VALOR N\n");
    return 2;
}
