// precios-catalogo: tells whoever keeps the catalogue whether the window will show every
// stored row of a catalogue file and, if not, which row is lost and why; or, with
// --comparar, what changed for a quote between two catalogues.

#include "Conexion.h"
#include "Estados.h"
#include "InformeComparacion.h"
#include "InformeCsv.h"
#include "InformeHallazgos.h"
#include "InformeJson.h"
#include "InformeTexto.h"
#include "Revision.h"
#include "RutaBytes.h"
#include "RutaCatalogo.h"
#include "Salida.h"
#include "TextoVisible.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <functional>
#include <future>
#include <optional>

#include <unistd.h>

namespace {

const char *const Ayuda = R"(Uso: precios-catalogo [--formato=FORMATO] [FICHERO]
     precios-catalogo --estricto [--formato=FORMATO] [FICHERO]
     precios-catalogo --formato=csv|csv-es [--tabla=TABLA] [FICHERO]
     precios-catalogo --comparar ANTERIOR [--formato=FORMATO] [FICHERO]

Dice si la ventana mostrará cada fila almacenada de un catálogo y, si no, qué
fila se pierde y por qué. FICHERO es, si no se da, el Precios_actualizaciones.mdb
que está junto al programa.

Opciones:
  -h, --help            muestra esta ayuda y termina
      --version         muestra la versión y termina
      --formato=FORMATO texto (por omisión), json, csv, csv-es o hallazgos
      --tabla=TABLA     la lista que lleva un csv: familias, anyos, puestos o
                        programas (por omisión)
      --estricto        termina con 1 también cuando hay avisos
      --comparar ANTERIOR
                        compara ANTERIOR con FICHERO como lo ve quien hace
                        presupuestos: familias, años, puestos y programas
                        añadidos y quitados, y cada coeficiente o precio
                        cambiado, antes → después, con el cambio en tanto por
                        ciento (formatos texto y json)
  --                    lo que sigue son ficheros, no opciones

Formatos:
  texto  para una persona: las listas, los avisos, los problemas y una línea
         final; números con la configuración regional, caracteres de control
         como \xHH; los de formato, invisibles (los que cambian la dirección
         del texto, los de anchura cero...), y los separadores de línea y de
         párrafo U+2028 y U+2029, como \uHHHH
  json   todo el informe en un documento UTF-8 (familias con su número y sus
         programas, años y puestos con su coeficiente, problemas con su fila,
         avisos aparte)
  csv    una línea por entrada de la lista que elige --tabla, tras una
         cabecera: programas, numero_familia,familia,programa,precio (programa
         es el nombre guardado, no la entrada de la lista); familias,
         numero_familia,indice,familia; anyos, anyo,coeficiente; puestos,
         puestos,coeficiente; números como los escribe C
  csv-es el mismo csv como lo abre una hoja de cálculo con la configuración
         española: separado por punto y coma, con coma decimal y sin
         separador de miles, UTF-8 con marca de orden de bytes, CRLF
  hallazgos
         una línea por problema y una por aviso, tras una cabecera:
         nivel,clase,tabla,familia,fila,claves,entrada,columna,motivo,cantidad,
         texto; nivel es problema o aviso, clase uno de los códigos de abajo,
         claves los valores clave de la fila (anyo 2023, programa «Base»),
         entrada la de la lista (en un aviso), cantidad las filas contadas,
         texto la línea del informe de texto; separado por comas como csv
  json, csv, csv-es y hallazgos dan los mismos bytes con cualquier
  configuración regional: el catálogo se lee en ellos como lo lee la ventana
  con la configuración española (los números guardados como texto, con coma
  decimal). En csv, csv-es y hallazgos un texto cuyo primer carácter que no es
  un blanco es =, +, -, @, o que empieza por un tabulador o un retorno, lleva
  delante un apóstrofo, para que ninguna hoja de cálculo lo tome por una
  fórmula, y los caracteres de control y de formato se escriben como en texto.

Problemas: una fila omitida (se da su fila almacenada, desde 1, sus valores clave,
la columna y el motivo), una tabla, columna o consulta que falla (también a
medias: cuántas filas llegaron), una lista llena (más de 32767 filas) y los
programas cuya familia no es el lugar de ninguna familia (familia cuenta el lugar
de la familia en la lista ordenada por indice, desde 1, no su indice). Sus
códigos (clase, en json y hallazgos):
  tabla_ilegible  lectura_interrumpida  fila_omitida  omitidas_sin_detalle
  lista_llena  programa_inalcanzable  inalcanzables_sin_detalle

Avisos, aparte de los problemas: lo que la ventana muestra pero quien mantiene el
catálogo querrá saber. Sus códigos:
  nombre_en_blanco         una familia o un programa sin nombre, o solo blancos
  precio_no_positivo       un precio negativo o cero
  coeficiente_no_positivo  un coeficiente de año o de puestos negativo o cero
  entrada_repetida         una entrada que se lee igual que otra de su lista
  anyos_de_texto           los años se guardan como texto y se ordenan como tal
  familia_como_indice      la columna familia de programas guarda, al parecer,
                           el indice de las familias y no su lugar en la lista:
                           la ventana los toma por lugares
  avisos_sin_detalle       más de 1000 avisos en una lista: los demás, contados

Estado de salida:
  0  el catálogo está completo: cada fila de las cuatro tablas llega a su lista
     y cada programa a su familia (con --comparar: nada de lo que usa un
     presupuesto cambia)
  1  el catálogo se lee, con problemas, o con avisos si se da --estricto (con
     --comparar: algo cambia)
  2  uso incorrecto
  3  no hay ningún fichero en la ruta
  4  el fichero no se puede leer como catálogo: no se abre como fichero de
     Access, no se lee ninguna de sus cuatro tablas, o su lectura no termina
     en 30 s
  5  no se puede escribir el informe
)";

