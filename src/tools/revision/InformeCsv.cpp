#include "InformeCsv.h"

#include "NumeroCorto.h"
#include "Salida.h"

namespace {

// A field in quotes when it holds a comma, a quote or any control character (a line
// break among them), its quotes doubled.
void Campo(QByteArray &out, const QString &texto)
{
    const QByteArray utf8 = texto.toUtf8();
    bool comillas = false;
    for (const char c : utf8)
        if (c == ',' || c == '"' || (static_cast<unsigned char>(c) < 0x20) || c == 0x7f) {
            comillas = true;
            break;
        }
    if (!comillas) {
        out += utf8;
        return;
    }
    out += '"';
    for (const char c : utf8) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

void EscribirCsv(const Revision &r, Salida &salida)
{
    QByteArray &out = salida.Tampon();
    out += "numero_familia,familia,programa,precio\r\n";
    for (std::size_t k = 0; k < r.programas.size(); ++k) {
        const ListaLeida &programas = r.programas[k];
        const QString &familia = r.familias.textos[qsizetype(k)];
        for (qsizetype p = 0; p < programas.textos.size(); ++p) {
            out += QByteArray::number(qulonglong(k + 1));
            out += ',';
            Campo(out, familia);
            out += ',';
            Campo(out, programas.textos[p]);
            out += ',';
            AnadirNumero(out, ComoSeEscribio(programas.valores[std::size_t(p)], programas.valoresSimples));
            out += "\r\n";
            salida.Seguir();
        }
    }
}
