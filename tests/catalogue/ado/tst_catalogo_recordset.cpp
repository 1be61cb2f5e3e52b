/*
 * Runs queries on small known catalogues and compares the rows, their order and their values, then
 * follows a Recordset through its life: closed, failed, walked to the end, opened again, or ended
 * by its connection. Abierta opens each catalogue once, on a private copy, and keeps the
 * connection for later tests. Tests on whole results give that connection to Filas, which returns
 * one text for each row, or no value when the query fails; tests on single steps drive a Recordset
 * themselves. The factory given to the constructor goes to each connection made here, so one set
 * of tests can serve different readers, and main chooses which.
 */
#include "Catalogos.h"
#include "Conexion.h"
#include "Recordset.h"

#include <QHash>
#include <QTest>

#include <algorithm>
#include <memory>

// Queries on the shared catalogues: which rows come, in which order, with which values;
// the same through either reader, the reader process and libmdb in this process.
class TstCatalogoRecordset : public QObject
{
    Q_OBJECT

public:
    // The factory is taken by value and moved into the field, from where it is passed to every
    // connection the tests create.
    explicit TstCatalogoRecordset(FabricaFuente fuente) : fuente_(std::move(fuente)) {}

private:
    FabricaFuente fuente_;
    // Declared before conexiones_, so it is destroyed after it: the connections are released
    // before their files are removed.
    QTemporaryDir carpeta_;
    // One connection for each catalogue name. The pointer keeps the Conexion in place when the
    // hash grows, so a reference returned by Abierta stays good; it is a shared one because QHash
    // needs values it can copy.
    QHash<QString, std::shared_ptr<Conexion>> conexiones_;

    // An open connection to a private copy of the named catalogue.
    Conexion &Abierta(const QString &nombre)
    {
        // A name not seen before gets an empty pointer here, and the reference lets the code below
        // fill that same entry.
        auto &conexion = conexiones_[nombre];
        if (!conexion) {
            // RutaCatalogo works from a folder, so each name has a folder of its own and the
            // copies do not meet at one path.
            QDir().mkpath(carpeta_.filePath(nombre));
            const QString ruta = RutaCatalogo(carpeta_.filePath(nombre));
            QFile::copy(CatalogoPrueba(nombre), ruta);
            conexion = std::make_shared<Conexion>(fuente_);
            conexion->EstablecerConnectionString(CadenaJet(ruta));
            conexion->Open();
        }
        return *conexion;
    }

