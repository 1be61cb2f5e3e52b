#include "ListadoCsv.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

struct Linea
{
    std::string_view texto; // with its line end
    std::vector<std::string_view> campos;
};

// mdb-export's lines: fields split by commas, texts in double quotes (a quote inside
// doubled), one row a line.
std::vector<Linea> Lineas(const std::string &csv)
{
    std::vector<Linea> lineas;
    std::size_t inicio = 0, campo = 0;
    bool comillas = false;
    Linea actual;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (c == '"')
            comillas = !comillas;
        else if (!comillas && (c == ',' || c == '\n')) {
            actual.campos.push_back(std::string_view(csv).substr(campo, i - campo));
            campo = i + 1;
            if (c == '\n') {
                actual.texto = std::string_view(csv).substr(inicio, i + 1 - inicio);
                lineas.push_back(std::move(actual));
                actual = Linea{};
                inicio = i + 1;
            }
        }
    }
    return lineas;
}

double Numero(std::string_view campo)
{
    return std::strtod(std::string(campo).c_str(), nullptr);
}

} // namespace

Listado BytesListados(const std::string &csv, int columnaOrden, int columnaFiltro, long long filtro, long long maximo)
{
    std::vector<Linea> lineas = Lineas(csv);
    if (lineas.empty())
        return {};
    const std::size_t columnas = lineas.front().campos.size();
    lineas.erase(lineas.begin());
    std::vector<const Linea *> listadas;
    for (const Linea &l : lineas) {
        if (l.campos.size() != columnas)
            return {};
        if (columnaFiltro < 0 || Numero(l.campos[std::size_t(columnaFiltro)]) == double(filtro))
            listadas.push_back(&l);
    }
    if (columnaOrden >= 0)
        std::stable_sort(listadas.begin(), listadas.end(), [&](const Linea *a, const Linea *b) {
            return Numero(a->campos[std::size_t(columnaOrden)]) < Numero(b->campos[std::size_t(columnaOrden)]);
        });
    Listado listado;
    listado.bytes = 0;
    for (; listado.filas < (long long)listadas.size() && listado.filas < maximo; ++listado.filas)
        listado.bytes += (long long)listadas[std::size_t(listado.filas)]->texto.size();
    return listado;
}
