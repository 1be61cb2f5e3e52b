#include "Comparacion.h"

#include <QHash>
#include <QScopeGuard>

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

// A list's entries as named, each with its number (0 past the numbers it has).
struct Nombrada
{
    std::vector<std::pair<QString, QString>> nombres;
    std::vector<double> valores;
    bool simples = false; // from a Single column
    double Valor(std::size_t k) const { return k < valores.size() ? valores[k] : 0; }
};

std::vector<Entrada> Claves(std::vector<std::pair<QString, QString>> nombres, const std::vector<double> &valores)
{
    QHash<std::pair<QString, QString>, int> vistas;
    std::vector<Entrada> entradas;
    entradas.reserve(nombres.size());
    for (std::size_t k = 0; k < nombres.size(); ++k) {
        int &vez = vistas[nombres[k]];
        entradas.push_back(
            {{std::move(nombres[k].first), std::move(nombres[k].second), vez++}, k < valores.size() ? valores[k] : 0});
    }
    return entradas;
}

Nombrada DeLista(const ListaLeida &lista)
{
    Nombrada nombrada;
    for (const QString &texto : lista.textos)
        nombrada.nombres.emplace_back(QString(), texto);
    nombrada.valores = lista.valores;
    nombrada.simples = lista.valoresSimples;
    return nombrada;
}

Nombrada DeProgramas(const Revision &r)
{
    Nombrada nombrada;
    for (std::size_t k = 0; k < r.programas.size(); ++k) {
        const QString &familia = r.familias.textos[qsizetype(k)];
        const ListaLeida &programas = r.programas[k];
        nombrada.simples = nombrada.simples || programas.valoresSimples;
        for (qsizetype p = 0; p < programas.textos.size(); ++p) {
            nombrada.nombres.emplace_back(familia, TextoPrograma(programas.textos[p]));
            nombrada.valores.push_back(programas.valores[std::size_t(p)]);
        }
    }
    return nombrada;
}

// A not-a-number left as it was is no change either.
bool Iguales(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// What came, went or changed its number; `conValor` for the lists with numbers. The
// changes follow the new catalogue's order, then what went in the old one's.
void CompararListas(Nombrada nombradaAntes, Nombrada nombradaDespues, Cambio::Que que, bool conValor,
                    std::vector<Cambio> &cambios)
{
    const std::size_t primero = cambios.size();
    // Every change of the two lists has its numbers from the same two columns.
    const auto tipos = qScopeGuard([&] {
        for (std::size_t k = primero; k < cambios.size(); ++k) {
            cambios[k].simpleAntes = nombradaAntes.simples;
            cambios[k].simpleDespues = nombradaDespues.simples;
        }
    });
    // The same entries in the same order (the same catalogue, or one with only numbers
    // changed): each entry then meets its own place, and nothing came or went.
    if (nombradaAntes.nombres == nombradaDespues.nombres) {
        for (std::size_t k = 0; conValor && k < nombradaDespues.nombres.size(); ++k) {
            const double antes = nombradaAntes.Valor(k), despues = nombradaDespues.Valor(k);
            if (!Iguales(antes, despues))
                cambios.push_back({Cambio::Clase::Cambiado, que, nombradaDespues.nombres[k].first,
                                   nombradaDespues.nombres[k].second, antes, despues});
        }
        return;
    }
    const std::vector<Entrada> antes = Claves(std::move(nombradaAntes.nombres), nombradaAntes.valores);
    const std::vector<Entrada> despues = Claves(std::move(nombradaDespues.nombres), nombradaDespues.valores);
    // Each old entry by its place, and whether a new one met it: one look-up an entry.
    QHash<Clave, std::size_t> anteriores;
    anteriores.reserve(qsizetype(antes.size()));
    for (std::size_t k = 0; k < antes.size(); ++k)
        anteriores.insert(antes[k].clave, k);
    std::vector<bool> emparejada(antes.size(), false);
    for (const Entrada &e : despues) {
        const auto anterior = anteriores.constFind(e.clave);
        if (anterior == anteriores.cend()) {
            cambios.push_back({Cambio::Clase::Anadido, que, e.clave.familia, e.clave.nombre, 0, e.valor});
            continue;
        }
        emparejada[*anterior] = true;
        const double valorAnterior = antes[*anterior].valor;
        if (conValor && !Iguales(valorAnterior, e.valor))
            cambios.push_back({Cambio::Clase::Cambiado, que, e.clave.familia, e.clave.nombre, valorAnterior, e.valor});
    }
    for (std::size_t k = 0; k < antes.size(); ++k)
        if (!emparejada[k])
            cambios.push_back(
                {Cambio::Clase::Quitado, que, antes[k].clave.familia, antes[k].clave.nombre, antes[k].valor, 0});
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