    static QStringList Columnas(const char *lista) { return QString::fromLatin1(lista).split(u','); }

private slots:
    void filas_data()
    {
        QTest::addColumn<QString>("catalogo");
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QString>("columnas");
        QTest::addColumn<QStringList>("filas"); // Spanish texts, '|' between columns, ∅ for null

        // Rows are read as UTF-8 for their accents and the ∅ sign; the other texts are plain
        // ASCII, for which Latin-1 is enough.
        auto fila = [](const char *nombre, const char *catalogo, const char *consulta, const char *columnas,
                       std::initializer_list<const char *> filas) {
            QStringList esperadas;
            for (const char *f : filas)
                esperadas << QString::fromUtf8(f);
            QTest::newRow(nombre) << QString::fromLatin1(catalogo) << QString::fromLatin1(consulta)
                                  << QString::fromLatin1(columnas) << esperadas;
        };

        // Without ORDER BY the rows come as the file stores them, here 3, 1, 4, 2, and not by
        // index.
        fila("familias en orden guardado", "completo", "SELECT * FROM familias", "indice,nombre",
             {"3|Facturación", "1|Contabilidad", "4|Sin programas", "2|Nóminas"});
        fila("familias por indice", "completo", "SELECT * FROM familias ORDER BY indice", "indice,nombre",
             {"1|Contabilidad", "2|Nóminas", "3|Facturación", "4|Sin programas"});
        fila("anyos guardados descendentes", "completo", "SELECT * FROM anyos", "anyo,coeficiente",
             {"2026|1", "2025|0,85", "2024|0,7", "2023|0,5"});
        fila("anyos por anyo", "completo", "SELECT * FROM anyos ORDER BY anyo", "anyo,coeficiente",
             {"2023|0,5", "2024|0,7", "2025|0,85", "2026|1"});
        fila("puestos", "completo", "SELECT * FROM puestos", "puestos,coeficiente",
             {"1|1,2", "2 a 5|2,5", "6 a 10|4", "Ilimitados|7,5"});
        fila("programas de la familia 1", "completo", "SELECT * FROM programas WHERE familia=1", "precio,programa",
             {"1000|Contabilidad Base", "1500,5|Contabilidad Profesional", "99,99|Contabilidad Módulo Bancos"});
        // 1234,5678 uses the four decimals that a currency column holds, so rounding to cents
        // would show.
        fila("programas de la familia 2", "completo", "SELECT * FROM programas WHERE familia=2", "precio,programa",
             {"850|Nóminas Estándar", "1234,5678|Nóminas Plus"});
        // No matching rows is a success with an empty list, not a failed query.
        fila("familia sin programas", "completo", "SELECT * FROM programas WHERE familia=4", "programa", {});
        // Rows with the same familia keep their stored order: the three of family 1 come here just
        // as the filter on familia=1 gives them.
        fila("orden estable", "completo", "SELECT * FROM programas ORDER BY familia", "familia,programa",
             {"1|Contabilidad Base", "1|Contabilidad Profesional", "1|Contabilidad Módulo Bancos", "2|Nóminas Estándar",
              "2|Nóminas Plus", "3|Facturación Lite", "3|Facturación TPV"});
        // The order is by amount. As texts, "1000" would come before "420,75".
        fila("orden por moneda", "completo", "SELECT * FROM programas ORDER BY precio", "precio",
             {"0,1", "99,99", "420,75", "850", "1000", "1234,5678", "1500,5"});
        fila("filtro en moneda", "completo", "SELECT * FROM programas WHERE precio=850", "programa",
             {"Nóminas Estándar"});
        fila("indices salteados", "indices_10_20_30", "SELECT * FROM familias ORDER BY indice", "indice,nombre",
             {"10|Diez", "20|Veinte", "30|Treinta"});
        // The filter compares the value stored in familia, not a position in the list: this
        // catalogue's families are 10, 20 and 30, and the row with 2 is still found.
        fila("familia 2 no es la segunda", "indices_10_20_30", "SELECT * FROM programas WHERE familia=2",
             "precio,programa", {"200|Dos"});
        fila("tabla vacia", "familias_vacia", "SELECT * FROM familias ORDER BY indice", "indice", {});
        fila("nombre nulo", "nulos", "SELECT * FROM familias", "indice,nombre", {"1|Primera", "2|∅", "3|Tercera"});
        // A null sorts before any value. The null coeficiente of 2023 has no effect, as it is not
        // the column sorted by.
        fila("nulos primero", "nulos", "SELECT * FROM anyos ORDER BY anyo", "anyo,coeficiente",
             {"∅|0,9", "2023|∅", "2024|1", "2025|1,1"});
        fila("texto nulo primero", "nulos", "SELECT * FROM puestos ORDER BY puestos", "puestos,coeficiente",
             {"∅|2", "1|1", "3|∅", "4|3"});
        fila("nulos en programas", "nulos", "SELECT * FROM programas WHERE familia=1", "precio,programa",
             {"100|∅", "∅|Sin precio", "300|Trescientos"});
        // A null matches no number, 0 included; the next row asks the same of a currency column.
        fila("un nulo no vale cero", "nulos", "SELECT * FROM anyos WHERE anyo=0", "anyo", {});
        fila("un nulo no vale cero en moneda", "nulos", "SELECT * FROM programas WHERE precio=0", "programa", {});
        // Text columns come through untouched: "abc" is no error here and " 1,25 " keeps its
        // blanks.
        fila("numeros en texto", "coef_texto", "SELECT * FROM anyos", "anyo,coeficiente",
             {"2025|abc", "999|1", "2024|0,5", "2026| 1,25 "});
        // anyo is text in this catalogue, so it is compared character by character and "999" comes
        // last, as '9' is greater than '2'.
        fila("textos se ordenan como textos", "coef_texto", "SELECT * FROM anyos ORDER BY anyo", "anyo",
             {"2024", "2025", "2026", "999"});
        // The last row ends in an empty text, written as nothing after the '|', where a null would
        // be written ∅.
        fila("texto vacio no es nulo", "coef_texto", "SELECT * FROM puestos", "puestos,coeficiente",
             {"1|1,2", "5|2.000,5", "10|"});
        fila("filtro en long", "coef_texto", "SELECT * FROM puestos WHERE puestos=5", "coeficiente", {"2.000,5"});
        fila("memo y boolean", "tipos", "SELECT * FROM familias", "indice,nombre,activa,notas",
             {"1|Familia en campo memo|Verdadero|columna extra que no se usa"});
        // Jet stores a true value as -1, so that is the number a filter has to use.
        fila("filtro en boolean", "tipos", "SELECT * FROM familias WHERE activa=-1", "indice", {"1"});
        fila("boolean falso no coincide", "tipos", "SELECT * FROM familias WHERE activa=0", "indice", {});
        fila("single", "tipos", "SELECT * FROM anyos", "anyo,coeficiente", {"2024|0,1", "2025|1,1"});
        fila("byte y numeric", "tipos", "SELECT * FROM puestos", "puestos,coeficiente", {"1|1,25", "200|3,75"});
        // 200 does not fit in a signed byte, where it would read as -56, so the column must be
        // taken as 0 to 255.
        fila("filtro en byte", "tipos", "SELECT * FROM puestos WHERE puestos=200", "coeficiente", {"3,75"});
        // Covers the ways a double is written: whole, with decimals, with an exponent and
        // negative, together with a date in its short form and null dates.
        fila("double y fecha", "tipos", "SELECT * FROM programas", "precio,programa,alta",
             {"1234,5|Doble|1/1/70", "0,3|Suma inexacta|∅", "1E+20|Enorme|∅", "2,675|Redondeo|∅", "-5|Negativo|∅"});
        fila("filtro en double", "tipos", "SELECT * FROM programas WHERE precio=-5", "programa", {"Negativo"});
        fila("orden por double", "tipos", "SELECT * FROM programas ORDER BY precio", "programa",
             {"Negativo", "Suma inexacta", "Redondeo", "Doble", "Enorme"});
        // A table missing from the file does not keep the others from being read.
        fila("sin tabla de puestos", "sin_tabla_puestos", "SELECT * FROM programas", "precio,programa",
             {"500|Programa"});
        fila("columna con otro nombre", "sin_columna", "SELECT * FROM anyos", "anyo,coef", {"2024|1", "2025|1,1"});
    }

