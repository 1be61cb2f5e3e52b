#include "InformeHallazgos.h"

#include "Avisos.h"
#include "CampoCsv.h"
#include "Codigos.h"
#include "Salida.h"

#include <optional>

namespace {

// The columns every line has, empty where a finding has nothing to say.
struct Linea
{
    const char *nivel = "";
    const char *clase = "";
    QString tabla;
    int familia = 0;
    std::uint32_t fila = 0;
    QString claves;
    QString entrada;
    QString columna;
    QString motivo;
    std::optional<std::size_t> cantidad;
    QString texto;
};

void Entero(QByteArray &out, qulonglong n, bool hay)
{
    if (hay)
        out += QByteArray::number(n);
    out += ',';
}

void Escribir(QByteArray &out, const Linea &l)
{
    out += l.nivel;
    out += ',';
    out += l.clase;
    out += ',';
    AnadirCampoCsv(out, l.tabla);
    out += ',';
    Entero(out, qulonglong(l.familia), l.familia > 0);
    Entero(out, l.fila, l.fila > 0);
    for (const QString *campo : {&l.claves, &l.entrada, &l.columna, &l.motivo}) {
        AnadirCampoCsv(out, *campo);
        out += ',';
    }
    Entero(out, l.cantidad.value_or(0), l.cantidad.has_value());
    AnadirCampoCsv(out, l.texto);
    out += "\r\n";
}

Linea DeProblema(const Problema &p)
{
    Linea l;
    l.nivel = "problema";
    l.clase = CodigoProblema(p.clase);
    l.tabla = p.tabla;
    l.familia = p.familia;
    l.fila = p.fila;
    // Numbers in the keys as C writes them: a script compares them as text.
    l.claves = TextoClaves(p.claves, QLocale::c());
    l.columna = p.columna;
    l.motivo = p.motivo;
    switch (p.clase) {
    case Problema::Clase::ProgramaInalcanzable:
        l.columna = QStringLiteral("familia");
        l.motivo =
            QStringLiteral("ninguna familia tiene el número %1 (%2)")
                .arg(p.valorFamilia.Texto(QLocale::c()).value_or(QStringLiteral("nulo")),
                     p.familias > 0 ? QStringLiteral("1..%1").arg(p.familias) : QStringLiteral("no hay familias"));
        break;
    case Problema::Clase::LecturaInterrumpida:
    case Problema::Clase::OmitidasSinDetalle:
    case Problema::Clase::ListaLlena:
    case Problema::Clase::InalcanzablesSinDetalle:
        l.cantidad = p.cantidad;
        break;
    default:
        break;
    }
    l.texto = p.texto;
    return l;
}

Linea DeAviso(const Aviso &a)
{
    Linea l;
    l.nivel = "aviso";
    l.clase = CodigoAviso(a.clase);
    l.tabla = a.tabla;
    l.familia = a.familia;
    l.fila = a.fila;
    l.entrada = a.entrada;
    l.columna = a.columna;
    l.motivo = a.motivo;
    if (a.clase == Aviso::Clase::AvisosSinDetalle)
        l.cantidad = a.cantidad;
    l.texto = a.texto;
    return l;
}

} // namespace

void EscribirHallazgos(const Revision &r, Salida &salida)
{
    QByteArray &out = salida.Tampon();
    out += "nivel,clase,tabla,familia,fila,claves,entrada,columna,motivo,cantidad,texto\r\n";
    for (const Problema &p : r.problemas) {
        Escribir(out, DeProblema(p));
        salida.Seguir();
    }
    for (const Aviso &a : r.avisos) {
        Escribir(out, DeAviso(a));
        salida.Seguir();
    }
}