void Mensaje(const QString &texto)
{
    const QByteArray linea = "precios-catalogo: " + TextoVisible(texto).toUtf8() + '\n';
    fwrite(linea.constData(), 1, std::size_t(linea.size()), stderr);
}

int Uso(const QString &motivo)
{
    Mensaje(motivo);
    Mensaje(QStringLiteral("«precios-catalogo --help» da el uso"));
    return ErrorDeUso;
}

// Writes out what was put in the buffer; the status, or the write status when it failed.
int Terminar(Salida &salida, int estado)
{
    if (auto escrito = salida.Terminar(); !escrito) {
        Mensaje(QStringLiteral("no se puede escribir el informe: ") + escrito.Motivo());
        return SinSalida;
    }
    return estado;
}

// The file given, byte for byte (the arguments are read as the file system's bytes): the
// name tested is the name opened.
QString Absoluta(const QString &ruta)
{
    return RutaAbsoluta(BytesDeRuta(ruta));
}

// The revision of a file read, or the status it ends with.
std::optional<int> Leido(LecturaCatalogo lectura, Revision &revision)
{
    switch (lectura.estado) {
    case LecturaCatalogo::Estado::Leido:
        revision = std::move(lectura.revision);
        return std::nullopt;
    case LecturaCatalogo::Estado::Ausente:
        Mensaje(lectura.motivo);
        return Ausente;
    case LecturaCatalogo::Estado::Ilegible:
        Mensaje(QStringLiteral("No se puede leer el catálogo: ") + lectura.motivo);
        return Ilegible;
    }
    return Ilegible;
}