    void filas()
    {
        QFETCH(QString, catalogo);
        QFETCH(QString, consulta);
        QFETCH(QString, columnas);
        QFETCH(QStringList, filas);
        // The expected list is wrapped so that a failed query, which gives no value, differs from
        // an empty result.
        QCOMPARE(Filas(Abierta(catalogo), consulta, columnas.split(u',')), std::optional<QStringList>(filas));
    }

    // A sorted query of more rows than one batch, with every price repeated tens of times
    // in the rows stored: the rows come as the stored ones sorted stably by price, each
    // row whole.
    void ordenGrandeEstable()
    {
        Conexion &conexion = Abierta(QStringLiteral("grande"));
        const QStringList columnas = {QStringLiteral("precio"), QStringLiteral("programa")};
        // Not const, because these rows are sorted in place below to make the expected result.
        auto guardadas = Filas(conexion, QStringLiteral("SELECT * FROM programas WHERE familia=1"), columnas);
        const auto ordenadas =
            Filas(conexion, QStringLiteral("SELECT * FROM programas WHERE familia=1 ORDER BY precio"), columnas);
        QVERIFY(guardadas && ordenadas);
        // Fixes the number of rows, so that two equally short results cannot pass as equal.
        QCOMPARE(guardadas->size(), 40000);
        const QLocale regional(QLocale::Spanish, QLocale::Spain); // as Filas writes them
        // Takes the text before the first '|', the price, and reads it with the regional settings
        // it was written in, since a text comparison would give another order.
        const auto precio = [&](const QString &fila) { return regional.toDouble(fila.section(u'|', 0, 0)); };
        // A stable sort keeps rows of equal price as they were stored; std::sort could leave them
        // in any order and the comparison would then prove nothing about ties.
        std::stable_sort(guardadas->begin(), guardadas->end(),
                         [&](const QString &a, const QString &b) { return precio(a) < precio(b); });
        // Whole rows are compared, so a price joined to the program of another row would show as
        // well.
        QCOMPARE(*ordenadas, *guardadas);
    }

