#include "InformeComparacion.h"

#include "EscritorJson.h"
#include "NumeroCorto.h"
#include "Salida.h"
#include "TextoVisible.h"

#include <cmath>
#include <optional>

namespace {

// The numbers as the keeper typed them.
double Antes(const Cambio &c)
{
    return ComoSeEscribio(c.antes, c.simpleAntes);
}

double Despues(const Cambio &c)
{
    return ComoSeEscribio(c.despues, c.simpleDespues);
}

// The change in percent between the numbers shown, when the old one is not zero.
std::optional<double> Porcentaje(const Cambio &c)
{
    const double antes = Antes(c), despues = Despues(c);
    if (antes == 0 || !std::isfinite(antes) || !std::isfinite(despues))
        return std::nullopt;
    return (despues - antes) / std::fabs(antes) * 100.0;
}

struct Seccion
{
    Cambio::Clase clase;
    Cambio::Que que;
    const char *titulo;
};

constexpr Seccion Secciones[] = {
    {Cambio::Clase::Anadido, Cambio::Que::Familia, "Familias añadidas"},
    {Cambio::Clase::Quitado, Cambio::Que::Familia, "Familias quitadas"},
    {Cambio::Clase::Anadido, Cambio::Que::Anyo, "Años añadidos"},
    {Cambio::Clase::Quitado, Cambio::Que::Anyo, "Años quitados"},
    {Cambio::Clase::Cambiado, Cambio::Que::Anyo, "Coeficientes de años cambiados"},
    {Cambio::Clase::Anadido, Cambio::Que::Puestos, "Puestos añadidos"},
    {Cambio::Clase::Quitado, Cambio::Que::Puestos, "Puestos quitados"},
    {Cambio::Clase::Cambiado, Cambio::Que::Puestos, "Coeficientes de puestos cambiados"},
    {Cambio::Clase::Anadido, Cambio::Que::Programa, "Programas añadidos"},
    {Cambio::Clase::Quitado, Cambio::Que::Programa, "Programas quitados"},
    {Cambio::Clase::Cambiado, Cambio::Que::Programa, "Precios cambiados"},
};

const char *NombreValor(Cambio::Que que)
{
    return que == Cambio::Que::Programa ? "precio" : "coeficiente";
}

void Nombre(QByteArray &out, const Cambio &c)
{
    if (c.que == Cambio::Que::Programa) {
        out += "familia «";
        AnadirVisible(out, c.familia);
        out += "», programa «";
        AnadirVisible(out, c.nombre);
        out += "»";
    } else {
        AnadirVisible(out, c.nombre);
    }
}

QString Clase(Cambio::Clase clase)
{
    switch (clase) {
    case Cambio::Clase::Anadido:
        return QStringLiteral("anadido");
    case Cambio::Clase::Quitado:
        return QStringLiteral("quitado");
    case Cambio::Clase::Cambiado:
        return QStringLiteral("cambiado");
    }
    return {};
}

QString Que(Cambio::Que que)
{
    switch (que) {
    case Cambio::Que::Familia:
        return QStringLiteral("familia");
    case Cambio::Que::Anyo:
        return QStringLiteral("anyo");
    case Cambio::Que::Puestos:
        return QStringLiteral("puestos");
    case Cambio::Que::Programa:
        return QStringLiteral("programa");
    }
    return {};
}

} // namespace

void EscribirComparacion(const Revision &anterior, const Revision &nueva, const std::vector<Cambio> &cambios,
                         const QLocale &regional, Salida &salida)
{
    const NumeroRegional numero(regional);
    QByteArray &out = salida.Tampon();
    out += "Comparación de catálogos\n  anterior: ";
    AnadirVisible(out, anterior.fichero);
    out += "\n  nuevo: ";
    AnadirVisible(out, nueva.fichero);
    out += '\n';
    for (const Seccion &s : Secciones) {
        std::size_t cuantos = 0;
        for (const Cambio &c : cambios)
            cuantos += c.clase == s.clase && c.que == s.que;
        if (cuantos == 0)
            continue;
        out += '\n';
        out += s.titulo;
        out += " (" + QByteArray::number(qulonglong(cuantos)) + "):\n";
        for (const Cambio &c : cambios) {
            if (c.clase != s.clase || c.que != s.que)
                continue;
            out += "  ";
            Nombre(out, c);
            if (c.clase == Cambio::Clase::Cambiado) {
                out += ": ";
                numero.Anadir(out, Antes(c));
                out += " → ";
                numero.Anadir(out, Despues(c));
                if (const auto porcentaje = Porcentaje(c)) {
                    out += " (";
                    if (*porcentaje >= 0)
                        out += regional.positiveSign().toUtf8();
                    out += regional.toString(*porcentaje, 'f', 2).toUtf8();
                    out += " %)";
                }
            } else if (c.que != Cambio::Que::Familia) {
                out += "  [";
                out += NombreValor(c.que);
                out += ' ';
                numero.Anadir(out, c.clase == Cambio::Clase::Anadido ? Despues(c) : Antes(c));
                out += ']';
            }
            out += '\n';
            salida.Seguir();
        }
    }
    out += '\n';
    for (const auto &[revision, cual] : {std::pair{&anterior, "anterior"}, std::pair{&nueva, "nuevo"}})
        if (!revision->Completa())
            out += "El catálogo " + QByteArray(cual) + " tiene problemas ("
                   + QByteArray::number(qulonglong(revision->problemas.size()))
                   + "): precios-catalogo FICHERO los detalla.\n";
    if (cambios.empty())
        out += "Sin cambios: un presupuesto sale igual con los dos catálogos.\n";
    else
        out += "Cambios: " + QByteArray::number(qulonglong(cambios.size())) + ".\n";
}

void EscribirComparacionJson(const Revision &anterior, const Revision &nueva, const std::vector<Cambio> &cambios,
                             Salida &salida)
{
    EscritorJson json(salida.Tampon());
    json.AbrirObjeto();
    json.Clave("anterior");
    json.Texto(anterior.fichero);
    json.Clave("nuevo");
    json.Texto(nueva.fichero);
    json.Clave("iguales");
    json.Logico(cambios.empty());
    json.Clave("problemas_anterior");
    json.Entero(std::int64_t(anterior.problemas.size()));
    json.Clave("problemas_nuevo");
    json.Entero(std::int64_t(nueva.problemas.size()));
    json.Clave("cambios");
    json.AbrirLista();
    for (const Cambio &c : cambios) {
        json.AbrirObjeto();
        json.Clave("clase");
        json.Texto(Clase(c.clase));
        json.Clave("que");
        json.Texto(Que(c.que));
        json.Clave("nombre");
        json.Texto(c.nombre);
        if (c.que == Cambio::Que::Programa) {
            json.Clave("familia");
            json.Texto(c.familia);
        }
        if (c.que != Cambio::Que::Familia) {
            if (c.clase != Cambio::Clase::Anadido) {
                json.Clave("antes");
                json.Numero(Antes(c));
            }
            if (c.clase != Cambio::Clase::Quitado) {
                json.Clave("despues");
                json.Numero(Despues(c));
            }
            if (const auto porcentaje = Porcentaje(c); porcentaje && c.clase == Cambio::Clase::Cambiado) {
                json.Clave("porcentaje");
                json.Numero(*porcentaje);
            }
        }
        json.CerrarObjeto();
        salida.Seguir();
    }
    json.CerrarLista();
    json.CerrarObjeto();
    salida.Tampon() += '\n';
}
