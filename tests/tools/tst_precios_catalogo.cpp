// The built precios-catalogo command, run as a separate process on copies of the real
// catalogues (some patched in place, byte for byte), under Spanish regional settings.

#include "Catalogos.h"
#include "Diagnostico.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <functional>

#include <grp.h>
#include <locale.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An unprivileged user: the suite runs as root in CI, and root reads any file.
constexpr uid_t Nadie = 65534;

QByteArray Leer(const QString &fichero)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Escribir(const QString &fichero, const QByteArray &bytes)
{
    QFile f(fichero);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The stored form of a Jet 4 text whose characters all fit in a byte: compressed, one
// byte a character after 0xff 0xfe.
QByteArray Comprimido(const QString &texto)
{
    return QByteArray("\xff\xfe", 2) + texto.toLatin1();
}

// `antes` replaced by `despues`, of the same length, where it occurs once in `bytes`.
bool Parchear(QByteArray &bytes, const QByteArray &antes, const QByteArray &despues)
{
    const qsizetype donde = bytes.indexOf(antes);
    if (donde < 0 || antes.size() != despues.size() || bytes.indexOf(antes, donde + 1) >= 0)
        return false;
    bytes.replace(donde, despues.size(), despues);
    return true;
}

template <typename T>
QByteArray Bytes(T valor)
{
    QByteArray b(sizeof valor, '\0');
    std::memcpy(b.data(), &valor, sizeof valor);
    return b;
}

// What is put at the checked path, given the bytes of completo.mdb.
using Fichero = std::function<void(const QString &ruta, const QByteArray &completo)>;

// One of the project's catalogues, copied.
Fichero Copiado(const char *catalogo)
{
    return [catalogo](const QString &ruta, const QByteArray &) {
        QVERIFY(QFile::copy(CatalogoPrueba(QString::fromLatin1(catalogo)), ruta));
    };
}

// A file holding these bytes.
Fichero Con(const QByteArray &bytes)
{
    return [bytes](const QString &ruta, const QByteArray &) { QVERIFY(Escribir(ruta, bytes)); };
}

// The first bytes of completo.mdb.
Fichero Principio(qsizetype bytes)
{
    return [bytes](const QString &ruta, const QByteArray &completo) { QVERIFY(Escribir(ruta, completo.left(bytes))); };
}

void Mitad(const QString &ruta, const QByteArray &completo)
{
    QVERIFY(Escribir(ruta, completo.left(completo.size() / 2)));
}

void OtraVersion(const QString &ruta, const QByteArray &completo)
{
    QByteArray otra = completo;
    otra[0x14] = 9; // the format's version, as a later Access might write it
    QVERIFY(Escribir(ruta, otra));
}

// completo.mdb padded with a hole to that size: a sparse file, as large as it says.
Fichero ConHueco(qint64 bytes)
{
    return [bytes](const QString &ruta, const QByteArray &completo) {
        QVERIFY(Escribir(ruta, completo));
        QVERIFY(QFile::resize(ruta, bytes));
    };
}

// completo.mdb with these tables renamed (their last letter a Z): an Access file that
// lacks them. A table's name is kept in UTF-16 in its MSysObjects row, which in this file
// comes before any column's name.
Fichero Renombradas(const QStringList &tablas)
{
    return [tablas](const QString &ruta, const QByteArray &completo) {
        QByteArray bytes = completo;
        for (const QString &tabla : tablas) {
            const QByteArray nombre(reinterpret_cast<const char *>(tabla.utf16()), tabla.size() * 2);
            const qsizetype donde = bytes.indexOf(nombre);
            QVERIFY2(donde > 0, qPrintable(tabla));
            bytes[donde + nombre.size() - 2] = 'Z';
        }
        QVERIFY(Escribir(ruta, bytes));
    };
}

void Carpeta(const QString &ruta, const QByteArray &)
{
    QVERIFY(QDir().mkpath(ruta));
}

// A copy whose table of that definition page has no columns.
Fichero SinColumnasEn(int pagina)
{
    return [pagina](const QString &ruta, const QByteArray &completo) {
        const QByteArray bytes = SinColumnas(completo, pagina);
        QVERIFY(!bytes.isEmpty());
        QVERIFY(Escribir(ruta, bytes));
    };
}

// A symlink to itself: asking for its attributes follows it until the system gives up.
void Bucle(const QString &ruta, const QByteArray &)
{
    const QByteArray nombre = QFile::encodeName(ruta);
    QCOMPARE(symlink(nombre.constData(), nombre.constData()), 0);
}

void Nada(const QString &, const QByteArray &) {}

// What a catalogue's JSON problems say besides their texts.
using ProblemasJson = void (*)(const QJsonArray &problemas);

void SoloTextos(const QJsonArray &) {}

// Each with its stored row; the first, the null year's, with its null key.
void ProblemasDeNulos(const QJsonArray &problemas)
{
    QList<int> filas;
    for (const QJsonValue p : problemas)
        filas << p["fila"].toInt();
    QCOMPARE(filas, (QList<int>{3, 2, 2, 3, 2}));
    const QJsonObject primero = problemas.first().toObject();
    QCOMPARE(primero.value("claves").toObject().value("anyo"), QJsonValue(QJsonValue::Null));
    QCOMPARE(primero.value("columna").toString(), QStringLiteral("anyo"));
}

// The first, a program out of reach, with its family number and how many there are.
void ProblemasDeIndices(const QJsonArray &problemas)
{
    const QJsonObject primero = problemas.first().toObject();
    QCOMPARE(primero.value("clase").toString(), QStringLiteral("programa_inalcanzable"));
    QCOMPARE(primero.value("valor_familia").toInt(), 10);
    QCOMPARE(primero.value("familias").toInt(), 3);
}

} // namespace

Q_DECLARE_METATYPE(Fichero)
Q_DECLARE_METATYPE(ProblemasJson)

class TstPreciosCatalogo : public QObject
{
    Q_OBJECT

    struct Salida
    {
        bool terminado = false;
        int estado = -1;
        QByteArray bruta;   // standard output as written
        QStringList lineas; // and as lines
        QString errores;    // standard error
    };

    static QString Programa() { return QCoreApplication::applicationDirPath() + QStringLiteral("/precios-catalogo"); }

    enum class Como
    {
        Propio,
        SinPrivilegios
    };

    // This process's environment with LANG=es_ES.UTF-8 and no LC_ALL or other LC_* to
    // override it.
    static QProcessEnvironment EntornoEspanol()
    {
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        for (const QString &nombre : entorno.keys())
            if (nombre.startsWith(QLatin1String("LC_")))
                entorno.remove(nombre);
        entorno.remove(QStringLiteral("LANGUAGE"));
        entorno.insert(QStringLiteral("LANG"), QStringLiteral("es_ES.UTF-8"));
        return entorno;
    }