    void formato2003IgualQue2000_data()
    {
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QString>("columnas");
        QTest::newRow("familias") << "SELECT * FROM familias"
                                  << "indice,nombre";
        QTest::newRow("anyos") << "SELECT * FROM anyos"
                               << "anyo,coeficiente";
        QTest::newRow("puestos") << "SELECT * FROM puestos"
                                 << "puestos,coeficiente";
        QTest::newRow("programas") << "SELECT * FROM programas"
                                   << "familia,precio,programa";
    }

    void formato2003IgualQue2000()
    {
        QFETCH(QString, consulta);
        QFETCH(QString, columnas);
        const auto de2000 = Filas(Abierta(QStringLiteral("completo")), consulta, columnas.split(u','));
        // Two empty results would also be equal, so the reference has to hold rows before it is
        // compared.
        QVERIFY(de2000 && !de2000->isEmpty());
        QCOMPARE(Filas(Abierta(QStringLiteral("completo_2003")), consulta, columnas.split(u',')), de2000);
    }

    // The big catalogue: many pages, every row, each filter's rows only.
    void catalogoGrande_data()
    {
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QString>("columna");
        QTest::addColumn<int>("cuantas");
        QTest::addColumn<QString>("primera");
        QTest::addColumn<QString>("ultima");
        // The years are stored downwards, 40000 first and 1 last, so reading in file order and
        // sorting give different ends.
        QTest::newRow("anyos guardados") << "SELECT * FROM anyos"
                                         << "anyo" << 40000 << "40000"
                                         << "1";
        // Sorting by one column and reading another shows that rows move whole. The ends fit 1 +
        // anyo / 100000: 1,00001 for year 1 and 1,4 for year 40000.
        QTest::newRow("anyos ordenados") << "SELECT * FROM anyos ORDER BY anyo"
                                         << "coeficiente" << 40000 << "1,00001"
                                         << "1,4";
        QTest::newRow("puestos") << "SELECT * FROM puestos"
                                 << "puestos" << 40000 << "Puesto 1"
                                 << "Puesto 40000";
        QTest::newRow("familia uno") << "SELECT * FROM programas WHERE familia=1"
                                     << "familia" << 40000 << "1"
                                     << "1";
        // Ten rows out of 240010, so the filter has to pass over nearly the whole table without
        // losing any.
        QTest::newRow("familia dos") << "SELECT * FROM programas WHERE familia=2"
                                     << "familia" << 10 << "2"
                                     << "2";
        QTest::newRow("familia tres") << "SELECT * FROM programas WHERE familia=3"
                                      << "familia" << 200000 << "3"
                                      << "3";
        // The sum of the three families: 40000 + 10 + 200000 = 240010.
        QTest::newRow("todos") << "SELECT * FROM programas"
                               << "familia" << 240010 << "1"
                               << "3";
    }

    void catalogoGrande()
    {
        QFETCH(QString, consulta);
        QFETCH(QString, columna);
        QFETCH(int, cuantas);
        QFETCH(QString, primera);
        QFETCH(QString, ultima);
        const auto filas = Filas(Abierta(QStringLiteral("grande")), consulta, {columna});
        QVERIFY(filas);
        // Every count in the table is above zero and a mismatch returns here, so first() and
        // last() have a row to read.
        QCOMPARE(filas->size(), cuantas);
        QCOMPARE(filas->first(), primera);
        QCOMPARE(filas->last(), ultima);
    }

