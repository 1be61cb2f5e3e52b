// precios-catalogo [FICHERO]: shows what the window would offer from a catalogue file, and
// every row it would leave out, for whoever maintains the catalogue.

#include "CargaListas.h"
#include "Conexion.h"
#include "RutaCatalogo.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextStream>

#include <cstdio>

namespace {

QTextStream &Salida()
{
    static QTextStream salida(stdout);
    return salida;
}

QString Numero(double valor, const QLocale &regional)
{
    return regional.toString(valor, 'g', QLocale::FloatingPointShortest);
}

// Prints one list; `valor` names what its table holds, or nothing for the families.
void MostrarLista(const QString &titulo, const ListaLeida &lista, const QString &valor,
                  const QLocale &regional, std::vector<Omision> &omitidas)
{
    QTextStream &out = Salida();
    if (!lista.abierta) {
        out << titulo << ": no se pudo leer la tabla\n";
        return;
    }
    out << titulo << " (" << lista.textos.size() << "):\n";
    for (qsizetype k = 0; k < lista.textos.size(); ++k) {
        out << "  " << (k + 1) << ". " << lista.textos[k];
        if (!valor.isEmpty())
            out << "  [" << valor << " " << Numero(lista.valores[std::size_t(k)], regional) << "]";
        out << '\n';
    }
    if (lista.llena)
        out << "  (hay más filas de las que caben en la lista)\n";
    omitidas.insert(omitidas.end(), lista.omitidas.begin(), lista.omitidas.end());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The report below lists every row left out; the load's own warnings would repeat it.
    QLoggingCategory::setFilterRules(QStringLiteral("precios.catalogo.warning=false"));
    QLocale regional;
    regional.setNumberOptions(QLocale::OmitGroupSeparator);
    const QStringList argumentos = app.arguments().mid(1);
    if (argumentos.size() > 1 || (argumentos.size() == 1 && argumentos[0].startsWith(u'-'))) {
        QTextStream(stderr) << "Uso: precios-catalogo [FICHERO]\n";
        return 2;
    }
    // The file given, byte for byte: the name tested is the name opened.
    const QString fichero = argumentos.isEmpty() ? RutaCatalogo(CarpetaPrograma()) : RutaAbsoluta(argv[1]);
    if (!ExisteFichero(fichero)) {
        QTextStream(stderr) << "No se encuentra el fichero: " << fichero << '\n';
        return 3;
    }

    Conexion conexion;
    conexion.EstablecerConnectionString(TextoConexion(fichero));
    const ListasCatalogo listas = LeerListas(conexion, regional);
    if (!listas.conexionAbierta) {
        QTextStream(stderr) << "No se puede leer el catálogo: " << fichero << '\n';
        return 4;
    }
    const ListaLeida &familias = listas.familias;

    QTextStream &out = Salida();
    std::vector<Omision> omitidas;
    out << "Catálogo: " << fichero << "\n\n";
    MostrarLista(QStringLiteral("Familias"), familias, QString(), regional, omitidas);
    MostrarLista(QStringLiteral("Años"), listas.anyos, QStringLiteral("coeficiente"), regional, omitidas);
    MostrarLista(QStringLiteral("Puestos"), listas.puestos, QStringLiteral("coeficiente"), regional,
                 omitidas);

    for (qsizetype k = 0; k < familias.textos.size(); ++k) {
        const int familia = int(k + 1);
        const ListaLeida programas = LeerProgramasDeFamilia(conexion, familia, regional);
        out << '\n';
        MostrarLista(QStringLiteral("Programas de la familia %1, «%2»")
                         .arg(familia)
                         .arg(familias.textos[k]),
                     programas, QStringLiteral("precio"), regional, omitidas);
    }

    out << "\nFilas omitidas (" << omitidas.size() << "):\n";
    for (const Omision &o : omitidas)
        out << "  " << o.tabla << ", fila " << o.fila << ", columna " << o.columna << ": "
            << o.motivo << '\n';
    return 0;
}
