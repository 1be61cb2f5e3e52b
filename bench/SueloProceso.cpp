// precios-bench-suelo: the floor of the bench, a walk of libmdb that decodes what a
// query uses, as a process of its own:
//   precios-bench-suelo programas FICHERO FAMILIA N
//       the program list of a family: the `programas` rows, `familia` decoded on each,
//       `precio` and `programa` on those of FAMILIA, up to the Nth of them
//   precios-bench-suelo catalogo FICHERO
//       what the checker reads: every row of the four tables, the columns it uses decoded
// Prints "NS CPU_NS ROWS": the walk's wall and CPU time (the file open and its catalogue
// read before the clocks start, as a reader that has the file open) and the rows walked.
// Status 0 once read, 1 when the file or a table cannot be read, 2 for a wrong call.

#include "SueloLibmdb.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace {

bool Numero(std::string_view texto, long long &valor)
{
    const auto r = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    return r.ec == std::errc{} && r.ptr == texto.data() + texto.size();
}

long long Nanosegundos(clockid_t reloj)
{
    timespec t{};
    clock_gettime(reloj, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::string_view modo = argc >= 3 ? argv[1] : "";
    std::vector<LecturaTabla> lecturas;
    long long familia = 0, n = 0;
    if (modo == "programas" && argc == 5 && Numero(argv[3], familia) && Numero(argv[4], n) && n > 0)
        lecturas = {{"programas", {"familia"}, FiltroTabla{"familia", familia, {"precio", "programa"}, n}}};
    else if (modo == "catalogo" && argc == 3)
        lecturas = {{"familias", {"indice", "nombre"}, std::nullopt},
                    {"anyos", {"anyo", "coeficiente"}, std::nullopt},
                    {"puestos", {"puestos", "coeficiente"}, std::nullopt},
                    {"programas", {"familia", "precio", "programa"}, std::nullopt}};
    else {
        std::fprintf(stderr, "Uso: precios-bench-suelo programas FICHERO FAMILIA N\n"
                             "       precios-bench-suelo catalogo FICHERO\n");
        return 2;
    }
    const FicheroLibmdb mdb(argv[2]);
    const long long reloj = Nanosegundos(CLOCK_MONOTONIC);
    const long long cpu = Nanosegundos(CLOCK_PROCESS_CPUTIME_ID);
    const long long filas = RecorrerConLibmdb(mdb, lecturas);
    if (filas < 0)
        return 1;
    std::printf("%lld %lld %lld\n", Nanosegundos(CLOCK_MONOTONIC) - reloj, Nanosegundos(CLOCK_PROCESS_CPUTIME_ID) - cpu,
                filas);
    return 0;
}
