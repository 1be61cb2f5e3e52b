#include "InformeCsv.h"

#include "CampoCsv.h"
#include "Comparacion.h"
#include "NumeroCorto.h"
#include "Salida.h"

namespace {

class Escritor
{
public:
    Escritor(DialectoCsv dialecto, Salida &salida)
        : separador_(dialecto == DialectoCsv::Espanol ? ';' : ','),
          coma_(dialecto == DialectoCsv::Espanol),
          salida_(salida),
          out_(salida.Tampon())
    {
        if (coma_)
            out_ += "\xef\xbb\xbf"; // how a spreadsheet knows the file is UTF-8
    }

    void Cabecera(std::initializer_list<const char *> columnas)
    {
        for (const char *columna : columnas)
            Campo(QString::fromLatin1(columna));
        Fin();
    }
    void Campo(QStringView texto)
    {
        Separar();
        AnadirCampoCsv(out_, texto, separador_);
    }
    void Numero(double valor)
    {
        Separar();
        const qsizetype inicio = out_.size();
        AnadirNumero(out_, valor);
        if (coma_)
            for (qsizetype k = inicio; k < out_.size(); ++k)
                if (out_[k] == '.')
                    out_[k] = ',';
    }
    void Entero(qulonglong n)
    {
        Separar();
        out_ += QByteArray::number(n);
    }
    void Vacio() { Separar(); }
    void Fin()
    {
        out_ += "\r\n";
        primero_ = true;
        salida_.Seguir();
    }

private:
    void Separar()
    {
        if (!primero_)
            out_ += separador_;
        primero_ = false;
    }

    char separador_;
    bool coma_;
    Salida &salida_;
    QByteArray &out_;
    bool primero_ = true;
};

// A stored `indice`: a number as a number, a text as a text.
void Indice(Escritor &csv, const ValorCampo &indice)
{
    if (indice.EsNulo())
        csv.Vacio();
    else if (std::holds_alternative<QString>(indice.Contenido()))
        csv.Campo(std::get<QString>(indice.Contenido()));
    else if (const auto numero = indice.Numero(QLocale::c()))
        csv.Numero(*numero);
    else
        csv.Campo(indice.Texto(QLocale::c()).value_or(QString()));
}

void ConValores(Escritor &csv, const ListaLeida &lista)
{
    for (qsizetype k = 0; k < lista.textos.size(); ++k) {
        csv.Campo(lista.textos[k]);
        csv.Numero(ComoSeEscribio(lista.valores[std::size_t(k)], lista.valoresSimples));
        csv.Fin();
    }
}

} // namespace

void EscribirCsv(const Revision &r, TablaCsv tabla, DialectoCsv dialecto, Salida &salida)
{
    Escritor csv(dialecto, salida);
    switch (tabla) {
    case TablaCsv::Familias:
        csv.Cabecera({"numero_familia", "indice", "familia"});
        for (qsizetype k = 0; k < r.familias.textos.size(); ++k) {
            csv.Entero(qulonglong(k) + 1);
            if (std::size_t(k) < r.indices.size())
                Indice(csv, r.indices[std::size_t(k)]);
            else
                csv.Vacio();
            csv.Campo(r.familias.textos[k]);
            csv.Fin();
        }
        break;
    case TablaCsv::Anyos:
        csv.Cabecera({"anyo", "coeficiente"});
        ConValores(csv, r.anyos);
        break;
    case TablaCsv::Puestos:
        csv.Cabecera({"puestos", "coeficiente"});
        ConValores(csv, r.puestos);
        break;
    case TablaCsv::Programas:
        csv.Cabecera({"numero_familia", "familia", "programa", "precio"});
        for (std::size_t k = 0; k < r.programas.size(); ++k) {
            const ListaLeida &programas = r.programas[k];
            const QString &familia = r.familias.textos[qsizetype(k)];
            for (qsizetype p = 0; p < programas.textos.size(); ++p) {
                csv.Entero(qulonglong(k) + 1);
                csv.Campo(familia);
                // The stored name, not the entry, whose price is a text.
                csv.Campo(TextoPrograma(programas.textos[p]));
                csv.Numero(ComoSeEscribio(programas.valores[std::size_t(p)], programas.valoresSimples));
                csv.Fin();
            }
        }
        break;
    }
}