    // Numbers as the price tables take them, straight from the file's bytes.
    void numerosExactos_data()
    {
        QTest::addColumn<QString>("catalogo");
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QString>("columna");
        QTest::addColumn<double>("numero");
        // The single nearest to 0.1, widened to double, is about 0.10000000149. The number keeps
        // that, although the same value is written as 0,1 in the filas rows.
        QTest::newRow("single ensanchado") << "tipos"
                                           << "SELECT * FROM anyos"
                                           << "coeficiente" << double(0.1f);
        // Only the first row is read, so the order decides which price is checked: "Doble" comes
        // first by name, and its price is 1234.5.
        QTest::newRow("double inexacto") << "tipos"
                                         << "SELECT * FROM programas WHERE familia=1 ORDER BY programa"
                                         << "precio" << 1234.5;
        QTest::newRow("numeric") << "tipos"
                                 << "SELECT * FROM puestos"
                                 << "coeficiente" << 1.25;
        QTest::newRow("moneda") << "completo"
                                << "SELECT * FROM programas WHERE familia=2 ORDER BY programa"
                                << "precio" << 850.0;
        // Dates count days from 30 December 1899, which makes 1 January 1970 day 25569; the filas
        // rows write this same cell as 1/1/70.
        QTest::newRow("fecha") << "tipos"
                               << "SELECT * FROM programas"
                               << "alta" << 25569.0;
        QTest::newRow("texto con miles") << "coef_texto"
                                         << "SELECT * FROM programas"
                                         << "precio" << 1000.5;
        QTest::newRow("long") << "completo"
                              << "SELECT * FROM anyos"
                              << "anyo" << 2026.0;
    }

    void numerosExactos()
    {
        QFETCH(QString, catalogo);
        QFETCH(QString, consulta);
        QFETCH(QString, columna);
        QFETCH(double, numero);
        Recordset rs;
        // A row set just opened stands on its first row, so no MoveNext is needed before Fields.
        QVERIFY(rs.Open(consulta, Abierta(catalogo), adOpenForwardOnly, adLockReadOnly));
        const auto valor = rs.Fields(columna);
        QVERIFY(valor);
        // QCOMPARE allows a small difference between plain doubles; inside std::optional they are
        // compared with ==, so the number must match exactly.
        QCOMPARE(valor->Numero(QLocale(QLocale::Spanish, QLocale::Spain)), std::optional<double>(numero));
    }

    void separadorIngles()
    {
        const QLocale ingles(QLocale::English, QLocale::UnitedStates);
        // The same stored amounts, written with a decimal point because the settings are English.
        QCOMPARE(Filas(Abierta(QStringLiteral("completo")), QStringLiteral("SELECT * FROM programas WHERE familia=2"),
                       {QStringLiteral("precio")}, ingles),
                 std::optional<QStringList>({QStringLiteral("850"), QStringLiteral("1234.5678")}));
        Recordset rs;
        QVERIFY(rs.Open(QStringLiteral("SELECT * FROM programas"), Abierta(QStringLiteral("coef_texto")),
                        adOpenForwardOnly, adLockReadOnly));
        // "1.000,50" is a Spanish number: with English settings it is not one at all.
        QCOMPARE(rs.Fields(QStringLiteral("precio"))->Numero(ingles), std::optional<double>());
        // The same cell, still on the same row, is a number under Spanish settings: the text is
        // converted when it is asked for, not when the query opens.
        QCOMPARE(rs.Fields(QStringLiteral("precio"))->Numero(QLocale(QLocale::Spanish, QLocale::Spain)),
                 std::optional<double>(1000.5));
    }

