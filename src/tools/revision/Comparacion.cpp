#include "Comparacion.h"

#include <QHash>

#include <cmath>
#include <utility>

namespace {

// Entries with their numbers, each known by a key; a key met twice is told apart by
// how many times it came before.
struct Clave
{
    QString familia;
    QString nombre;
    int vez = 0;
    friend bool operator==(const Clave &, const Clave &) = default;
};
size_t qHash(const Clave &c, size_t semilla = 0)
{
    return qHashMulti(semilla, c.familia, c.nombre, c.vez);
}

struct Entrada
{
    Clave clave;
    double valor = 0;
};

std::vector<Entrada> Claves(std::vector<std::pair<QString, QString>> nombres, const std::vector<double> &valores)
{
    QHash<std::pair<QString, QString>, int> vistas;
    std::vector<Entrada> entradas;
    entradas.reserve(nombres.size());
    for (std::size_t k = 0; k < nombres.size(); ++k) {
        int &vez = vistas[nombres[k]];
        entradas.push_back({{std::move(nombres[k].first), std::move(nombres[k].second), vez++},
                            k < valores.size() ? valores[k] : 0});
    }
    return entradas;
}

std::vector<Entrada> DeLista(const ListaLeida &lista)
{
    std::vector<std::pair<QString, QString>> nombres;
    for (const QString &texto : lista.textos)
        nombres.emplace_back(QString(), texto);
    return Claves(std::move(nombres), lista.valores);
}

std::vector<Entrada> DeProgramas(const Revision &r)
{
    std::vector<std::pair<QString, QString>> nombres;
    std::vector<double> precios;
    for (std::size_t k = 0; k < r.programas.size(); ++k) {
        const QString &familia = r.familias.textos[qsizetype(k)];
        const ListaLeida &programas = r.programas[k];
        for (qsizetype p = 0; p < programas.textos.size(); ++p) {
            nombres.emplace_back(familia, TextoPrograma(programas.textos[p]));
            precios.push_back(programas.valores[std::size_t(p)]);
        }
    }
    return Claves(std::move(nombres), precios);
}

// A not-a-number left as it was is no change either.
bool Iguales(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// What came, went or changed its number; `conValor` for the lists with numbers. The
// changes follow the new catalogue's order, then what went in the old one's.
void CompararListas(const std::vector<Entrada> &antes, const std::vector<Entrada> &despues, Cambio::Que que,
                    bool conValor, std::vector<Cambio> &cambios)
{
    QHash<Clave, double> anteriores;
    anteriores.reserve(qsizetype(antes.size()));
    for (const Entrada &e : antes)
        anteriores.insert(e.clave, e.valor);
    QHash<Clave, bool> nuevas;
    nuevas.reserve(qsizetype(despues.size()));
    for (const Entrada &e : despues) {
        nuevas.insert(e.clave, true);
        const auto anterior = anteriores.constFind(e.clave);
        if (anterior == anteriores.cend())
            cambios.push_back({Cambio::Clase::Anadido, que, e.clave.familia, e.clave.nombre, 0, e.valor});
        else if (conValor && !Iguales(*anterior, e.valor))
            cambios.push_back({Cambio::Clase::Cambiado, que, e.clave.familia, e.clave.nombre, *anterior, e.valor});
    }
    for (const Entrada &e : antes)
        if (!nuevas.contains(e.clave))
            cambios.push_back({Cambio::Clase::Quitado, que, e.clave.familia, e.clave.nombre, e.valor, 0});
}

} // namespace

QString TextoPrograma(const QString &entrada)
{
    const qsizetype separador = entrada.indexOf(QLatin1StringView(" - "));
    return separador < 0 ? entrada : entrada.mid(separador + 3);
}

std::vector<Cambio> Comparar(const Revision &anterior, const Revision &nueva)
{
    std::vector<Cambio> cambios;
    CompararListas(DeLista(anterior.familias), DeLista(nueva.familias), Cambio::Que::Familia, false, cambios);
    CompararListas(DeLista(anterior.anyos), DeLista(nueva.anyos), Cambio::Que::Anyo, true, cambios);
    CompararListas(DeLista(anterior.puestos), DeLista(nueva.puestos), Cambio::Que::Puestos, true, cambios);
    CompararListas(DeProgramas(anterior), DeProgramas(nueva), Cambio::Que::Programa, true, cambios);
    return cambios;
}