    // Runs the command with LANG=es_ES.UTF-8 and no LC_ALL or other LC_* to override it,
    // plus the variables given; standard output into `salidaA` when given.
    static Salida Ejecutar(const QStringList &argumentos, const QString &programa = Programa(),
                           Como como = Como::Propio, const QString &salidaA = QString(),
                           const QStringList &variables = {})
    {
        QProcessEnvironment entorno = EntornoEspanol();
        for (const QString &variable : variables)
            entorno.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));

        QProcess proceso;
        proceso.setProcessEnvironment(entorno);
        if (!salidaA.isEmpty())
            proceso.setStandardOutputFile(salidaA);
        if (como == Como::SinPrivilegios)
            proceso.setChildProcessModifier([] {
                if (setgroups(0, nullptr) != 0 || setgid(Nadie) != 0 || setuid(Nadie) != 0)
                    _exit(120);
            });
        proceso.start(programa, argumentos);
        Salida salida;
        salida.terminado = proceso.waitForFinished(60000) && proceso.exitStatus() == QProcess::NormalExit;
        salida.estado = proceso.exitCode();
        salida.bruta = proceso.readAllStandardOutput();
        QString texto = QString::fromUtf8(salida.bruta);
        if (texto.endsWith(u'\n'))
            texto.chop(1);
        salida.lineas = texto.isEmpty() ? QStringList() : texto.split(u'\n');
        salida.errores = QString::fromUtf8(proceso.readAllStandardError());
        return salida;
    }

    // The checker in a folder of its own, with the faulty reader as its reader.
    static bool ConLectorAveriado(const QTemporaryDir &programa)
    {
        const QString bin = QCoreApplication::applicationDirPath() + u'/';
        return programa.isValid()
               && QFile::copy(bin + QStringLiteral("precios-catalogo"),
                              programa.filePath(QStringLiteral("precios-catalogo")))
               && QFile::copy(bin + QStringLiteral("lector_averiado"),
                              programa.filePath(QStringLiteral("precios-lector")));
    }

    // The `cuantas` lines after the line `titulo`, or nothing when that line is missing.
    static QStringList Seccion(const QStringList &lineas, const QString &titulo, int cuantas)
    {
        const qsizetype k = lineas.indexOf(titulo);
        if (k < 0)
            return {QStringLiteral("(no hay línea «%1»)").arg(titulo)};
        return lineas.mid(k + 1, cuantas);
    }

    // The problem lines of a report, without their indentation: from "Problemas (N):"
    // to the blank line.
    static QStringList Problemas(const QStringList &lineas)
    {
        QStringList problemas;
        qsizetype k = 0;
        while (k < lineas.size() && !lineas[k].startsWith(QLatin1String("Problemas (")))
            ++k;
        for (++k; k < lineas.size() && !lineas[k].isEmpty(); ++k)
            problemas << lineas[k].mid(2);
        return problemas;
    }

    QString Copia(const QString &catalogo, const QString &nombre)
    {
        const QString destino = carpeta.filePath(nombre);
        QFile::remove(destino);
        return QFile::copy(CatalogoPrueba(catalogo), destino) ? destino : QString();
    }

    // The first sheet of a flat OpenDocument spreadsheet, a line of cells a row: "n:" and
    // the number (at most 15 digits) of a number cell, "t:" and the text of any other;
    // empty cells left out.
    static QStringList Celdas(const QString &fods)
    {
        QFile f(fods);
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("(no hay %1)").arg(fods)};
        QXmlStreamReader xml(&f);
        QStringList filas, celdas;
        bool enTabla = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1StringView("table")) {
                if (!filas.isEmpty())
                    break; // the first sheet only
                enTabla = true;
            } else if (enTabla && xml.isEndElement() && xml.name() == QLatin1StringView("table-row")) {
                filas << celdas.join(u'|');
                celdas.clear();
            } else if (enTabla && xml.isStartElement() && xml.name() == QLatin1StringView("table-cell")) {
                const QXmlStreamAttributes a = xml.attributes();
                const QString tipo = a.value(QStringLiteral("office:value-type")).toString();
                const QString valor = a.value(QStringLiteral("office:value")).toString();
                // Its paragraphs' text; a run of blanks is kept as <text:s text:c="n"/>.
                QString texto;
                int parrafos = 0;
                bool enParrafo = false;
                while (!xml.atEnd() && !(xml.isEndElement() && xml.name() == QLatin1StringView("table-cell"))) {
                    xml.readNext();
                    if (xml.isStartElement() && xml.name() == QLatin1StringView("p")) {
                        if (parrafos++ > 0)
                            texto += u'\n';
                        enParrafo = true;
                    } else if (xml.isEndElement() && xml.name() == QLatin1StringView("p")) {
                        enParrafo = false;
                    } else if (enParrafo && xml.isCharacters()) {
                        texto += xml.text();
                    } else if (enParrafo && xml.isStartElement() && xml.name() == QLatin1StringView("s")) {
                        const auto c = xml.attributes().value(QStringLiteral("text:c"));
                        texto += QString(c.isEmpty() ? 1 : c.toInt(), u' ');
                    }
                }
                // Equal cells side by side are written once, with their count.
                const int veces = std::max(1, a.value(QStringLiteral("table:number-columns-repeated")).toInt());
                for (int k = 0; k < veces && !tipo.isEmpty(); ++k)
                    celdas << (tipo == QLatin1StringView("float")
                                   ? QStringLiteral("n:") + QString::number(valor.toDouble(), 'g', 15)
                                   : QStringLiteral("t:") + texto);
            }
        }
        return filas;
    }

    QTemporaryDir carpeta;

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(Programa()), qPrintable(Programa()));
        QVERIFY(carpeta.isValid());
    }

    void completo()
    {
        const QString fichero = CopiarAlPrograma(carpeta, QStringLiteral("completo"));
        QVERIFY(!fichero.isEmpty());
        const Salida s = Ejecutar({fichero});
        QVERIFY(s.terminado);
        QCOMPARE(s.estado, 0);
        QCOMPARE(s.errores, QString());
        const QStringList &l = s.lineas;
        QVERIFY(!l.isEmpty());
        QCOMPARE(l.first(), QStringLiteral("Catálogo: ") + fichero);

        QCOMPARE(Seccion(l, "Familias (4):", 4),
                 (QStringList{"  1. Contabilidad", "  2. Nóminas", "  3. Facturación", "  4. Sin programas"}));
        QCOMPARE(Seccion(l, "Años (4):", 4),
                 (QStringList{"  1. 2023  [coeficiente 0,5]", "  2. 2024  [coeficiente 0,7]",
                              "  3. 2025  [coeficiente 0,85]", "  4. 2026  [coeficiente 1]"}));
        QCOMPARE(Seccion(l, "Puestos (4):", 4),
                 (QStringList{"  1. 1  [coeficiente 1,2]", "  2. 2 a 5  [coeficiente 2,5]",
                              "  3. 6 a 10  [coeficiente 4]", "  4. Ilimitados  [coeficiente 7,5]"}));
        QCOMPARE(Seccion(l, "Programas de la familia 1, «Contabilidad» (3):", 3),
                 (QStringList{"  1. 1000 - Contabilidad Base  [precio 1000]",
                              "  2. 1500,5 - Contabilidad Profesional  [precio 1500,5]",
                              "  3. 99,99 - Contabilidad Módulo Bancos  [precio 99,99]"}));
        QCOMPARE(Seccion(l, "Programas de la familia 2, «Nóminas» (2):", 2),
                 (QStringList{"  1. 850 - Nóminas Estándar  [precio 850]",
                              "  2. 1234,5678 - Nóminas Plus  [precio 1234,5678]"}));
        QVERIFY(l.contains("Programas de la familia 3, «Facturación» (2):"));
        QVERIFY(l.contains("Programas de la familia 4, «Sin programas» (0):"));
        QCOMPARE(l.mid(l.size() - 3),
                 (QStringList{"Problemas (0):", "",
                              "El catálogo está completo: la ventana muestra cada fila de las cuatro tablas."}));
    }

    // Every row left out, with its stored place, its key values, column and reason; the
    // null-named family still listed, and the family after it with its own programs.
    void nulos()
    {
        const QString fichero = CopiarAlPrograma(carpeta, QStringLiteral("nulos"));
        QVERIFY(!fichero.isEmpty());
        const Salida s = Ejecutar({fichero});
        QVERIFY(s.terminado);
        QCOMPARE(s.estado, 1);
        const QStringList &l = s.lineas;
        QCOMPARE(Seccion(l, "Familias (3):", 3), (QStringList{"  1. Primera", "  2. ", "  3. Tercera"}));
        QCOMPARE(Seccion(l, "Años (2):", 2),
                 (QStringList{"  1. 2024  [coeficiente 1]", "  2. 2025  [coeficiente 1,1]"}));
        QCOMPARE(Seccion(l, "Puestos (2):", 2), (QStringList{"  1. 1  [coeficiente 1]", "  2. 4  [coeficiente 3]"}));
        QCOMPARE(Seccion(l, "Programas de la familia 1, «Primera» (2):", 2),
                 (QStringList{"  1. 100 -   [precio 100]", "  2. 300 - Trescientos  [precio 300]"}));
        QCOMPARE(Seccion(l, "Programas de la familia 3, «Tercera» (1):", 1),
                 QStringList{"  1. 333 - Familia número 3  [precio 333]"});
        // The null anyo sorts first, but it is the table's third row as stored.
        QCOMPARE(Problemas(l),
                 (QStringList{"Fila omitida: tabla anyos, fila 3 (anyo nulo), columna anyo: valor nulo",
                              "Fila omitida: tabla anyos, fila 2 (anyo 2023), columna coeficiente: valor nulo",
                              "Fila omitida: tabla puestos, fila 2 (puestos nulo), columna puestos: valor nulo",
                              "Fila omitida: tabla puestos, fila 3 (puestos «3»), columna coeficiente: valor nulo",
                              ("Familia 1: Fila omitida: tabla programas, fila 2 (programa «Sin precio»), columna "
                               "precio: valor nulo")}));
        QCOMPARE(l.last(), QStringLiteral("El catálogo tiene problemas, y 2 avisos: la ventana no mostrará todas sus "
                                          "filas."));
        // The report says it once: the load's own warnings are silenced.
        QCOMPARE(s.errores, QString());
    }

    // Without an argument: the catalogue beside the program.
    void sinArgumento()
    {
        const QString fichero = RutaCatalogo(QCoreApplication::applicationDirPath());
        if (!QFile::exists(fichero))
            QSKIP("no demo catalogue beside the program");
        const Salida s = Ejecutar({});
        QVERIFY(s.terminado);
        QCOMPARE(s.estado, 0);
        QVERIFY(!s.lineas.isEmpty());
        QCOMPARE(s.lineas.first(), QStringLiteral("Catálogo: ") + fichero);
    }

    // libmdb's variables in the user's environment change nothing the checker shows:
    // neither its debugging output, nor another character set, nor a search path.
    void entornoDeLibmdb()
    {
        const QString fichero = CopiarAlPrograma(carpeta, QStringLiteral("completo"));
        QVERIFY(!fichero.isEmpty());
        const Salida sin = Ejecutar({fichero});
        QCOMPARE(sin.estado, 0);
        const Salida con =
            Ejecutar({fichero}, Programa(), Como::Propio, QString(),
                     {QStringLiteral("MDBOPTS=debug_all"), QStringLiteral("MDBICONV=ISO-8859-1"),
                      QStringLiteral("MDB_JET3_CHARSET=KOI8-R"), QStringLiteral("MDBPATH=") + carpeta.path()});
        QVERIFY(con.terminado);
        QCOMPARE(con.estado, 0);
        QCOMPARE(con.lineas, sin.lineas);
        QCOMPARE(con.errores, sin.errores);
    }

    // The file given is the file read, a blank at the end of its name included; the name
    // without it is another file.
    void nombreConBlancoFinal()
    {
        QTemporaryDir otra;
        const QString fichero = otra.filePath(QStringLiteral("cat.mdb "));
        QVERIFY(QFile::copy(CatalogoPrueba(QStringLiteral("completo")), otra.filePath(QStringLiteral("cat.mdb"))));
        Salida s = Ejecutar({fichero});
        QCOMPARE(s.estado, 3);
        QCOMPARE(s.errores, QStringLiteral("precios-catalogo: No se encuentra el fichero: ") + fichero + u'\n');

        QVERIFY(QFile::copy(CatalogoPrueba(QStringLiteral("indices_10_20_30")), fichero));
        s = Ejecutar({fichero});
        QCOMPARE(s.estado, 1); // its programs of families 10, 20 and 30 are out of reach
        QCOMPARE(s.lineas.value(0), QStringLiteral("Catálogo: ") + fichero);
        QCOMPARE(Seccion(s.lineas, "Familias (3):", 3), (QStringList{"  1. Diez", "  2. Veinte", "  3. Treinta"}));
    }

    // The exit status and what is said, over the project's catalogues and files that are
    // none: a problem line for each lost row, table or program; one message for a file
    // that is missing or cannot be read, with the true reason, libmdb's own words inside
    // it and never raw.
    void estados_data()
    {
        QTest::addColumn<Fichero>("fichero");
        QTest::addColumn<int>("estado");
        QTest::addColumn<QStringList>("problemas");
        QTest::addColumn<QString>("errores"); // standard error, the file's path as %1

        const QStringList nada;
        QTest::newRow("completo") << Copiado("completo") << 0 << nada << QString();
        QTest::newRow("completo, Access 2003") << Copiado("completo_2003") << 0 << nada << QString();
        QTest::newRow("nulos")
            << Copiado("nulos") << 1
            << QStringList{"Fila omitida: tabla anyos, fila 3 (anyo nulo), columna anyo: valor nulo",
                           "Fila omitida: tabla anyos, fila 2 (anyo 2023), columna coeficiente: valor nulo",
                           "Fila omitida: tabla puestos, fila 2 (puestos nulo), columna puestos: valor nulo",
                           ("Fila omitida: tabla puestos, fila 3 (puestos «3»), columna coeficiente: valor "
                            "nulo"),
                           ("Familia 1: Fila omitida: tabla programas, fila 2 (programa «Sin precio»), "
                            "columna precio: valor nulo")}
            << QString();
        QTest::newRow("sin tabla puestos")
            << Copiado("sin_tabla_puestos") << 1
            << QStringList{"Tabla puestos: no se puede leer: no existe la tabla «puestos»"} << QString();
        QTest::newRow("sin columna")
            << Copiado("sin_columna") << 1
            << QStringList{"Fila omitida: tabla anyos, fila 1 (anyo 2024), columna coeficiente: no hay tal columna",
                           "Fila omitida: tabla anyos, fila 2 (anyo 2025), columna coeficiente: no hay tal columna"}
            << QString();
        // familia counts the family's place (1..3), not its indice (10, 20, 30).
        QTest::newRow("índices 10 20 30")
            << Copiado("indices_10_20_30") << 1
            << QStringList{"Programa inalcanzable: tabla programas, fila 4 (programa «Diez»), familia 10: ninguna "
                           "familia tiene ese número (1..3)",
                           "Programa inalcanzable: tabla programas, fila 5 (programa «Veinte»), familia 20: ninguna "
                           "familia tiene ese número (1..3)",
                           "Programa inalcanzable: tabla programas, fila 6 (programa «Treinta»), familia 30: "
                           "ninguna familia tiene ese número (1..3)",
                           "Nota: La columna familia de programas cuenta el lugar de la familia en la lista de "
                           "familias (ordenada por indice, desde 1), no su indice."}
            << QString();
        // Under Spanish settings "1,2" and " 1,25 " are numbers; "abc" and an empty text are not.
        QTest::newRow("coeficientes de texto")
            << Copiado("coef_texto") << 1
            << QStringList{"Fila omitida: tabla anyos, fila 1 (anyo «2025»), columna coeficiente: no es un número",
                           "Fila omitida: tabla puestos, fila 3 (puestos 10), columna coeficiente: no es un número",
                           "Familia 1: Fila omitida: tabla programas, fila 3 (programa «Precio no numérico»), "
                           "columna precio: no es un número"}
            << QString();
        // Files made here: a text, nothing, a cut copy, a folder, no file at all.
        QTest::newRow("texto") << Con("Esto no es una base de datos.\n") << 4 << nada
                               << "precios-catalogo: No se puede leer el catálogo: «%1» no es un fichero de Access\n";
        QTest::newRow("vacío") << Con(QByteArray()) << 4 << nada
                               << "precios-catalogo: No se puede leer el catálogo: «%1» está vacío\n";
        QTest::newRow("cortado") << Principio(4096) << 4 << nada
                                 << "precios-catalogo: No se puede leer el catálogo: «%1» está dañado: no se puede "
                                    "leer su lista de tablas (MSysObjects, página 2) (libmdb: «offset 8192 is beyond "
                                    "EOF; mdb_read_table: Unable to read page 2»)\n";
        // It opens, and each of its four tables fails: nothing of it reads as a catalogue.
        const QString definicion = QStringLiteral("no se puede leer la definición de la tabla «%1» (página %2) "
                                                  "(libmdb: «offset %3 is beyond EOF; mdb_read_table: Unable to "
                                                  "read page %2»)");
        QTest::newRow("cortado por la mitad")
            << Fichero(Mitad) << 4 << nada
            << "precios-catalogo: No se puede leer el catálogo: «%1» no es un catálogo: no se puede leer ninguna de "
               "sus cuatro tablas (familias: "
                   + definicion.arg("familias").arg(24).arg(98304)
                   + "; anyos: " + definicion.arg("anyos").arg(28).arg(114688)
                   + "; puestos: " + definicion.arg("puestos").arg(32).arg(131072)
                   + "; programas: " + definicion.arg("programas").arg(36).arg(147456) + ")\n";
        const QString noExiste = QStringLiteral("no existe la tabla «%1»");
        QTest::newRow("ninguna tabla del catálogo")
            << Renombradas({"familias", "anyos", "puestos", "programas"}) << 4 << nada
            << "precios-catalogo: No se puede leer el catálogo: «%1» no es un catálogo: no se puede leer ninguna de "
               "sus cuatro tablas (familias: "
                   + noExiste.arg("familias") + "; anyos: " + noExiste.arg("anyos")
                   + "; puestos: " + noExiste.arg("puestos") + "; programas: " + noExiste.arg("programas") + ")\n";
        // One of the four reads: the file is a catalogue, with problems.
        QTest::newRow("solo puestos")
            << Renombradas({"familias", "anyos", "programas"}) << 1
            << QStringList{"Tabla familias: no se puede leer: " + noExiste.arg("familias"),
                           "Tabla anyos: no se puede leer: " + noExiste.arg("anyos"),
                           "Comprobación de las familias de todos los programas: Tabla programas: no se puede leer: "
                               + noExiste.arg("programas")}
            << QString();
        QTest::newRow("otra versión") << Fichero(OtraVersion) << 4 << nada
                                      << "precios-catalogo: No se puede leer el catálogo: «%1» es de una versión de "
                                         "Access que libmdb no lee (versión 9 del formato) (libmdb: «Unknown Jet "
                                         "version: 9»)\n";
        // The largest an Access file can be reads; a byte more is no catalogue.
        QTest::newRow("2 GiB justos") << ConHueco(qint64(1) << 31) << 0 << nada << QString();
        QTest::newRow("más de 2 GiB") << ConHueco((qint64(1) << 31) + 1) << 4 << nada
                                      << "precios-catalogo: No se puede leer el catálogo: «%1» es demasiado grande "
                                         "para ser un catálogo: un fichero de Access no pasa de 2 GiB\n";
        QTest::newRow("carpeta") << Fichero(Carpeta) << 4 << nada
                                 << "precios-catalogo: No se puede leer el catálogo: «%1» es una carpeta, no un "
                                    "fichero\n";
        QTest::newRow("ausente") << Fichero(Nada) << 3 << nada << "precios-catalogo: No se encuentra el fichero: %1\n";
        // Something is there, leading to no file: not a missing one.
        QTest::newRow("bucle de enlaces") << Fichero(Bucle) << 4 << nada
                                          << "precios-catalogo: No se puede leer el catálogo: no se puede consultar "
                                             "«%1»: demasiados enlaces simbólicos\n";
        // A damaged definition: its query fails on its own, the reader goes on with the rest.
        QTest::newRow("tabla sin columnas")
            << SinColumnasEn(32) << 1
            << QStringList{"Tabla puestos: no se puede leer: la tabla «puestos» no tiene columnas"} << QString();
        QTest::newRow("tabla de programas sin columnas")
            << SinColumnasEn(36) << 1
            << QStringList{"Familia 1: Tabla programas: no se puede leer: la tabla «programas» no tiene columnas",
                           "Familia 2: Tabla programas: no se puede leer: la tabla «programas» no tiene columnas",
                           "Familia 3: Tabla programas: no se puede leer: la tabla «programas» no tiene columnas",
                           "Familia 4: Tabla programas: no se puede leer: la tabla «programas» no tiene columnas"}
            << QString();
    }

    void estados()
    {
        QFETCH(Fichero, fichero);
        QFETCH(int, estado);
        QFETCH(QStringList, problemas);
        QFETCH(QString, errores);
        const QString ruta = carpeta.filePath(QStringLiteral("estados.mdb"));
        QDir(ruta).removeRecursively();
        QFile::remove(ruta);
        const QByteArray completo = Leer(CatalogoPrueba(QStringLiteral("completo")));
        QVERIFY(completo.size() > 8192);
        fichero(ruta, completo);
        if (QTest::currentTestFailed())
            return;
        const Salida s = Ejecutar({ruta});
        QVERIFY(s.terminado);
        QCOMPARE(s.estado, estado);
        QCOMPARE(s.errores, errores.isEmpty() ? QString() : errores.arg(ruta));
        if (estado >= 3) {
            QCOMPARE(s.lineas, QStringList());
            return;
        }
        QCOMPARE(Problemas(s.lineas), problemas);
    }

    // A file the user may not read: run as an unprivileged user (root reads anything) on
    // a copy only its owner may read. The program and its reader run from a folder the
    // user may enter.
    void sinPermiso()
    {
        const bool raiz = geteuid() == 0;
        QTemporaryDir abierta;
        QVERIFY(abierta.isValid());
        QVERIFY(QFile::setPermissions(abierta.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                          | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                          | QFile::ExeOther));
        QString programa = Programa();
        if (raiz) {
            programa = abierta.filePath(QStringLiteral("precios-catalogo"));
            for (const QString &nombre : {QStringLiteral("precios-catalogo"), QStringLiteral("precios-lector")})
                QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + u'/' + nombre, abierta.filePath(nombre)));
        }
        const QString fichero = abierta.filePath(QStringLiteral("privado.mdb"));
        QVERIFY(QFile::copy(CatalogoPrueba(QStringLiteral("completo")), fichero));
        QVERIFY(chmod(QFile::encodeName(fichero).constData(), raiz ? 0600 : 0) == 0);
        const Salida s = Ejecutar({fichero}, programa, raiz ? Como::SinPrivilegios : Como::Propio);
        QVERIFY(s.terminado);
        QCOMPARE(s.estado, 4);
        QCOMPARE(s.errores,
                 QStringLiteral("precios-catalogo: No se puede leer el catálogo: no hay permiso para leer «%1»\n")
                     .arg(fichero));
        QCOMPARE(s.lineas, QStringList());
    }

    // A file the user cannot reach: in a folder the user may not enter (run as an
    // unprivileged user when the test is root, who enters anything), or under a name too
    // long for the system. The reason says which, not that there is no file.
    void sinCamino_data()
    {
        QTest::addColumn<bool>("cerrada"); // the file in a folder the user may not enter; else a name too long
        QTest::newRow("carpeta en la que no se entra") << true;
        QTest::newRow("nombre demasiado largo") << false;
    }

    void sinCamino()
    {
        QFETCH(bool, cerrada);
        const bool raiz = geteuid() == 0;
        QTemporaryDir abierta;
        QVERIFY(abierta.isValid());
        QVERIFY(chmod(QFile::encodeName(abierta.path()).constData(), 0755) == 0);
        QString programa = Programa();
        if (raiz) {
            programa = abierta.filePath(QStringLiteral("precios-catalogo"));
            for (const QString &nombre : {QStringLiteral("precios-catalogo"), QStringLiteral("precios-lector")})
                QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + u'/' + nombre, abierta.filePath(nombre)));
        }
        const QString carpeta = abierta.filePath(cerrada ? QStringLiteral("cerrada") : QString(300, u'x'));
        QString motivo;
        if (cerrada) {
            QVERIFY(QDir().mkdir(carpeta));
            QVERIFY(QFile::copy(CatalogoPrueba(QStringLiteral("completo")), carpeta + QStringLiteral("/c.mdb")));
            QVERIFY(chmod(QFile::encodeName(carpeta).constData(), raiz ? 0700 : 0) == 0);
            motivo = QStringLiteral("no hay permiso para entrar en «%1»").arg(carpeta);
        } else {
            motivo = QStringLiteral("no se puede llegar a «%1/c.mdb»: el nombre es demasiado largo").arg(carpeta);
        }
        const Salida s = Ejecutar({carpeta + QStringLiteral("/c.mdb")}, programa,
                                  raiz && cerrada ? Como::SinPrivilegios : Como::Propio);
        if (cerrada)
            chmod(QFile::encodeName(carpeta).constData(), 0700);
        QVERIFY(s.terminado);
        QCOMPARE(s.estado, 4);
        QCOMPARE(s.errores, QStringLiteral("precios-catalogo: No se puede leer el catálogo: ") + motivo + u'\n');
    }

    // A control that reorders text, in the name of a file the reader cannot read, reaches
    // standard error as its code, like any other control character.
    void controlesBidireccionales_data()
    {
        QTest::addColumn<char16_t>("control");
        for (const char16_t c :
             {u'\u202a', u'\u202b', u'\u202c', u'\u202d', u'\u202e', u'\u2066', u'\u2067', u'\u2068', u'\u2069'})
            QTest::addRow("U+%04X", unsigned(c)) << c;
    }

    void controlesBidireccionales()
    {
        QFETCH(char16_t, control);
        const QString fichero = carpeta.filePath(QStringLiteral("a") + QChar(control) + QStringLiteral("b.mdb"));
        QVERIFY(Escribir(fichero, "no"));
        const Salida s = Ejecutar({fichero});
        QVERIFY(QFile::remove(fichero));
        QVERIFY(s.terminado);
        QCOMPARE(s.estado, 4);
        QCOMPARE(s.errores, QStringLiteral("precios-catalogo: No se puede leer el catálogo: «%1» no es un fichero de "
                                           "Access\n")
                                .arg(carpeta.filePath(
                                    QStringLiteral("a\\u%1b.mdb").arg(unsigned(control), 4, 16, QLatin1Char('0')))));
    }

    // A reader that answers with a reason megabytes long: the report's line holds its
    // first LargoMaximoMotivo characters, made visible, and says how many more there were.
    void motivoCortado()
    {
        QTemporaryDir instalada;
        QVERIFY(instalada.isValid());
        const QString programa = instalada.filePath(QStringLiteral("precios-catalogo"));
        QVERIFY(QFile::copy(Programa(), programa));
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/lector_averiado"),
                            instalada.filePath(QStringLiteral("precios-lector"))));
        const QString fichero = Copia(QStringLiteral("completo"), QStringLiteral("motivo.mdb"));
        const Salida s = Ejecutar({fichero}, programa, Como::Propio, QString(),
                                  {QStringLiteral("PRECIOS_PRUEBA_AVERIA=puestos:motivo")});
        QVERIFY(s.terminado);
        QCOMPARE(s.estado, 1);
        QCOMPARE(s.errores, QString());
        // The reason: U+202E, "motivo ", then 2^20 times "x".
        const qsizetype largo = 1 + 7 + (1 << 20);
        QCOMPARE(Problemas(s.lineas),
                 QStringList{QStringLiteral("Tabla puestos: no se puede leer: \\u202emotivo ")
                             + QString(LargoMaximoMotivo - 8, u'x')
                             + QStringLiteral("… (motivo cortado: %1 caracteres más)").arg(largo - LargoMaximoMotivo)});
    }

    // The JSON document holds what the text report shows, numbers as numbers.
    void json_data()
    {
        QTest::addColumn<QString>("catalogo");
        QTest::addColumn<ProblemasJson>("comprobarProblemas");
        QTest::newRow("completo") << "completo" << ProblemasJson(SoloTextos);
        QTest::newRow("nulos") << "nulos" << ProblemasJson(ProblemasDeNulos);
        QTest::newRow("índices 10 20 30") << "indices_10_20_30" << ProblemasJson(ProblemasDeIndices);
    }

    void json()
    {
        QFETCH(QString, catalogo);
        QFETCH(ProblemasJson, comprobarProblemas);
        const QString fichero = Copia(catalogo, QStringLiteral("json.mdb"));
        QVERIFY(!fichero.isEmpty());
        const Salida texto = Ejecutar({fichero});
        const Salida json = Ejecutar({QStringLiteral("--formato=json"), fichero});
        QVERIFY(texto.terminado && json.terminado);
        QCOMPARE(json.estado, texto.estado);
        QJsonParseError error;
        const QJsonObject d = QJsonDocument::fromJson(json.bruta, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(d.value("catalogo").toString(), fichero);
        QCOMPARE(d.value("completo").toBool(), texto.estado == 0);

        const QLocale es(QLocale::Spanish, QLocale::Spain);
        // Each list as the text report writes it, from the document.
        auto lista = [&](const QJsonArray &entradas, const char *valor) {
            QStringList lineas;
            for (const QJsonValue e : entradas) {
                QString linea = QStringLiteral("  %1. %2").arg(lineas.size() + 1).arg(e["entrada"].toString());
                if (valor)
                    linea += QStringLiteral("  [%1 %2]")
                                 .arg(QLatin1String(valor),
                                      es.toString(e[valor].toDouble(), 'g', QLocale::FloatingPointShortest));
                lineas << linea;
            }
            return lineas;
        };
        const QJsonArray anyos = d.value("anyos").toArray();
        QCOMPARE(Seccion(texto.lineas, QStringLiteral("Años (%1):").arg(anyos.size()), int(anyos.size())),
                 lista(anyos, "coeficiente"));
        const QJsonArray puestos = d.value("puestos").toArray();
        QCOMPARE(Seccion(texto.lineas, QStringLiteral("Puestos (%1):").arg(puestos.size()), int(puestos.size())),
                 lista(puestos, "coeficiente"));
        const QJsonArray familias = d.value("familias").toArray();
        QVERIFY(!familias.isEmpty());
        QStringList nombres;
        for (const QJsonValue f : familias) {
            const QJsonArray programas = f["programas"].toArray();
            QCOMPARE(f["numero"].toInt(), nombres.size() + 1);
            nombres << QStringLiteral("  %1. %2").arg(nombres.size() + 1).arg(f["nombre"].toString());
            const QString titulo = QStringLiteral("Programas de la familia %1, «%2» (%3):")
                                       .arg(f["numero"].toInt())
                                       .arg(f["nombre"].toString())
                                       .arg(programas.size());
            QCOMPARE(Seccion(texto.lineas, titulo, int(programas.size())), lista(programas, "precio"));
        }
        QCOMPARE(Seccion(texto.lineas, QStringLiteral("Familias (%1):").arg(familias.size()), int(familias.size())),
                 nombres);
        // The problems with the same words, and the stored rows as numbers.
        QStringList problemas;
        for (const QJsonValue p : d.value("problemas").toArray())
            problemas << p["texto"].toString();
        QCOMPARE(problemas, Problemas(texto.lineas).filter(QRegularExpression(QStringLiteral("^(?!Nota: )"))));
        comprobarProblemas(d.value("problemas").toArray());
    }

    // One line per program the window offers, after a header: the family's number and
    // name, the program's stored name and its price as C writes it; byte for byte the same
    // under any regional settings.
    void csv_data()
    {
        QTest::addColumn<QString>("catalogo");
        QTest::addColumn<QStringList>("lineas");
        QTest::newRow("completo") << QStringLiteral("completo")
                                  << QStringList{"numero_familia,familia,programa,precio",
                                                 "1,Contabilidad,Contabilidad Base,1000",
                                                 "1,Contabilidad,Contabilidad Profesional,1500.5",
                                                 "1,Contabilidad,Contabilidad Módulo Bancos,99.99",
                                                 "2,Nóminas,Nóminas Estándar,850",
                                                 "2,Nóminas,Nóminas Plus,1234.5678",
                                                 "3,Facturación,Facturación Lite,420.75",
                                                 "3,Facturación,Facturación TPV,0.1"};
        // A null name is an empty field; the null-named family keeps its number.
        QTest::newRow("nulos") << QStringLiteral("nulos")
                               << QStringList{"numero_familia,familia,programa,precio", "1,Primera,,100",
                                              "1,Primera,Trescientos,300", "2,,Familia número 2,222",
                                              "3,Tercera,Familia número 3,333"};
        // Doubles in their shortest exact text; the negative price a number, not a text.
        QTest::newRow("tipos") << QStringLiteral("tipos")
                               << QStringList{"numero_familia,familia,programa,precio",
                                              "1,Familia en campo memo,Doble,1234.5",
                                              "1,Familia en campo memo,Suma inexacta,0.30000000000000004",
                                              "1,Familia en campo memo,Enorme,1e+20",
                                              "1,Familia en campo memo,Redondeo,2.675",
                                              "1,Familia en campo memo,Negativo,-5"};
    }

    void csv()
    {
        QFETCH(QString, catalogo);
        QFETCH(QStringList, lineas);
        const QString fichero = Copia(catalogo, QStringLiteral("csv.mdb"));
        QVERIFY(!fichero.isEmpty());
        const QByteArray esperado = (lineas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
        for (const char *regional : {"es_ES.UTF-8", "C.UTF-8", "de_DE.UTF-8"}) {
            // The C library's settings too, not only Qt's reading of LANG.
            const locale_t existe = newlocale(LC_ALL_MASK, regional, nullptr);
            QVERIFY2(existe, regional);
            freelocale(existe);
            const Salida s = Ejecutar({QStringLiteral("--formato=csv"), fichero}, Programa(), Como::Propio, QString(),
                                      {QStringLiteral("LANG=") + QLatin1StringView(regional)});
            QVERIFY(s.terminado);
            QCOMPARE(s.estado, catalogo == QLatin1StringView("nulos") ? 1 : 0);
            QCOMPARE(s.bruta, esperado);
        }
    }

    // The same file's text report does follow the settings: the CSV's sameness is not
    // that of a locale ignored.
    void textoSegunRegional()
    {
        const QString fichero = Copia(QStringLiteral("completo"), QStringLiteral("regional.mdb"));
        QVERIFY(!fichero.isEmpty());
        const QString linea = QStringLiteral("  2. %1 - Contabilidad Profesional  [precio %1]");
        const Salida es = Ejecutar({fichero});
        QCOMPARE(Seccion(es.lineas, "Programas de la familia 1, «Contabilidad» (3):", 2).value(1),
                 linea.arg(QStringLiteral("1500,5")));
        const Salida c = Ejecutar({fichero}, Programa(), Como::Propio, QString(), {QStringLiteral("LANG=C.UTF-8")});
        QCOMPARE(Seccion(c.lineas, "Programas de la familia 1, «Contabilidad» (3):", 2).value(1),
                 linea.arg(QStringLiteral("1500.5")));
    }

    // Each list in a CSV of its own (--tabla), with its stored values and coefficients; and
    // each in the Spanish spreadsheet's form (csv-es): a byte-order mark, semicolons, a
    // decimal comma, whatever the machine's settings.
    void csvDeTablas_data()
    {
        QTest::addColumn<QString>("catalogo");
        QTest::addColumn<QStringList>("opciones");
        QTest::addColumn<QByteArray>("esperado");

        const auto lineas = [](const char *bom, const QStringList &l) {
            return QByteArray(bom) + (l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
        };
        QTest::newRow("familias") << QStringLiteral("indices_10_20_30")
                                  << QStringList{"--formato=csv", "--tabla=familias"}
                                  << lineas("", {"numero_familia,indice,familia", "1,10,Diez", "2,20,Veinte",
                                                 "3,30,Treinta"});
        QTest::newRow("familias, nula") << QStringLiteral("nulos") << QStringList{"--formato=csv", "--tabla=familias"}
                                        << lineas("", {"numero_familia,indice,familia", "1,1,Primera", "2,2,",
                                                       "3,3,Tercera"});
        QTest::newRow("anyos") << QStringLiteral("completo") << QStringList{"--formato=csv", "--tabla=anyos"}
                               << lineas("", {"anyo,coeficiente", "2023,0.5", "2024,0.7", "2025,0.85", "2026,1"});
        QTest::newRow("puestos") << QStringLiteral("completo") << QStringList{"--formato=csv", "--tabla=puestos"}
                                 << lineas("",
                                           {"puestos,coeficiente", "1,1.2", "2 a 5,2.5", "6 a 10,4", "Ilimitados,7.5"});
        QTest::newRow("programas") << QStringLiteral("nulos") << QStringList{"--formato=csv", "--tabla=programas"}
                                   << lineas("", {"numero_familia,familia,programa,precio", "1,Primera,,100",
                                                  "1,Primera,Trescientos,300", "2,,Familia número 2,222",
                                                  "3,Tercera,Familia número 3,333"});
        const char *bom = "\xef\xbb\xbf";
        QTest::newRow("es: programas")
            << QStringLiteral("completo") << QStringList{"--formato=csv-es"}
            << lineas(bom, {"numero_familia;familia;programa;precio", "1;Contabilidad;Contabilidad Base;1000",
                            "1;Contabilidad;Contabilidad Profesional;1500,5",
                            "1;Contabilidad;Contabilidad Módulo Bancos;99,99", "2;Nóminas;Nóminas Estándar;850",
                            "2;Nóminas;Nóminas Plus;1234,5678", "3;Facturación;Facturación Lite;420,75",
                            "3;Facturación;Facturación TPV;0,1"});
        QTest::newRow("es: tipos") << QStringLiteral("tipos") << QStringList{"--formato=csv-es"}
                                   << lineas(bom, {"numero_familia;familia;programa;precio",
                                                   "1;Familia en campo memo;Doble;1234,5",
                                                   "1;Familia en campo memo;Suma inexacta;0,30000000000000004",
                                                   "1;Familia en campo memo;Enorme;1e+20",
                                                   "1;Familia en campo memo;Redondeo;2,675",
                                                   "1;Familia en campo memo;Negativo;-5"});
        QTest::newRow("es: anyos") << QStringLiteral("tipos") << QStringList{"--formato=csv-es", "--tabla=anyos"}
                                   << lineas(bom, {"anyo;coeficiente", "2024;0,1", "2025;1,1"});
        QTest::newRow("es: puestos") << QStringLiteral("completo") << QStringList{"--formato=csv-es", "--tabla=puestos"}
                                     << lineas(bom, {"puestos;coeficiente", "1;1,2", "2 a 5;2,5", "6 a 10;4",
                                                     "Ilimitados;7,5"});
        QTest::newRow("es: familias") << QStringLiteral("completo")
                                      << QStringList{"--formato=csv-es", "--tabla=familias"}
                                      << lineas(bom, {"numero_familia;indice;familia", "1;1;Contabilidad",
                                                      "2;2;Nóminas", "3;3;Facturación", "4;4;Sin programas"});
    }

    void csvDeTablas()
    {
        QFETCH(QString, catalogo);
        QFETCH(QStringList, opciones);
        QFETCH(QByteArray, esperado);
        const QString fichero = Copia(catalogo, QStringLiteral("tablas.mdb"));
        QVERIFY(!fichero.isEmpty());
        for (const char *regional : {"es_ES.UTF-8", "C.UTF-8"}) {
            const Salida s = Ejecutar(QStringList(opciones) << fichero, Programa(), Como::Propio, QString(),
                                      {QStringLiteral("LANG=") + QLatin1StringView(regional)});
            QVERIFY(s.terminado);
            QCOMPARE(s.errores, QString());
            QCOMPARE(s.bruta, esperado);
        }
    }

    // The formats for machines are the same bytes under any regional settings: Spanish,
    // English, Arabic (whose numbers Qt writes with other digits and marks), German; on
    // catalogues whose reports hold numbers in their texts, keys and entries, problems and
    // warnings, and numbers kept as texts.
    void mismosBytesEnCadaRegional_data()
    {
        QTest::addColumn<QString>("catalogo");
        for (const char *catalogo : {"nulos", "tipos", "coef_texto", "indices_10_20_30"})
            QTest::newRow(catalogo) << QString::fromLatin1(catalogo);
    }

    void mismosBytesEnCadaRegional()
    {
        QFETCH(QString, catalogo);
        const QString fichero = Copia(catalogo, QStringLiteral("regionales.mdb"));
        QVERIFY(!fichero.isEmpty());
        for (const char *formato : {"--formato=json", "--formato=csv", "--formato=csv-es", "--formato=hallazgos"}) {
            QByteArray espanol;
            for (const char *regional : {"es_ES.UTF-8", "en_US.UTF-8", "ar_EG.UTF-8", "de_DE.UTF-8"}) {
                const locale_t existe = newlocale(LC_ALL_MASK, regional, nullptr);
                QVERIFY2(existe, regional);
                freelocale(existe);
                const Salida s = Ejecutar({QString::fromLatin1(formato), fichero}, Programa(), Como::Propio, QString(),
                                          {QStringLiteral("LANG=") + QLatin1StringView(regional)});
                QVERIFY(s.terminado);
                QVERIFY2(s.estado == 0 || s.estado == 1, formato);
                QVERIFY(!s.bruta.isEmpty());
                if (espanol.isEmpty())
                    espanol = s.bruta;
                else
                    QVERIFY2(s.bruta == espanol, qPrintable(QStringLiteral("%1 con %2").arg(formato, regional)));
            }
        }
        // Not because nothing in them follows a locale: the text report does.
        const Salida es = Ejecutar({fichero});
        const Salida ar =
            Ejecutar({fichero}, Programa(), Como::Propio, QString(), {QStringLiteral("LANG=ar_EG.UTF-8")});
        QVERIFY(es.bruta != ar.bruta);
    }

    // The Spanish CSV as a Spanish spreadsheet opens it: LibreOffice, headless and
    // under Spanish settings, converts it to a flat OpenDocument file, whose cells are
    // read back: every number a number cell, every text with its accents, a formula's
    // first character a text.
    void hojaDeCalculo()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("no hay soffice (libreoffice-calc-nogui)");
        QTemporaryDir hoja;
        QVERIFY(hoja.isValid());
        struct Caso
        {
            const char *nombre;
            QStringList opciones;
            Fichero fichero;
            QStringList celdas; // each line's cells: n:number or t:text
        };
        const Fichero formula = [](const QString &ruta, const QByteArray &completo) {
            QByteArray bytes = completo;
            QVERIFY(Parchear(bytes, Comprimido(QStringLiteral("Contabilidad")) + QByteArray("\x14\x00", 2),
                             Comprimido(QStringLiteral(" =1+2;\"x\"   ")) + QByteArray("\x14\x00", 2)));
            QVERIFY(Escribir(ruta, bytes));
        };
        const QString cabecera = QStringLiteral("t:numero_familia|t:familia|t:programa|t:precio");
        const QList<Caso> casos{
            {"completo",
             {},
             Copiado("completo"),
             {cabecera, "n:1|t:Contabilidad|t:Contabilidad Base|n:1000",
              "n:1|t:Contabilidad|t:Contabilidad Profesional|n:1500.5",
              "n:1|t:Contabilidad|t:Contabilidad Módulo Bancos|n:99.99", "n:2|t:Nóminas|t:Nóminas Estándar|n:850",
              "n:2|t:Nóminas|t:Nóminas Plus|n:1234.5678", "n:3|t:Facturación|t:Facturación Lite|n:420.75",
              "n:3|t:Facturación|t:Facturación TPV|n:0.1"}},
            {"tipos",
             {},
             Copiado("tipos"),
             {cabecera, "n:1|t:Familia en campo memo|t:Doble|n:1234.5",
              "n:1|t:Familia en campo memo|t:Suma inexacta|n:0.3", "n:1|t:Familia en campo memo|t:Enorme|n:1e+20",
              "n:1|t:Familia en campo memo|t:Redondeo|n:2.675", "n:1|t:Familia en campo memo|t:Negativo|n:-5"}},
            {"anyos", {"--tabla=anyos"}, Copiado("tipos"), {"t:anyo|t:coeficiente", "n:2024|n:0.1", "n:2025|n:1.1"}},
            {"puestos",
             {"--tabla=puestos"},
             Copiado("completo"),
             {"t:puestos|t:coeficiente", "n:1|n:1.2", "t:2 a 5|n:2.5", "t:6 a 10|n:4", "t:Ilimitados|n:7.5"}},
            {"familias",
             {"--tabla=familias"},
             Copiado("indices_10_20_30"),
             {"t:numero_familia|t:indice|t:familia", "n:1|n:10|t:Diez", "n:2|n:20|t:Veinte", "n:3|n:30|t:Treinta"}},
            {"formula",
             {"--tabla=familias"},
             formula,
             {"t:numero_familia|t:indice|t:familia", "n:1|n:1|t:' =1+2;\"x\"   ", "n:2|n:2|t:Nóminas",
              "n:3|n:3|t:Facturación", "n:4|n:4|t:Sin programas"}},
        };
        const QByteArray completo = Leer(CatalogoPrueba(QStringLiteral("completo")));
        QStringList csvs;
        for (const Caso &caso : casos) {
            const QString mdb = hoja.filePath(QString::fromLatin1(caso.nombre) + QStringLiteral(".mdb"));
            caso.fichero(mdb, completo);
            if (QTest::currentTestFailed())
                return;
            // Written under other settings: the file is Spanish whatever the machine's.
            const QString csv = hoja.filePath(QString::fromLatin1(caso.nombre) + QStringLiteral(".csv"));
            const Salida s = Ejecutar(QStringList{QStringLiteral("--formato=csv-es")} << caso.opciones << mdb,
                                      Programa(), Como::Propio, csv, {QStringLiteral("LANG=C.UTF-8")});
            QVERIFY(s.terminado);
            csvs << csv;
        }

        QProcessEnvironment entorno = EntornoEspanol();
        entorno.insert(QStringLiteral("HOME"), hoja.path());
        QProcess libreoffice;
        libreoffice.setProcessEnvironment(entorno);
        libreoffice.setProcessChannelMode(QProcess::MergedChannels);
        // Separated by semicolons (59), quoted by double quotes (34), UTF-8 (76), from line 1.
        libreoffice.start(soffice,
                          QStringList{QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                      QStringLiteral("-env:UserInstallation=")
                                          + QUrl::fromLocalFile(hoja.filePath(QStringLiteral("perfil"))).toString(),
                                      QStringLiteral("--infilter=CSV:59,34,76,1"), QStringLiteral("--convert-to"),
                                      QStringLiteral("fods"), QStringLiteral("--outdir"),
                                      hoja.filePath(QStringLiteral("fods"))}
                              << csvs);
        const bool acabado = libreoffice.waitForFinished(180000);
        if (!acabado) {
            libreoffice.kill();
            libreoffice.waitForFinished();
        }
        QVERIFY2(acabado && libreoffice.exitStatus() == QProcess::NormalExit && libreoffice.exitCode() == 0,
                 libreoffice.readAll().constData());
        for (const Caso &caso : casos)
            QCOMPARE(Celdas(hoja.filePath(QStringLiteral("fods/%1.fods").arg(QLatin1StringView(caso.nombre)))),
                     caso.celdas);
    }

    // A text field that a spreadsheet would take for a formula starts with an apostrophe;
    // control characters are shown as in the text report, never sent. Names patched into
    // a copy of completo.mdb in place, each as long as the one it replaces.
    void csvSeguro_data()
    {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("despues");
        QTest::addColumn<QString>("linea"); // the CSV line of the first program

        const QString familia = QStringLiteral("Contabilidad");
        const QString primera = QStringLiteral("1,%1,Contabilidad Base,1000");
        QTest::newRow("=") << familia << "=SUMA(A1:A9)" << primera.arg("'=SUMA(A1:A9)");
        QTest::newRow("+") << familia << "+34 91 55 55" << primera.arg("'+34 91 55 55");
        QTest::newRow("-") << familia << "-1+1 no vale" << primera.arg("'-1+1 no vale");
        QTest::newRow("@") << familia << "@SUMA(A1;A2)" << primera.arg("'@SUMA(A1;A2)");
        QTest::newRow("tabulador") << familia << "\tTabulado123" << primera.arg("'\\x09Tabulado123");
        QTest::newRow("retorno") << familia << "\rRetorno1234" << primera.arg("'\\x0dRetorno1234");
        QTest::newRow("fórmula con coma y comillas")
            << familia << "=1,\"dos\"    " << primera.arg("\"'=1,\"\"dos\"\"    \"");
        QTest::newRow("escape y salto de línea")
            << familia << "\x1b[2J\r\nFalsas" << primera.arg("\\x1b[2J\\x0d\\x0aFalsas");
        QTest::newRow("barra invertida") << familia << "\\x41 no es A" << primera.arg("\\\\x41 no es A");
        // A spreadsheet skips the blanks before a formula.
        QTest::newRow("blanco delante") << familia << " =no formula" << primera.arg("' =no formula");
        QTest::newRow("igual dentro") << familia << "Conta=bilida" << primera.arg("Conta=bilida");
        QTest::newRow("programa") << QStringLiteral("Contabilidad Base") << "=HIPERVINCULO(12)"
                                  << QStringLiteral("1,Contabilidad,'=HIPERVINCULO(12),1000");
    }

    void csvSeguro()
    {
        QFETCH(QString, antes);
        QFETCH(QString, despues);
        QFETCH(QString, linea);
        QByteArray bytes = Leer(CatalogoPrueba(QStringLiteral("completo")));
        // The family's name is also the start of its programs' names: its length byte
        // after it tells it apart.
        const QByteArray tras = antes == QLatin1StringView("Contabilidad") ? QByteArray("\x14\x00", 2) : QByteArray();
        QVERIFY(Parchear(bytes, Comprimido(antes) + tras, Comprimido(despues) + tras));
        const QString fichero = carpeta.filePath(QStringLiteral("seguro.mdb"));
        QVERIFY(Escribir(fichero, bytes));
        const Salida s = Ejecutar({QStringLiteral("--formato=csv"), fichero});
        QVERIFY(s.terminado);
        QCOMPARE(s.estado, 0);
        const QStringList lineas = QString::fromUtf8(s.bruta).split(QStringLiteral("\r\n"));
        QCOMPARE(lineas.value(1), linea);
        for (const char c : s.bruta)
            QVERIFY2(static_cast<unsigned char>(c) >= 0x20 || c == '\r' || c == '\n', qPrintable(lineas.value(1)));
        QCOMPARE(lineas.size(), 9);
    }

    // tipos.mdb's years hold a Single coefficient, 0.1 and 1.1 as typed: each report shows
    // them so (0,1 under the regional settings, 0.1 in JSON and CSV), not as the doubles
    // they widen to (0,10000000149011612); its Double prices keep their shortest exact text.
    void simplesComoSeEscribieron()
    {
        const QString fichero = Copia(QStringLiteral("tipos"), QStringLiteral("tipos.mdb"));
        QVERIFY(!fichero.isEmpty());
        const Salida texto = Ejecutar({fichero});
        QVERIFY(texto.terminado);
        QCOMPARE(texto.estado, 0);
        QCOMPARE(Seccion(texto.lineas, "Años (2):", 2),
                 (QStringList{"  1. 2024  [coeficiente 0,1]", "  2. 2025  [coeficiente 1,1]"}));
        QCOMPARE(Seccion(texto.lineas, "Programas de la familia 1, «Familia en campo memo» (5):", 5),
                 (QStringList{"  1. 1234,5 - Doble  [precio 1234,5]",
                              "  2. 0,3 - Suma inexacta  [precio 0,30000000000000004]",
                              "  3. 1E+20 - Enorme  [precio 1E+20]", "  4. 2,675 - Redondeo  [precio 2,675]",
                              "  5. -5 - Negativo  [precio -5]"}));

        const Salida json = Ejecutar({QStringLiteral("--formato=json"), fichero});
        QCOMPARE(json.estado, 0);
        QVERIFY2(json.bruta.contains(R"("anyos":[{"entrada":"2024","coeficiente":0.1},)"
                                     R"({"entrada":"2025","coeficiente":1.1}])"),
                 json.bruta.constData());
        QVERIFY2(json.bruta.contains(R"("precio":0.30000000000000004})"), json.bruta.constData());

        const Salida csv = Ejecutar({QStringLiteral("--formato=csv"), fichero});
        QCOMPARE(csv.estado, 0);
        QCOMPARE(csv.lineas.filter(QRegularExpression(QStringLiteral(",0\\.30000000000000004\r$"))).size(), 1);

        // A Single changed: the comparison names the numbers as typed.
        QByteArray bytes = Leer(fichero);
        QVERIFY(Parchear(bytes, Bytes(0.1f), Bytes(0.2f)));
        const QString nuevo = carpeta.filePath(QStringLiteral("tipos_nuevo.mdb"));
        QVERIFY(Escribir(nuevo, bytes));
        const Salida comparacion = Ejecutar({QStringLiteral("--comparar"), fichero, nuevo});
        QCOMPARE(comparacion.estado, 1);
        QCOMPARE(Seccion(comparacion.lineas, "Coeficientes de años cambiados (1):", 1),
                 QStringList{"  2024: 0,1 → 0,2 (+100,00 %)"});
        const Salida comparacionJson =
            Ejecutar({QStringLiteral("--formato=json"), QStringLiteral("--comparar"), fichero, nuevo});
        QCOMPARE(comparacionJson.estado, 1);
        QVERIFY2(comparacionJson.bruta.contains(R"("nombre":"2024","antes":0.1,"despues":0.2,"porcentaje":100})"),
                 comparacionJson.bruta.constData());
    }

    // A family name holding an escape sequence and a line break (patched into a copy of
    // completo.mdb in place): the text report and the CSV show them, never send them; JSON
    // carries them escaped, as its format does.
    void caracteresDeControl()
    {
        QByteArray bytes = Leer(CatalogoPrueba(QStringLiteral("completo")));
        const QString forjado = QStringLiteral("\x1b[2J\r\nFalsas"); // as long as "Contabilidad"
        QVERIFY(Parchear(bytes, Comprimido(QStringLiteral("Contabilidad")) + QByteArray("\x14\x00", 2),
                         Comprimido(forjado) + QByteArray("\x14\x00", 2)));
        const QString fichero = carpeta.filePath(QStringLiteral("control.mdb"));
        QVERIFY(Escribir(fichero, bytes));

        const Salida texto = Ejecutar({fichero});
        QVERIFY(texto.terminado);
        QCOMPARE(texto.estado, 0);
        QVERIFY(!texto.bruta.contains('\x1b') && !texto.bruta.contains('\r'));
        QCOMPARE(Seccion(texto.lineas, "Familias (4):", 1), QStringList{"  1. \\x1b[2J\\x0d\\x0aFalsas"});
        QVERIFY(texto.lineas.contains("Programas de la familia 1, «\\x1b[2J\\x0d\\x0aFalsas» (3):"));

        const Salida json = Ejecutar({QStringLiteral("--formato=json"), fichero});
        QVERIFY(!json.bruta.contains('\x1b') && !json.bruta.contains('\r'));
        const QJsonObject d = QJsonDocument::fromJson(json.bruta).object();
        QCOMPARE(d.value("familias").toArray().first()["nombre"].toString(), forjado);

        const Salida csv = Ejecutar({QStringLiteral("--formato=csv"), fichero});
        QVERIFY(!csv.bruta.contains('\x1b'));
        QVERIFY(csv.bruta.contains("\r\n1,\\x1b[2J\\x0d\\x0aFalsas,Contabilidad Base,1000\r\n"));
    }

    // A query that fails part way: a copy of grande.mdb with one program row after the
    // first 32768 damaged. The walk of every program says how many rows came; the
    // families whose queries reach it say they could not be read.
    void danadaTrasMuchasFilas()
    {
        QByteArray bytes = Leer(CatalogoPrueba(QStringLiteral("grande")));
        const QByteArray programa = Comprimido(QStringLiteral("Programa de la familia uno número 35000"));
        const qsizetype donde = bytes.indexOf(programa);
        QVERIFY(donde > 0);
        // The row that holds it, from its page's table of row offsets (Jet 4: the count at
        // 12, the offsets from 14, each row ending where the one before it starts).
        constexpr qsizetype Pagina = 4096;
        const qsizetype pagina = donde / Pagina;
        const char *p = bytes.constData() + pagina * Pagina;
        auto entero16 = [](const char *b) { return int(quint8(b[0]) | quint8(b[1]) << 8); };
        const int filas = entero16(p + 12);
        qsizetype fila = -1;
        for (int k = 0, fin = Pagina; k < filas; fin = entero16(p + 14 + 2 * qsizetype(k)) & 0x1fff, ++k) {
            const int inicio = entero16(p + 14 + 2 * qsizetype(k)) & 0x1fff;
            if (pagina * Pagina + inicio <= donde && donde < pagina * Pagina + fin)
                fila = pagina * Pagina + inicio;
        }
        QVERIFY(fila > 0);
        bytes[fila] = '\xff'; // its column count: no longer the table's
        bytes[fila + 1] = '\xff';
        const QString fichero = carpeta.filePath(QStringLiteral("danada.mdb"));
        QVERIFY(Escribir(fichero, bytes));

        const Salida s = Ejecutar({fichero});
        QVERIFY(s.terminado);
        QCOMPARE(s.estado, 1);
        const QString motivo = QStringLiteral("la tabla «programas» tiene filas dañadas (página %1) (libmdb: «warning: "
                                              "Invalid page buffer detected in mdb_crack_row.»)")
                                   .arg(pagina);
        QCOMPARE(Problemas(s.lineas),
                 (QStringList{("Tabla anyos: hay más filas de las que caben en la lista (32767); las siguientes no se "
                               "leen"),
                              ("Tabla puestos: hay más filas de las que caben en la lista (32767); las siguientes no "
                               "se leen"),
                              ("Familia 1: Tabla programas: hay más filas de las que caben en la lista (32767); las "
                               "siguientes no se leen"),
                              "Familia 2: Tabla programas: no se puede leer: " + motivo,
                              "Familia 3: Tabla programas: no se puede leer: " + motivo,
                              "Comprobación de las familias de todos los programas: Tabla programas: la lectura se "
                              "interrumpió tras 32768 filas: "
                                  + motivo}));
        QVERIFY(s.lineas.contains("Programas de la familia 2, «Pocos programas»: no se pudo leer la tabla"));
        QCOMPARE(s.errores, QString());
    }

    // The catalogue changed while it is checked, as its keeper would change it, at a
    // given step of the readers (the faulty reader, installed as the checker's, waits
    // there until the change is made): rewritten in place with another catalogue's bytes
    // of the same size, or another file put at its path, while the lists are read or
    // while the programs are. The check ends as for an unreadable file, saying why; no
    // report mixes the two files.
    void cambiadoAlRevisar_data()
    {
        QTest::addColumn<QByteArray>("averia");
        QTest::newRow("reescrito durante las listas") << QByteArray("anyos:reescribir");
        QTest::newRow("sustituido durante las listas") << QByteArray("anyos:sustituir");
        QTest::newRow("reescrito durante los programas") << QByteArray("programas:reescribir");
        QTest::newRow("sustituido durante los programas") << QByteArray("programas:sustituir");
    }

    void cambiadoAlRevisar()
    {
        QFETCH(QByteArray, averia);
        QTemporaryDir instalado;
        QVERIFY(instalado.isValid());
        const QString programa = instalado.filePath(QStringLiteral("precios-catalogo"));
        QVERIFY(QFile::copy(Programa(), programa));
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/lector_averiado"),
                            instalado.filePath(QStringLiteral("precios-lector"))));
        const QString fichero = Copia(QStringLiteral("completo"), QStringLiteral("cambiado.mdb"));
        QVERIFY(!fichero.isEmpty());
        {
            // Put in place some time ago: any write now gives it new times.
            QFile f(fichero);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        const Salida s = Ejecutar(
            {fichero}, programa, Como::Propio, QString(),
            {"PRECIOS_PRUEBA_AVERIA=" + QString::fromLatin1(averia), "PRECIOS_PRUEBA_AVERIA_FICHERO=" + fichero,
             "PRECIOS_PRUEBA_AVERIA_NUEVO=" + CatalogoPrueba(QStringLiteral("indices_10_20_30"))});
        QVERIFY(s.terminado);
        QCOMPARE(s.estado, 4);
        QCOMPARE(s.errores, QStringLiteral("precios-catalogo: No se puede leer el catálogo: el fichero cambió mientras "
                                           "se leía\n"));
        QCOMPARE(s.lineas, QStringList());
        // It was changed: the same check now reads the new file whole.
        const Salida despues = Ejecutar({fichero});
        QCOMPARE(despues.estado, 1);
        QCOMPARE(Seccion(despues.lineas, QStringLiteral("Familias (3):"), 1), QStringList{"  1. Diez"});
    }

    // What the window shows although its keeper would want to know it: in a section of
    // its own, in JSON's own array, counted in the status only under --estricto. A copy
    // of completo.mdb patched in place: a family named as another but for a blank at
    // its end, a zero and a negative coefficient, a seat count that reads as another, a
    // price of zero, a program whose name is only blanks.
    void avisos_data()
    {
        QTest::addColumn<Fichero>("fichero");
        QTest::addColumn<QStringList>("avisos"); // the text report's lines
        QTest::addColumn<QStringList>("datos");  // JSON's: clase|tabla|familia|fila|columna|motivo
        QTest::addColumn<int>("estado");         // without --estricto, and with it: 1
        QTest::addColumn<QString>("final");      // the text report's last line

        const Fichero parcheado = [](const QString &ruta, const QByteArray &completo) {
            QByteArray bytes = completo;
            QVERIFY(Parchear(bytes, Comprimido(QStringLiteral("Sin programas")),
                             Comprimido(QStringLiteral("Contabilidad "))));
            QVERIFY(Parchear(bytes, Bytes(0.5), Bytes(0.0)));
            QVERIFY(Parchear(bytes, Bytes(2.5), Bytes(-2.5)));
            QVERIFY(Parchear(bytes, Comprimido(QStringLiteral("6 a 10")), Comprimido(QStringLiteral("2 a 5 "))));
            QVERIFY(Parchear(bytes, Bytes<qint64>(qint64(850) * 10000), Bytes<qint64>(0)));
            QVERIFY(Parchear(bytes, Comprimido(QStringLiteral("Facturación TPV")), Comprimido(QString(15, u' '))));
            QVERIFY(Escribir(ruta, bytes));
        };
        QTest::newRow("cada clase")
            << parcheado
            << QStringList{("Entrada repetida: tabla familias, fila 3 (familia 4 «Contabilidad »), columna nombre: se "
                            "lee igual que la entrada 1 (fila 2)"),
                           "Coeficiente no positivo: tabla anyos, fila 4 («2023»), columna coeficiente: cero",
                           "Coeficiente no positivo: tabla puestos, fila 2 («2 a 5»), columna coeficiente: negativo",
                           ("Entrada repetida: tabla puestos, fila 3 («2 a 5 »), columna puestos: se lee igual que la "
                            "entrada 2 (fila 2)"),
                           ("Familia 2: Precio no positivo: tabla programas, fila 2 («0 - Nóminas Estándar»), columna "
                            "precio: cero"),
                           "Familia 3: Nombre en blanco: tabla programas, fila 7 («0,1 - " + QString(15, u' ')
                               + "»), columna programa: la entrada muestra solo el precio"}
            << QStringList{"entrada_repetida|familias|4|3|nombre|se lee igual que la entrada 1 (fila 2)",
                           "coeficiente_no_positivo|anyos|0|4|coeficiente|cero",
                           "coeficiente_no_positivo|puestos|0|2|coeficiente|negativo",
                           "entrada_repetida|puestos|0|3|puestos|se lee igual que la entrada 2 (fila 2)",
                           "precio_no_positivo|programas|2|2|precio|cero",
                           "nombre_en_blanco|programas|3|7|programa|la entrada muestra solo el precio"}
            << 0
            << QStringLiteral("El catálogo está completo, con 6 avisos: la ventana muestra cada fila de las cuatro "
                              "tablas, pero hay que revisar los avisos.");
        QTest::newRow("nulos")
            << Copiado("nulos")
            << QStringList{"Nombre en blanco: tabla familias, fila 2 (familia 2 «»), columna nombre: la lista muestra "
                           "una entrada en blanco",
                           "Familia 1: Nombre en blanco: tabla programas, fila 1 («100 - »), columna programa: la "
                           "entrada muestra solo el precio"}
            << QStringList{"nombre_en_blanco|familias|2|2|nombre|la lista muestra una entrada en blanco",
                           "nombre_en_blanco|programas|1|1|programa|la entrada muestra solo el precio"}
            << 1 << QStringLiteral("El catálogo tiene problemas, y 2 avisos: la ventana no mostrará todas sus filas.");
        QTest::newRow("precio negativo")
            << Copiado("tipos")
            << QStringList{"Familia 1: Precio no positivo: tabla programas, fila 5 («-5 - Negativo»), columna precio: "
                           "negativo"}
            << QStringList{"precio_no_positivo|programas|1|5|precio|negativo"} << 0
            << QStringLiteral("El catálogo está completo, con 1 aviso: la ventana muestra cada fila de las cuatro "
                              "tablas, pero hay que revisar los avisos.");
        // Once for the table, with the first year the text order puts out of place.
        QTest::newRow("años de texto")
            << Copiado("coef_texto")
            << QStringList{"Años guardados como texto: tabla anyos, columna anyo: la lista los ordena como texto "
                           "(«999» "
                           "va tras «2026»)"}
            << QStringList{"anyos_de_texto|anyos|0|0|anyo|la lista los ordena como texto («999» va tras «2026»)"} << 1
            << QStringLiteral("El catálogo tiene problemas, y 1 aviso: la ventana no mostrará todas sus filas.");
        // The keeper's likely mistake: the families' indices where their places go.
        const QString comoIndice = QStringLiteral(
            "sus valores se ajustan más a los indice de las familias que a sus lugares en la lista; la ventana toma "
            "familia por el lugar de la familia (ordenadas por indice, desde 1): no muestra los programas de familia "
            "10, 20, 30, que ninguna familia alcanza. Probablemente se quiso decir el indice: para que los programas "
            "de «Diez» (indice 10) salgan bajo ella, deben llevar familia 1, no 10");
        QTest::newRow("familia como indice")
            << Copiado("indices_10_20_30")
            << QStringList{QStringLiteral("Familia guardada como indice: tabla programas, columna familia: ")
                           + comoIndice}
            << QStringList{QStringLiteral("familia_como_indice|programas|0|0|familia|") + comoIndice} << 1
            << QStringLiteral("El catálogo tiene problemas, y 1 aviso: la ventana no mostrará todas sus filas.");
        QTest::newRow("ninguno")
            << Copiado("completo") << QStringList() << QStringList() << 0
            << QStringLiteral("El catálogo está completo: la ventana muestra cada fila de las cuatro tablas.");
    }

    void avisos()
    {
        QFETCH(Fichero, fichero);
        QFETCH(QStringList, avisos);
        QFETCH(QStringList, datos);
        QFETCH(int, estado);
        QFETCH(QString, final);
        const QString ruta = carpeta.filePath(QStringLiteral("avisos.mdb"));
        QFile::remove(ruta);
        fichero(ruta, Leer(CatalogoPrueba(QStringLiteral("completo"))));
        if (QTest::currentTestFailed())
            return;

        const Salida texto = Ejecutar({ruta});
        QVERIFY(texto.terminado);
        QCOMPARE(texto.estado, estado);
        const QString titulo = QStringLiteral("Avisos (%1):").arg(avisos.size());
        QStringList lineas = Seccion(texto.lineas, titulo, int(avisos.size()) + 1);
        QCOMPARE(lineas.takeLast(), QString()); // and nothing more in the section
        for (QString &linea : lineas)
            linea.remove(0, 2);
        QCOMPARE(lineas, avisos);
        // Apart from the problems, which come after them.
        QVERIFY(texto.lineas.indexOf(titulo)
                < texto.lineas.indexOf(QRegularExpression(QStringLiteral("Problemas \\(.*"))));
        QCOMPARE(texto.lineas.last(), final);

        const Salida json = Ejecutar({QStringLiteral("--formato=json"), ruta});
        QCOMPARE(json.estado, estado);
        const QJsonObject d = QJsonDocument::fromJson(json.bruta).object();
        QStringList leidos;
        for (const QJsonValue a : d.value("avisos").toArray())
            leidos << QStringLiteral("%1|%2|%3|%4|%5|%6")
                          .arg(a["clase"].toString(), a["tabla"].toString())
                          .arg(a["familia"].toInt())
                          .arg(a["fila"].toInt())
                          .arg(a["columna"].toString(), a["motivo"].toString());
        QCOMPARE(leidos, datos);
        QCOMPARE(d.value("problemas").toArray().size(),
                 Problemas(texto.lineas).filter(QRegularExpression(QStringLiteral("^(?!Nota: )"))).size());

        for (const QString &formato : {QStringLiteral("texto"), QStringLiteral("json"), QStringLiteral("csv"),
                                       QStringLiteral("csv-es"), QStringLiteral("hallazgos")}) {
            const Salida estricta =
                Ejecutar({QStringLiteral("--estricto"), QStringLiteral("--formato=") + formato, ruta});
            QVERIFY(estricta.terminado);
            QCOMPARE(estricta.estado, avisos.isEmpty() ? estado : 1);
        }
    }

    // Every finding a line of data: problems, then warnings, each with its kind code;
    // its texts safe for a spreadsheet as the CSV's are.
    void hallazgos()
    {
        const QString ruta = Copia(QStringLiteral("nulos"), QStringLiteral("hallazgos.mdb"));
        const Salida s = Ejecutar({QStringLiteral("--formato=hallazgos"), ruta});
        QVERIFY(s.terminado);
        QCOMPARE(s.estado, 1);
        QCOMPARE(s.errores, QString());
        const QString omitida = QStringLiteral("problema,fila_omitida,%1,\"Fila omitida: tabla %2\"");
        QCOMPARE(QString::fromUtf8(s.bruta).split(QStringLiteral("\r\n")),
                 (QStringList{"nivel,clase,tabla,familia,fila,claves,entrada,columna,motivo,cantidad,texto",
                              omitida.arg("anyos,,3,anyo nulo,,anyo,valor nulo,",
                                          "anyos, fila 3 (anyo nulo), columna anyo: valor nulo"),
                              omitida.arg("anyos,,2,anyo 2023,,coeficiente,valor nulo,",
                                          "anyos, fila 2 (anyo 2023), columna coeficiente: valor nulo"),
                              omitida.arg("puestos,,2,puestos nulo,,puestos,valor nulo,",
                                          "puestos, fila 2 (puestos nulo), columna puestos: valor nulo"),
                              omitida.arg("puestos,,3,puestos «3»,,coeficiente,valor nulo,",
                                          "puestos, fila 3 (puestos «3»), columna coeficiente: valor nulo"),
                              ("problema,fila_omitida,programas,1,2,programa «Sin precio»,,precio,valor nulo,,"
                               "\"Familia 1: Fila omitida: tabla programas, fila 2 (programa «Sin precio»), "
                               "columna precio: valor nulo\""),
                              ("aviso,nombre_en_blanco,familias,2,2,,,nombre,la lista muestra una entrada en blanco,,"
                               "\"Nombre en blanco: tabla familias, fila 2 (familia 2 «»), columna nombre: la lista "
                               "muestra una entrada en blanco\""),
                              ("aviso,nombre_en_blanco,programas,1,1,,100 - ,programa,la entrada muestra solo el "
                               "precio,,\"Familia 1: Nombre en blanco: tabla programas, fila 1 («100 - »), columna "
                               "programa: la entrada muestra solo el precio\""),
                              ""}));

        // Counted findings carry their count; a program out of reach its family value.
        const Salida indices = Ejecutar({QStringLiteral("--formato=hallazgos"),
                                         Copia(QStringLiteral("indices_10_20_30"), QStringLiteral("indices.mdb"))});
        QCOMPARE(indices.estado, 1);
        QCOMPARE(QString::fromUtf8(indices.bruta).split(QStringLiteral("\r\n")).value(1),
                 QStringLiteral("problema,programa_inalcanzable,programas,,4,programa «Diez»,,familia,ninguna familia "
                                "tiene el número 10 (1..3),,\"Programa inalcanzable: tabla programas, fila 4 (programa "
                                "«Diez»), familia 10: ninguna familia tiene ese número (1..3)\""));

        // A name that begins as a formula, in the entry and the text of its warning.
        QByteArray bytes = Leer(CatalogoPrueba(QStringLiteral("nulos")));
        QVERIFY(Parchear(bytes, Comprimido(QStringLiteral("Trescientos")), Comprimido(QStringLiteral("=1+1       "))));
        const QString formula = carpeta.filePath(QStringLiteral("formula.mdb"));
        QVERIFY(Escribir(formula, bytes));
        const Salida f = Ejecutar({QStringLiteral("--formato=hallazgos"), formula});
        QVERIFY(f.bruta.contains("\r\naviso,nombre_en_blanco,programas,1,1,"));
        QVERIFY(!f.bruta.contains(",=") && !f.bruta.contains("\"="));
    }

    // A report that cannot be written has a status of its own.
    void salidaLlena()
    {
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full");
        const QString fichero = Copia(QStringLiteral("completo"), QStringLiteral("lleno.mdb"));
        for (const QStringList &argumentos :
             {QStringList{fichero}, QStringList{"--formato=json", fichero}, QStringList{"--help"}}) {
            const Salida s = Ejecutar(argumentos, Programa(), Como::Propio, QStringLiteral("/dev/full"));
            QVERIFY(s.terminado);
            QCOMPARE(s.estado, 5);
            QCOMPARE(s.errores,
                     QStringLiteral("precios-catalogo: no se puede escribir el informe: no queda espacio en el "
                                    "dispositivo\n"));
        }
    }

    // The command line: help and version on standard output, "--" ending the options,
    // every message prefixed and in Spanish, every misuse status 2.
    void ordenes_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("estado");
        QTest::addColumn<QString>("salida");  // the first line of standard output
        QTest::addColumn<QString>("errores"); // the first line of standard error

        const QString uso = QStringLiteral("Uso: precios-catalogo [--formato=FORMATO] [FICHERO]");
        QTest::newRow("-h") << QStringList{"-h"} << 0 << uso << QString();
        QTest::newRow("--help") << QStringList{"--help", "uno.mdb"} << 0 << uso << QString();
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "precios-catalogo " PRECIOS_VERSION << QString();
        QTest::newRow("--") << QStringList{"--", "-h"} << 3 << QString()
                            << "precios-catalogo: No se encuentra el fichero: "
                                   + QDir::current().absoluteFilePath("-h");
        QTest::newRow("dos ficheros") << QStringList{"uno.mdb", "dos.mdb"} << 2 << QString()
                                      << "precios-catalogo: sobra «dos.mdb»: se revisa un fichero cada vez";
        QTest::newRow("opción desconocida")
            << QStringList{"--rapido"} << 2 << QString() << "precios-catalogo: no hay tal opción: «rapido»";
        QTest::newRow("formato desconocido") << QStringList{"--formato=xml"} << 2 << QString()
                                             << "precios-catalogo: no hay tal formato: «xml» (texto, json, csv, "
                                                "csv-es o hallazgos)";
        QTest::newRow("formato sin valor") << QStringList{"--formato"} << 2 << QString()
                                           << "precios-catalogo: a --formato, --tabla y --comparar les falta su valor";
        QTest::newRow("tabla sin valor") << QStringList{"--formato=csv", "--tabla"} << 2 << QString()
                                         << "precios-catalogo: a --formato, --tabla y --comparar les falta su valor";
        QTest::newRow("tabla desconocida")
            << QStringList{"--formato=csv-es", "--tabla=precios"} << 2 << QString()
            << "precios-catalogo: no hay tal tabla: «precios» (familias, anyos, puestos o programas)";
        QTest::newRow("tabla en texto") << QStringList{"--tabla=anyos"} << 2 << QString()
                                        << "precios-catalogo: --tabla elige la lista de un csv, no de texto";
        QTest::newRow("tabla en json") << QStringList{"--formato=json", "--tabla=anyos"} << 2 << QString()
                                       << "precios-catalogo: --tabla elige la lista de un csv, no de json";
        QTest::newRow("comparar en csv-es") << QStringList{"--formato=csv-es", "--comparar", "a.mdb"} << 2 << QString()
                                            << "precios-catalogo: --comparar escribe texto o json, no csv-es";
        QTest::newRow("comparar en csv") << QStringList{"--formato=csv", "--comparar", "a.mdb"} << 2 << QString()
                                         << "precios-catalogo: --comparar escribe texto o json, no csv";
        QTest::newRow("comparar en hallazgos")
            << QStringList{"--formato=hallazgos", "--comparar", "a.mdb"} << 2 << QString()
            << "precios-catalogo: --comparar escribe texto o json, no hallazgos";
        QTest::newRow("comparar estricto") << QStringList{"--estricto", "--comparar", "a.mdb"} << 2 << QString()
                                           << "precios-catalogo: --estricto revisa un catálogo, no una comparación";
    }

    void ordenes()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(int, estado);
        QFETCH(QString, salida);
        QFETCH(QString, errores);
        const Salida s = Ejecutar(argumentos);
        QVERIFY(s.terminado);
        QCOMPARE(s.estado, estado);
        QCOMPARE(s.lineas.value(0), salida);
        QCOMPARE(s.errores.section(u'\n', 0, 0), errores);
    }

    // --help names every status and format, as the README and the manual page do.
    void ayudaCompleta()
    {
        const Salida s = Ejecutar({QStringLiteral("--help")});
        for (const char *linea : {"  0  el catálogo está completo",
                                  "  1  el catálogo se lee, con problemas",
                                  "  2  uso incorrecto",
                                  "  3  no hay ningún fichero en la ruta",
                                  "  4  el fichero no se puede leer como catálogo",
                                  "  5  no se puede escribir el informe",
                                  "  texto  ",
                                  "  json   ",
                                  "  csv    ",
                                  "  csv-es ",
                                  "      --tabla=TABLA",
                                  "  hallazgos",
                                  "      --comparar ANTERIOR",
                                  "      --estricto ",
                                  "  tabla_ilegible  lectura_interrumpida  fila_omitida  omitidas_sin_detalle",
                                  "  lista_llena  programa_inalcanzable  inalcanzables_sin_detalle",
                                  "  nombre_en_blanco ",
                                  "  precio_no_positivo ",
                                  "  coeficiente_no_positivo ",
                                  "  entrada_repetida ",
                                  "  anyos_de_texto ",
                                  "  familia_como_indice ",
                                  "  avisos_sin_detalle "})
            QVERIFY2(s.lineas.filter(QString::fromUtf8(linea)).size() == 1, linea);
        QCOMPARE(s.errores, QString());
    }

    // Two small catalogues that differ in each kind of change: a copy of completo.mdb
    // with a price, a coefficient, a program's name, a family's name and a seat count's
    // entry patched in place.
    void comparar()
    {
        QByteArray bytes = Leer(CatalogoPrueba(QStringLiteral("completo")));
        QVERIFY(Parchear(bytes, Bytes<qint64>(qint64(1000) * 10000), Bytes<qint64>(qint64(1100) * 10000)));
        QVERIFY(Parchear(bytes, Bytes(0.7), Bytes(0.75)));
        QVERIFY(
            Parchear(bytes, Comprimido(QStringLiteral("Nóminas Plus")), Comprimido(QStringLiteral("Nóminas Pro+"))));
        QVERIFY(
            Parchear(bytes, Comprimido(QStringLiteral("Sin programas")), Comprimido(QStringLiteral("Sin productos"))));
        QVERIFY(Parchear(bytes, Comprimido(QStringLiteral("Ilimitados")), Comprimido(QStringLiteral("Ilimitadas"))));
        const QString nuevo = carpeta.filePath(QStringLiteral("nuevo.mdb"));
        QVERIFY(Escribir(nuevo, bytes));
        const QString anterior = Copia(QStringLiteral("completo"), QStringLiteral("anterior.mdb"));

        const Salida s = Ejecutar({QStringLiteral("--comparar"), anterior, nuevo});
        QVERIFY(s.terminado);
        QCOMPARE(s.estado, 1);
        QCOMPARE(s.errores, QString());
        QCOMPARE(s.lineas,
                 (QStringList{"Comparación de catálogos",
                              "  anterior: " + anterior,
                              "  nuevo: " + nuevo,
                              "",
                              "Familias añadidas (1):",
                              "  Sin productos",
                              "",
                              "Familias quitadas (1):",
                              "  Sin programas",
                              "",
                              "Coeficientes de años cambiados (1):",
                              "  2024: 0,7 → 0,75 (+7,14 %)",
                              "",
                              "Puestos añadidos (1):",
                              "  Ilimitadas  [coeficiente 7,5]",
                              "",
                              "Puestos quitados (1):",
                              "  Ilimitados  [coeficiente 7,5]",
                              "",
                              "Programas añadidos (1):",
                              "  familia «Nóminas», programa «Nóminas Pro+»  [precio 1234,5678]",
                              "",
                              "Programas quitados (1):",
                              "  familia «Nóminas», programa «Nóminas Plus»  [precio 1234,5678]",
                              "",
                              "Precios cambiados (1):",
                              "  familia «Contabilidad», programa «Contabilidad Base»: 1000 → 1100 (+10,00 %)",
                              "",
                              "Cambios: 8."}));

        const Salida json = Ejecutar({QStringLiteral("--formato=json"), QStringLiteral("--comparar"), nuevo, anterior});
        QCOMPARE(json.estado, 1);
        const QJsonObject d = QJsonDocument::fromJson(json.bruta).object();
        QCOMPARE(d.value("iguales").toBool(), false);
        QStringList cambios;
        for (const QJsonValue c : d.value("cambios").toArray())
            cambios << QStringLiteral("%1 %2 %3|%4 %5 %6 %7")
                           .arg(c["clase"].toString(), c["que"].toString(), c["familia"].toString(),
                                c["nombre"].toString(),
                                QString::number(c["antes"].toDouble(), 'g', QLocale::FloatingPointShortest),
                                QString::number(c["despues"].toDouble(), 'g', QLocale::FloatingPointShortest),
                                QString::number(c["porcentaje"].toDouble(), 'f', 4));
        QCOMPARE(cambios,
                 (QStringList{"anadido familia |Sin programas 0 0 0.0000", "quitado familia |Sin productos 0 0 0.0000",
                              "cambiado anyo |2024 0.75 0.7 -6.6667", "anadido puestos |Ilimitados 0 7.5 0.0000",
                              "quitado puestos |Ilimitadas 7.5 0 0.0000",
                              "cambiado programa Contabilidad|Contabilidad Base 1100 1000 -9.0909",
                              "anadido programa Nóminas|Nóminas Plus 0 1234.5678 0.0000",
                              "quitado programa Nóminas|Nóminas Pro+ 1234.5678 0 0.0000"}));

        const Salida igual = Ejecutar({QStringLiteral("--comparar"), anterior, anterior});
        QCOMPARE(igual.estado, 0);
        QCOMPARE(igual.lineas.last(), QStringLiteral("Sin cambios: un presupuesto sale igual con los dos catálogos."));

        const QString ausente = carpeta.filePath(QStringLiteral("no_existe.mdb"));
        const Salida sinFichero = Ejecutar({QStringLiteral("--comparar"), ausente, nuevo});
        QCOMPARE(sinFichero.estado, 3);
        QCOMPARE(sinFichero.errores, "precios-catalogo: No se encuentra el fichero: " + ausente + '\n');
        const QString texto = carpeta.filePath(QStringLiteral("texto.mdb"));
        QVERIFY(Escribir(texto, "no"));
        const Salida ilegible = Ejecutar({QStringLiteral("--comparar"), anterior, texto});
        QCOMPARE(ilegible.estado, 4);
        QCOMPARE(ilegible.lineas, QStringList());
    }

    // A reader that never lets a check end: one that answers every request at once with
    // the same rows again, without end (a full list of families, none of whose rows ever
    // end), or one that hangs on a query past what is left of the deadline. The whole
    // check, the two files of --comparar alike, ends at the deadline (made short here),
    // with status 4 and its reason. A text report may already have written its lists.
    void lectorSinFin_data()
    {
        QTest::addColumn<QByteArray>("averia");
        QTest::addColumn<QStringList>("opciones");
        QTest::addColumn<bool>("sinInforme");
        QTest::newRow("repite, texto") << QByteArray("abrir:repetir") << QStringList() << false;
        QTest::newRow("repite, json") << QByteArray("abrir:repetir") << QStringList{"--formato=json"} << true;
        QTest::newRow("repite, --comparar")
            << QByteArray("abrir:repetir") << QStringList{"--comparar", "anterior"} << true;
        QTest::newRow("repite los programas")
            << QByteArray("programas:repetir") << QStringList{"--formato=json"} << true;
        QTest::newRow("colgado en los años") << QByteArray("anyos:colgarse") << QStringList{"--formato=json"} << true;
        QTest::newRow("colgado en el recorrido de los programas")
            << QByteArray("programas:colgarse") << QStringList{"--formato=json"} << true;
    }

    void lectorSinFin()
    {
        QFETCH(QByteArray, averia);
        QFETCH(QStringList, opciones);
        QFETCH(bool, sinInforme);
        QTemporaryDir programa;
        QVERIFY(ConLectorAveriado(programa));
        const QString fichero = Copia(QStringLiteral("completo"), QStringLiteral("sin_fin.mdb"));
        const QString anterior = Copia(QStringLiteral("completo"), QStringLiteral("sin_fin_anterior.mdb"));
        opciones.replaceInStrings(QStringLiteral("anterior"), anterior);
        const Salida s = Ejecutar(opciones << fichero, programa.filePath(QStringLiteral("precios-catalogo")),
                                  Como::Propio, QString(),
                                  {QStringLiteral("PRECIOS_PRUEBA_AVERIA=") + QString::fromLatin1(averia),
                                   QStringLiteral("PRECIOS_PRUEBA_PLAZO=1000")});
        QVERIFY(s.terminado);
        QCOMPARE(s.estado, 4);
        QCOMPARE(s.errores,
                 QStringLiteral("precios-catalogo: No se puede leer el catálogo: la lectura no terminó en 1 s\n"));
        if (sinInforme)
            QCOMPARE(s.bruta, QByteArray());
    }

    // A reader that gives more than any catalogue: every text the longest a catalogue
    // holds, and rows without end that the check keeps (every list full, every program
    // row taken by the walk); or texts longer than any catalogue's. The check ends with
    // status 4 and why, its memory bounded.
    void lectorDesmedido_data()
    {
        QTest::addColumn<QByteArray>("averia");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("textos sin fin")
            << QByteArray("abrir:rellenar")
            << QStringLiteral("el lector dio más de 256 MiB de texto, más de lo que da ningún catálogo");
        QTest::newRow("textos de 3 millones de caracteres")
            << QByteArray("abrir:desbordar")
            << QStringLiteral("«%1» no es un catálogo: no se puede leer ninguna de sus cuatro tablas (familias: el "
                              "lector respondió algo ilegible; anyos: la conexión no está abierta; puestos: la "
                              "conexión no está abierta; programas: el lector respondió algo ilegible)");
    }

    void lectorDesmedido()
    {
        QFETCH(QByteArray, averia);
        QFETCH(QString, motivo);
        QTemporaryDir programa;
        QVERIFY(ConLectorAveriado(programa));
        const QString fichero = Copia(QStringLiteral("completo"), QStringLiteral("desmedido.mdb"));
        const Salida s = Ejecutar({fichero}, programa.filePath(QStringLiteral("precios-catalogo")), Como::Propio,
                                  QString(), {QStringLiteral("PRECIOS_PRUEBA_AVERIA=") + QString::fromLatin1(averia)});
        QVERIFY(s.terminado);
        QCOMPARE(s.estado, 4);
        QCOMPARE(s.errores,
                 QStringLiteral("precios-catalogo: No se puede leer el catálogo: ") + motivo.arg(fichero) + u'\n');
#if !defined(__SANITIZE_ADDRESS__)
        // The largest of the processes run so far, the checker and its reader among them.
        rusage uso{};
        QCOMPARE(getrusage(RUSAGE_CHILDREN, &uso), 0);
        QVERIFY2(uso.ru_maxrss < 1024L * 1024, qPrintable(QString::number(uso.ru_maxrss)));
#endif
    }
};

QTEST_GUILESS_MAIN(TstPreciosCatalogo)
#include "tst_precios_catalogo.moc"
