#include "InformeTexto.h"

#include "NumeroCorto.h"
#include "Salida.h"
#include "TextoVisible.h"

#include <charconv>

namespace {

// One list; `valor` names what its table holds, or nothing for the families.
void EscribirLista(QByteArray &out, const QByteArray &titulo, const ListaLeida &lista, const char *valor,
                   const NumeroRegional &numero, Salida &salida)
{
    if (!lista.abierta) {
        out += titulo + ": no se pudo leer la tabla\n";
        return;
    }
    out += titulo + " (" + QByteArray::number(lista.textos.size()) + "):\n";
    // A line's fixed parts go in whole: piece by piece they cost more than its texts.
    const QByteArray antesDelValor = valor ? "  [" + QByteArray(valor) + ' ' : QByteArray();
    for (qsizetype k = 0; k < lista.textos.size(); ++k) {
        char numeroDeLinea[32] = {' ', ' '};
        char *fin = std::to_chars(numeroDeLinea + 2, numeroDeLinea + sizeof numeroDeLinea - 2, k + 1).ptr;
        *fin++ = '.';
        *fin++ = ' ';
        out.append(numeroDeLinea, fin - numeroDeLinea);
        AnadirVisible(out, lista.textos[k]);
        if (valor) {
            out.append(antesDelValor);
            numero.Anadir(out, ComoSeEscribio(lista.valores[std::size_t(k)], lista.valoresSimples));
            out.append("]\n", 2);
        } else {
            out.append('\n');
        }
        salida.Seguir();
    }
    if (lista.llena)
        out += "  (hay más filas de las que caben en la lista)\n";
    if (lista.abierta && !lista.fallo.isEmpty())
        out += "  (la lectura se interrumpió: faltan las filas siguientes)\n";
}

} // namespace

void EscribirListas(const Revision &r, const QLocale &regional, Salida &salida)
{
    const NumeroRegional numero(regional);
    QByteArray &out = salida.Tampon();
    out += "Catálogo: ";
    AnadirVisible(out, r.fichero);
    out += "\n\n";
    EscribirLista(out, "Familias", r.familias, nullptr, numero, salida);
    EscribirLista(out, "Años", r.anyos, "coeficiente", numero, salida);
    EscribirLista(out, "Puestos", r.puestos, "coeficiente", numero, salida);
}

void EscribirProgramasYProblemas(const Revision &r, const QLocale &regional, Salida &salida)
{
    const NumeroRegional numero(regional);
    QByteArray &out = salida.Tampon();
    for (std::size_t k = 0; k < r.programas.size(); ++k) {
        QByteArray titulo = "Programas de la familia " + QByteArray::number(qulonglong(k) + 1) + ", «";
        AnadirVisible(titulo, r.familias.textos[qsizetype(k)]);
        titulo += "»";
        out += '\n';
        EscribirLista(out, titulo, r.programas[k], "precio", numero, salida);
    }

    // What the window shows although its keeper would want to know it, apart from what
    // it loses.
    out += "\nAvisos (" + QByteArray::number(qulonglong(r.avisos.size())) + "):\n";
    for (const Aviso &a : r.avisos) {
        out += "  ";
        AnadirVisible(out, a.texto);
        out += '\n';
        salida.Seguir();
    }

    out += "\nProblemas (" + QByteArray::number(qulonglong(r.problemas.size())) + "):\n";
    for (const Problema &p : r.problemas) {
        out += "  ";
        AnadirVisible(out, p.texto);
        out += '\n';
        salida.Seguir();
    }
    if (r.inalcanzables) {
        out += "  Nota: ";
        AnadirVisible(out, ExplicacionFamilia());
        out += '\n';
    }
    out += '\n';
    // Under warnings the last line says so: alone, "complete" would read as an all-clear.
    const QByteArray avisos = r.avisos.size() == 1 ? QByteArrayLiteral("1 aviso")
                                                   : QByteArray::number(qulonglong(r.avisos.size())) + " avisos";
    if (r.Completa() && r.avisos.empty())
        out += "El catálogo está completo: la ventana muestra cada fila de las cuatro tablas.\n";
    else if (r.Completa())
        out += "El catálogo está completo, con " + avisos
               + ": la ventana muestra cada fila de las cuatro tablas, pero hay que revisar los avisos.\n";
    else if (r.avisos.empty())
        out += "El catálogo tiene problemas: la ventana no mostrará todas sus filas.\n";
    else
        out += "El catálogo tiene problemas, y " + avisos + ": la ventana no mostrará todas sus filas.\n";
}