    void consultasAceptadas_data()
    {
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QStringList>("indices");
        QTest::newRow("minusculas") << "select * from familias" << QStringList{"3", "1", "4", "2"};
        QTest::newRow("tabla en mayusculas") << "SELECT * FROM FAMILIAS" << QStringList{"3", "1", "4", "2"};
        // Tabs, line breaks and repeated blanks, also at both ends and between ORDER and BY, count
        // as one separation.
        QTest::newRow("blancos y saltos")
            << "  SELECT\t*\n FROM   familias  ORDER   BY\tindice " << QStringList{"1", "2", "3", "4"};
        // '*' and '=' end a word by themselves, so no blanks are needed around them.
        QTest::newRow("sin blancos en simbolos") << "SELECT*FROM familias WHERE indice=4" << QStringList{"4"};
        QTest::newRow("blancos en el igual") << "SELECT * FROM familias WHERE indice = 2" << QStringList{"2"};
        QTest::newRow("columnas en mayusculas")
            << "Select * From familias Where INDICE=3 Order By NOMBRE" << QStringList{"3"};
        QTest::newRow("signo mas") << "SELECT * FROM familias WHERE indice=+1" << QStringList{"1"};
        QTest::newRow("negativo") << "SELECT * FROM familias WHERE indice=-1" << QStringList{};
        // The largest signed 64-bit integer is accepted as a number; no value of the column can
        // equal it, so the result is empty and not an error.
        QTest::newRow("fuera de rango de la columna")
            << "SELECT * FROM familias WHERE indice=9223372036854775807" << QStringList{};
    }

    void consultasAceptadas()
    {
        QFETCH(QString, consulta);
        QFETCH(QStringList, indices);
        QCOMPARE(Filas(Abierta(QStringLiteral("completo")), consulta, {QStringLiteral("indice")}),
                 std::optional<QStringList>(indices));
    }

    void consultasRechazadas_data()
    {
        QTest::addColumn<QString>("consulta");
        // From here to "numero pegado" and "otra orden" the text itself is not accepted; the rows
        // after those are well formed but name a table or column that cannot be used.
        QTest::newRow("vacia") << "";
        QTest::newRow("solo select") << "SELECT";
        QTest::newRow("sin tabla") << "SELECT * FROM";
        QTest::newRow("columnas nombradas") << "SELECT indice FROM familias";
        // A closing ';' is not part of the accepted language, though it is common in SQL.
        QTest::newRow("punto y coma") << "SELECT * FROM familias;";
        QTest::newRow("corchetes") << "SELECT * FROM [familias]";
        QTest::newRow("dos tablas") << "SELECT * FROM familias, anyos";
        QTest::newRow("decimal") << "SELECT * FROM familias WHERE indice=1.5";
        QTest::newRow("comillas") << "SELECT * FROM familias WHERE indice='1'";
        QTest::newRow("mayor que") << "SELECT * FROM familias WHERE indice>1";
        QTest::newRow("dos condiciones") << "SELECT * FROM familias WHERE indice=1 AND indice=2";
        QTest::newRow("columna contra columna") << "SELECT * FROM familias WHERE indice=indice";
        // Sorting is upwards only, so DESC is refused and not silently ignored.
        QTest::newRow("descendente") << "SELECT * FROM familias ORDER BY indice DESC";
        QTest::newRow("order sin by") << "SELECT * FROM familias ORDER indice";
        QTest::newRow("orden antes que filtro") << "SELECT * FROM familias ORDER BY indice WHERE indice=1";
        QTest::newRow("palabra reservada") << "SELECT * FROM where";
        // Past the 64-bit range, so it is refused, unlike 9223372036854775807, which still fits
        // and is accepted.
        QTest::newRow("entero enorme") << "SELECT * FROM familias WHERE indice=99999999999999999999";
        QTest::newRow("numero pegado") << "SELECT * FROM familias WHERE indice=1x";
        QTest::newRow("otra orden") << "DELETE * FROM familias";
        // A number is not compared with a text column, even where some of its texts are digits,
        // such as "1" in this table.
        QTest::newRow("filtro en texto") << "SELECT * FROM puestos WHERE puestos=1";
        QTest::newRow("filtro en memo") << "SELECT * FROM familias WHERE nombre=1";
        QTest::newRow("tabla que no existe") << "SELECT * FROM clientes";
        // Jet keeps this table in its files for itself, but a query may not read it.
        QTest::newRow("tabla de sistema") << "SELECT * FROM MSysObjects";
        QTest::newRow("filtro en columna que no existe") << "SELECT * FROM familias WHERE familia=1";
        QTest::newRow("orden por columna que no existe") << "SELECT * FROM familias ORDER BY precio";
    }