std::optional<TablaCsv> TablaDeCsv(const QString &nombre)
{
    if (nombre == QLatin1StringView("familias"))
        return TablaCsv::Familias;
    if (nombre == QLatin1StringView("anyos"))
        return TablaCsv::Anyos;
    if (nombre == QLatin1StringView("puestos"))
        return TablaCsv::Puestos;
    if (nombre == QLatin1StringView("programas"))
        return TablaCsv::Programas;
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    // One deadline for the whole run, both files of --comparar included.
    const PlazoLectura plazo = PlazoDeLectura();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("precios-catalogo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PRECIOS_VERSION));
    // The report names every problem; the load's own warnings would repeat it, and how
    // the reader is confined is the window's log's to say.
    QLoggingCategory::setFilterRules(QStringLiteral("precios.catalogo.warning=false\nprecios.catalogo.debug=false"));

    QCommandLineParser opciones;
    const QCommandLineOption ayuda({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version(QStringLiteral("version"), QString());
    const QCommandLineOption formato(QStringLiteral("formato"), QString(), QStringLiteral("FORMATO"),
                                     QStringLiteral("texto"));
    const QCommandLineOption comparar(QStringLiteral("comparar"), QString(), QStringLiteral("ANTERIOR"));
    const QCommandLineOption estricto(QStringLiteral("estricto"), QString());
    const QCommandLineOption tabla(QStringLiteral("tabla"), QString(), QStringLiteral("TABLA"));
    opciones.addOptions({ayuda, version, formato, comparar, estricto, tabla});
    // The arguments as the system gave them: QCoreApplication's would replace the bytes
    // of a file name that is not UTF-8.
    QStringList argumentos;
    for (int i = 0; i < argc; ++i)
        argumentos << TextoDeRuta(QByteArrayView(argv[i]));
    if (!opciones.parse(argumentos)) {
        const QStringList desconocidas = opciones.unknownOptionNames();
        return Uso(desconocidas.isEmpty() ? QStringLiteral("a --formato, --tabla y --comparar les falta su valor")
                                          : QStringLiteral("no hay tal opción: «%1»").arg(desconocidas.first()));
    }
    Salida salida(STDOUT_FILENO);
    if (opciones.isSet(ayuda)) {
        salida.Tampon() += Ayuda;
        return Terminar(salida, Completo);
    }
    if (opciones.isSet(version)) {
        salida.Tampon() += "precios-catalogo " PRECIOS_VERSION "\n";
        return Terminar(salida, Completo);
    }
    const QString clase = opciones.value(formato);
    if (clase != QLatin1StringView("texto") && clase != QLatin1StringView("json") && clase != QLatin1StringView("csv")
        && clase != QLatin1StringView("csv-es") && clase != QLatin1StringView("hallazgos"))
        return Uso(QStringLiteral("no hay tal formato: «%1» (texto, json, csv, csv-es o hallazgos)").arg(clase));
    const bool csv = clase == QLatin1StringView("csv") || clase == QLatin1StringView("csv-es");
    std::optional<TablaCsv> tablaCsv = TablaCsv::Programas;
    if (opciones.isSet(tabla)) {
        if (!csv)
            return Uso(QStringLiteral("--tabla elige la lista de un csv, no de %1").arg(clase));
        tablaCsv = TablaDeCsv(opciones.value(tabla));
        if (!tablaCsv)
            return Uso(QStringLiteral("no hay tal tabla: «%1» (familias, anyos, puestos o programas)")
                           .arg(opciones.value(tabla)));
    }
    const QStringList ficheros = opciones.positionalArguments();
    if (ficheros.size() > 1)
        return Uso(QStringLiteral("sobra «%1»: se revisa un fichero cada vez").arg(ficheros[1]));
    const QString fichero = ficheros.isEmpty() ? RutaCatalogo(CarpetaPrograma()) : Absoluta(ficheros[0]);
    // The text report is read as the window reads the file on this machine; the formats
    // for machines the same everywhere, as a window under Spanish settings reads it.
    QLocale regional = clase == QLatin1StringView("texto") ? QLocale() : QLocale(QLocale::Spanish, QLocale::Spain);
    regional.setNumberOptions(QLocale::OmitGroupSeparator);

    if (opciones.isSet(comparar)) {
        if (csv || clase == QLatin1StringView("hallazgos"))
            return Uso(QStringLiteral("--comparar escribe texto o json, no %1").arg(clase));
        if (opciones.isSet(estricto))
            return Uso(QStringLiteral("--estricto revisa un catálogo, no una comparación"));
        // The two files are read side by side, each by readers of its own.
        const QString ficheroAnterior = Absoluta(opciones.value(comparar));
        auto leidoAnterior =
            std::async(std::launch::async, [&] { return RevisarCatalogo(ficheroAnterior, regional, plazo); });
        LecturaCatalogo leidaNueva = RevisarCatalogo(fichero, regional, plazo);
        LecturaCatalogo leidaAnterior = leidoAnterior.get();
        Revision anterior, nueva;
        if (const auto fin = Leido(std::move(leidaAnterior), anterior))
            return *fin;
        if (const auto fin = Leido(std::move(leidaNueva), nueva))
            return *fin;
        const std::vector<Cambio> cambios = Comparar(anterior, nueva);
        if (clase == QLatin1StringView("json"))
            EscribirComparacionJson(anterior, nueva, cambios, salida);
        else
            EscribirComparacion(anterior, nueva, cambios, regional, salida);
        return Terminar(salida, cambios.empty() ? Completo : ConProblemas);
    }

    const bool texto = clase == QLatin1StringView("texto");
    Revision revision;
    // The text report's first lists are written while the programs are still read.
    std::function<void(const Revision &)> listasLeidas;
    if (texto)
        listasLeidas = [&](const Revision &leida) { EscribirListas(leida, regional, salida); };
    if (const auto fin = Leido(RevisarCatalogo(fichero, regional, plazo, listasLeidas), revision))
        return *fin;
    if (clase == QLatin1StringView("json"))
        EscribirJson(revision, salida);
    else if (csv)
        EscribirCsv(revision, *tablaCsv,
                    clase == QLatin1StringView("csv-es") ? DialectoCsv::Espanol : DialectoCsv::Comun, salida);
    else if (clase == QLatin1StringView("hallazgos"))
        EscribirHallazgos(revision, salida);
    else
        EscribirProgramasYProblemas(revision, regional, salida);
    const bool avisosCuentan = opciones.isSet(estricto) && !revision.avisos.empty();
    return Terminar(salida, revision.Completa() && !avisosCuentan ? Completo : ConProblemas);
}
