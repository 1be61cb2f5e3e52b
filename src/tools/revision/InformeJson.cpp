#include "InformeJson.h"

#include "Codigos.h"
#include "EscritorJson.h"
#include "NumeroCorto.h"
#include "Salida.h"

namespace {

// The list's entries; `valor` names the number beside each, or nothing.
void Entradas(EscritorJson &json, const ListaLeida &lista, const char *valor, Salida &salida)
{
    json.AbrirLista();
    for (qsizetype k = 0; k < lista.textos.size(); ++k) {
        json.AbrirObjeto();
        json.Clave("entrada");
        json.Texto(lista.textos[k]);
        if (valor) {
            json.Clave(valor);
            json.Numero(ComoSeEscribio(lista.valores[std::size_t(k)], lista.valoresSimples));
        }
        json.CerrarObjeto();
        salida.Seguir();
    }
    json.CerrarLista();
}

// How far the list was read: "completa", "llena", "interrumpida" or "ilegible".
const char *Lectura(const ListaLeida &lista)
{
    if (!lista.abierta)
        return "ilegible";
    if (!lista.fallo.isEmpty())
        return "interrumpida";
    return lista.llena ? "llena" : "completa";
}

void Texto(EscritorJson &json, const char *clave, const char *valor)
{
    json.Clave(clave);
    json.Texto(QString::fromUtf8(valor));
}

// What a problem and a warning both give after their code: their table, their words and
// the family whose programs they are of.
void TablaYTexto(EscritorJson &json, const QString &tabla, const QString &texto, int familia)
{
    json.Clave("tabla");
    json.Texto(tabla);
    json.Clave("texto");
    json.Texto(texto);
    if (familia > 0) {
        json.Clave("familia");
        json.Entero(familia);
    }
}

// Their column and reason, where they have one.
void ColumnaYMotivo(EscritorJson &json, const QString &columna, const QString &motivo)
{
    if (!columna.isEmpty()) {
        json.Clave("columna");
        json.Texto(columna);
    }
    if (!motivo.isEmpty()) {
        json.Clave("motivo");
        json.Texto(motivo);
    }
}

void EscribirProblema(EscritorJson &json, const Problema &p)
{
    json.AbrirObjeto();
    Texto(json, "clase", CodigoProblema(p.clase));
    TablaYTexto(json, p.tabla, p.texto, p.familia);
    if (p.fila > 0) {
        json.Clave("fila");
        json.Entero(p.fila);
        json.Clave("claves");
        json.AbrirObjeto();
        for (const ClaveFila &clave : p.claves) {
            json.Clave(clave.columna);
            ValorJson(json, clave.valor);
        }
        json.CerrarObjeto();
    }
    ColumnaYMotivo(json, p.columna, p.motivo);
    const char *cantidad = nullptr;
    switch (p.clase) {
    case Problema::Clase::LecturaInterrumpida:
        cantidad = "filas_recibidas";
        break;
    case Problema::Clase::OmitidasSinDetalle:
    case Problema::Clase::InalcanzablesSinDetalle:
        cantidad = "filas";
        break;
    case Problema::Clase::ListaLlena:
        cantidad = "maximo";
        break;
    default:
        break;
    }
    if (cantidad) {
        json.Clave(cantidad);
        json.Entero(std::int64_t(p.cantidad));
    }
    if (p.clase == Problema::Clase::ProgramaInalcanzable) {
        json.Clave("valor_familia");
        ValorJson(json, p.valorFamilia);
    }
    if (p.clase == Problema::Clase::ProgramaInalcanzable || p.clase == Problema::Clase::InalcanzablesSinDetalle) {
        json.Clave("familias");
        json.Entero(p.familias);
    }
    json.CerrarObjeto();
}

void EscribirAviso(EscritorJson &json, const Aviso &a)
{
    json.AbrirObjeto();
    Texto(json, "clase", CodigoAviso(a.clase));
    TablaYTexto(json, a.tabla, a.texto, a.familia);
    if (a.fila > 0) {
        json.Clave("fila");
        json.Entero(a.fila);
        json.Clave("entrada");
        json.Texto(a.entrada);
    }
    ColumnaYMotivo(json, a.columna, a.motivo);
    if (a.clase == Aviso::Clase::AvisosSinDetalle) {
        json.Clave("avisos");
        json.Entero(std::int64_t(a.cantidad));
    }
    json.CerrarObjeto();
}

} // namespace

void ValorJson(EscritorJson &json, const ValorCampo &valor)
{
    const auto &c = valor.Contenido();
    if (valor.EsNulo())
        json.Nulo();
    else if (const bool *b = std::get_if<bool>(&c))
        json.Logico(*b);
    else if (const QString *texto = std::get_if<QString>(&c))
        json.Texto(*texto);
    else if (const float *simple = std::get_if<float>(&c))
        json.Numero(ComoSeEscribio(*simple, true));
    else if (std::holds_alternative<ValorCampo::FechaHora>(c))
        json.Texto(valor.Texto(QLocale::c()).value_or(QString()));
    else
        json.Numero(valor.Numero(QLocale::c()).value_or(0));
}

void EscribirJson(const Revision &r, Salida &salida)
{
    EscritorJson json(salida.Tampon());
    json.AbrirObjeto();
    json.Clave("catalogo");
    json.Texto(r.fichero);
    json.Clave("completo");
    json.Logico(r.Completa());
    Texto(json, "lectura_familias", Lectura(r.familias));
    json.Clave("familias");
    json.AbrirLista();
    for (qsizetype k = 0; k < r.familias.textos.size(); ++k) {
        const ListaLeida &programas = r.programas[std::size_t(k)];
        json.AbrirObjeto();
        json.Clave("numero");
        json.Entero(k + 1);
        json.Clave("nombre");
        json.Texto(r.familias.textos[k]);
        Texto(json, "lectura_programas", Lectura(programas));
        json.Clave("programas");
        Entradas(json, programas, "precio", salida);
        json.CerrarObjeto();
    }
    json.CerrarLista();
    Texto(json, "lectura_anyos", Lectura(r.anyos));
    json.Clave("anyos");
    Entradas(json, r.anyos, "coeficiente", salida);
    Texto(json, "lectura_puestos", Lectura(r.puestos));
    json.Clave("puestos");
    Entradas(json, r.puestos, "coeficiente", salida);
    json.Clave("problemas");
    json.AbrirLista();
    for (const Problema &p : r.problemas) {
        EscribirProblema(json, p);
        salida.Seguir();
    }
    json.CerrarLista();
    json.Clave("avisos");
    json.AbrirLista();
    for (const Aviso &a : r.avisos) {
        EscribirAviso(json, a);
        salida.Seguir();
    }
    json.CerrarLista();
    json.CerrarObjeto();
    salida.Tampon() += '\n';
}