    void consultasRechazadas()
    {
        QFETCH(QString, consulta);
        Recordset rs;
        // Every rejection must be reported with this beginning; one that stays silent fails the
        // test too.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^No se puede abrir")));
        QVERIFY(!rs.Open(consulta, Abierta(QStringLiteral("completo")), adOpenForwardOnly, adLockReadOnly));
        QVERIFY(!rs.Eof().has_value());
    }

    void filtroEnTextoDeCoefTexto()
    {
        // This anyo holds 2025, but as text, so the query fails instead of converting it, and the
        // warning says that the column is not numeric.
        Recordset rs;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no es numérica")));
        QVERIFY(!rs.Open(QStringLiteral("SELECT * FROM anyos WHERE anyo=2025"), Abierta(QStringLiteral("coef_texto")),
                         adOpenForwardOnly, adLockReadOnly));
    }

    void tablaQueFalta()
    {
        Conexion &conexion = Abierta(QStringLiteral("sin_tabla_puestos"));
        Recordset rs;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no existe la tabla «puestos»")));
        QVERIFY(!rs.Open(QStringLiteral("SELECT * FROM puestos"), conexion, adOpenForwardOnly, adLockReadOnly));
        // The Recordset whose Open just failed is used again on the same connection, so a failure
        // leaves both fit for the next query.
        QVERIFY(rs.Open(QStringLiteral("SELECT * FROM anyos"), conexion, adOpenForwardOnly, adLockReadOnly));
        QCOMPARE(rs.Eof(), std::optional<bool>(false));
    }

    void columnaQueFalta()
    {
        Conexion &conexion = Abierta(QStringLiteral("sin_columna"));
        Recordset rs;
        QVERIFY(rs.Open(QStringLiteral("SELECT * FROM anyos"), conexion, adOpenForwardOnly, adLockReadOnly));
        // A column that does not exist gives no value and leaves the row set open, so the fields
        // after it can still be read.
        QVERIFY(!rs.Fields(QStringLiteral("coeficiente")));
        // Column names are found without regard to case: the file's anyo answers to ANYO.
        QCOMPARE(rs.Fields(QStringLiteral("ANYO"))->Texto(QLocale(QLocale::Spanish, QLocale::Spain)),
                 std::optional<QString>(QStringLiteral("2024")));
        QVERIFY(rs.Fields(QStringLiteral("Coef")));
        QCOMPARE(rs.Eof(), std::optional<bool>(false)); // the row set stays usable
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no existe la columna «coeficiente»")));
        QVERIFY(!Filas(conexion, QStringLiteral("SELECT * FROM anyos ORDER BY coeficiente"), {}));
        // One announcement covers one message, so each of the two failing queries needs its own.
        // Unlike Fields, a query that sorts or filters by a missing column fails as a whole.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no existe la columna «coeficiente»")));
        QVERIFY(!Filas(conexion, QStringLiteral("SELECT * FROM anyos WHERE coeficiente=1"), {}));
    }

    void conjuntoCerrado()
    {
        // The common behaviour of a row set that is not open: each read, step and close is
        // refused. It is applied to three cases: never opened, failed to open, and opened and then
        // closed.
        auto comprobarCerrado = [](Recordset &rs) {
            QVERIFY(!rs.Eof().has_value());
            QVERIFY(!rs.Fields(QStringLiteral("indice")));
            QVERIFY(!rs.MoveNext());
            // Close reports whether there was something to close, so it fails here as well.
            QVERIFY(!rs.Close());
        };
        Recordset nuevo;
        comprobarCerrado(nuevo);

        Recordset fallido;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^No se puede abrir")));
        QVERIFY(!fallido.Open(QStringLiteral("SELECT * FROM nada"), Abierta(QStringLiteral("completo")),
                              adOpenForwardOnly, adLockReadOnly));
        comprobarCerrado(fallido);

        Recordset cerrado;
        QVERIFY(cerrado.Open(QStringLiteral("SELECT * FROM familias"), Abierta(QStringLiteral("completo")),
                             adOpenForwardOnly, adLockReadOnly));
        QVERIFY(cerrado.Close());
        comprobarCerrado(cerrado);
    }

