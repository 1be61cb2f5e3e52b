#include "InformeCsv.h"

#include "CampoCsv.h"
#include "Comparacion.h"
#include "NumeroCorto.h"
#include "Salida.h"

void EscribirCsv(const Revision &r, Salida &salida)
{
    QByteArray &out = salida.Tampon();
    out += "numero_familia,familia,programa,precio\r\n";
    for (std::size_t k = 0; k < r.programas.size(); ++k) {
        const ListaLeida &programas = r.programas[k];
        const QString &familia = r.familias.textos[qsizetype(k)];
        for (qsizetype p = 0; p < programas.textos.size(); ++p) {
            out += QByteArray::number(qulonglong(k) + 1);
            out += ',';
            AnadirCampoCsv(out, familia);
            out += ',';
            // The stored name, not the entry: the entry's price follows the regional settings.
            AnadirCampoCsv(out, TextoPrograma(programas.textos[p]));
            out += ',';
            AnadirNumero(out, ComoSeEscribio(programas.valores[std::size_t(p)], programas.valoresSimples));
            out += "\r\n";
            salida.Seguir();
        }
    }
}