    void recorrerHastaElFinal()
    {
        Recordset rs;
        QVERIFY(rs.Open(QStringLiteral("SELECT * FROM programas WHERE familia=2"), Abierta(QStringLiteral("completo")),
                        adOpenForwardOnly, adLockReadOnly));
        // Opening over an open row set is refused and leaves it as it was: the steps below still
        // walk the two rows of family 2.
        QTest::ignoreMessage(QtWarningMsg, "El conjunto de registros ya está abierto");
        QVERIFY(!rs.Open(QStringLiteral("SELECT * FROM familias"), Abierta(QStringLiteral("completo")),
                         adOpenForwardOnly, adLockReadOnly));
        QCOMPARE(rs.Eof(), std::optional<bool>(false));
        QVERIFY(rs.MoveNext());
        QCOMPARE(rs.Eof(), std::optional<bool>(false));
        // The step from the last row to the end succeeds, and only then is Eof true; the next step
        // has nowhere to go and fails.
        QVERIFY(rs.MoveNext());
        QCOMPARE(rs.Eof(), std::optional<bool>(true));
        QVERIFY(!rs.MoveNext());                       // no row past the end
        QVERIFY(!rs.Fields(QStringLiteral("precio"))); // nor a value
        QVERIFY(rs.Close());
        // Reopened after Close, it starts again from the first row.
        QVERIFY(rs.Open(QStringLiteral("SELECT * FROM familias ORDER BY nombre"), Abierta(QStringLiteral("completo")),
                        adOpenForwardOnly, adLockReadOnly));
        QCOMPARE(rs.Fields(QStringLiteral("nombre"))->Texto(QLocale(QLocale::Spanish, QLocale::Spain)),
                 std::optional<QString>(QStringLiteral("Contabilidad")));
    }

    // Closing the connection ends its row sets: their rows are gone and every read fails,
    // and the row set opens again on the connection reopened.
    void conjuntoTerminaConLaConexion()
    {
        QTemporaryDir programa;
        // Uses a connection of its own, because closing one kept by Abierta would leave later
        // tests with a closed connection.
        Conexion conexion(fuente_);
        conexion.EstablecerConnectionString(CadenaJet(CopiarAlPrograma(programa, QStringLiteral("completo"))));
        QVERIFY(conexion.Open());
        Recordset rs;
        QVERIFY(rs.Open(QStringLiteral("SELECT * FROM anyos"), conexion, adOpenForwardOnly, adLockReadOnly));
        QCOMPARE(rs.Eof(), std::optional<bool>(false));
        QVERIFY(conexion.Close());
        QVERIFY(!rs.Eof().has_value());
        QVERIFY(!rs.Fields(QStringLiteral("anyo")));
        QVERIFY(!rs.MoveNext());
        // The row set was ended by its connection but not closed itself, so this Close still
        // succeeds, unlike those in conjuntoCerrado.
        QVERIFY(rs.Close());
        QVERIFY(conexion.Open());
        QVERIFY(rs.Open(QStringLiteral("SELECT * FROM anyos"), conexion, adOpenForwardOnly, adLockReadOnly));
        // The years are stored downwards, so one step from 2026 reaches 2025, which shows that the
        // reopened set reads rows again from the start.
        QVERIFY(rs.MoveNext());
        QCOMPARE(rs.Fields(QStringLiteral("anyo"))->Numero(QLocale(QLocale::Spanish, QLocale::Spain)),
                 std::optional<double>(2025));
    }
};

// Written by hand because the QTEST macros build the test object without arguments and this one
// needs a factory. The application object is made first and outlives the tests, and qExec's count
// of failures becomes the exit code, zero when all pass.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TstCatalogoRecordset porElLector(LectorDelPrograma());
    return QTest::qExec(&porElLector, argc, argv);
}
#include "tst_catalogo_recordset.moc"
