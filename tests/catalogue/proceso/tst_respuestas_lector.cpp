#include "Catalogos.h"
#include "Conexion.h"
#include "ProtocoloLector.h"
#include "RespuestasLector.h"
#include "RutaLector.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTest>

#include <cstring>

// The window's side of the reader's channel with the reader's every byte given: a real
// reader's answers replayed read as they did, and answers no reader of ours sends fail
// the step they reach, with the reason, leaving the steps before them as they were.
class TstRespuestasLector : public QObject
{
    Q_OBJECT

    // Everything a read gave, one line a list, for a comparison that shows where it
    // differs.
    static QStringList Describir(const ListaLeida &lista)
    {
        QStringList lineas{QStringLiteral("abierta %1, llena %2, %3 omitidas más")
                               .arg(lista.abierta)
                               .arg(lista.llena)
                               .arg(lista.omitidasSinDetalle)};
        for (qsizetype i = 0; i < lista.Cantidad(); ++i)
            lineas << lista.Texto(i)
                          + (i < qsizetype(lista.valores.size())
                                 ? QStringLiteral(" = %1").arg(lista.valores[std::size_t(i)])
                                 : QString());
        for (const Omision &o : lista.omitidas)
            lineas << QStringLiteral("omitida %1 %2 %3: %4").arg(o.tabla).arg(o.fila).arg(o.columna, o.motivo);
        return lineas;
    }
    static QStringList Describir(const LecturaRespuestas &leido)
    {
        QStringList lineas{QStringLiteral("conexión abierta %1").arg(leido.listas.conexionAbierta)};
        for (const ListaLeida *lista : {&leido.listas.familias, &leido.listas.anyos, &leido.listas.puestos})
            lineas << Describir(*lista);
        for (const ListaLeida &programas : leido.programas)
            lineas << QStringLiteral("programas") << Describir(programas);
        return lineas;
    }

    // Each list's entries, or -1 for one whose query did not open: families, years,
    // seats, then each family's programs.
    static QList<int> Entradas(const LecturaRespuestas &leido)
    {
        const auto entradas = [](const ListaLeida &lista) { return lista.abierta ? int(lista.Cantidad()) : -1; };
        QList<int> cuentas{entradas(leido.listas.familias), entradas(leido.listas.anyos),
                           entradas(leido.listas.puestos)};
        for (const ListaLeida &programas : leido.programas)
            cuentas << entradas(programas);
        return cuentas;
    }

    // Answers written byte by byte, as a reader could send them.
    class Carga
    {
    public:
        explicit Carga(char marca) { b_ += marca; }
        Carga &Byte(char c)
        {
            b_ += c;
            return *this;
        }
        Carga &Bytes(const QByteArray &bytes)
        {
            b_ += bytes;
            return *this;
        }
        template <typename T>
        Carga &Fijo(T valor)
        {
            b_.append(reinterpret_cast<const char *>(&valor), sizeof valor);
            return *this;
        }
        Carga &Cuenta(std::uint64_t n)
        {
            for (; n >= 0x80; n >>= 7)
                b_ += char(n | 0x80);
            b_ += char(n);
            return *this;
        }
        Carga &Texto(const QByteArray &latin1)
        {
            Cuenta(std::uint64_t(latin1.size()) * 2);
            b_ += latin1;
            return *this;
        }
        Carga &Columna(TipoColumna tipo, const QByteArray &nombre)
        {
            Byte(char(tipo));
            return Texto(nombre);
        }
        Carga &Entero(std::int32_t n)
        {
            Byte(4);
            return Fijo(n);
        }
        Carga &Doble(double d)
        {
            Byte(6);
            return Fijo(d);
        }
        Carga &Nombre(const QByteArray &latin1)
        {
            Byte(10);
            return Texto(latin1);
        }
        // The frame, with the length its payload has unless another is given.
        QByteArray Trama(std::optional<std::uint32_t> largo = {}) const
        {
            const std::uint32_t cabecera = largo.value_or(std::uint32_t(b_.size()));
            return QByteArray(reinterpret_cast<const char *>(&cabecera), sizeof cabecera) + b_;
        }

    private:
        QByteArray b_;
    };

    static QByteArray Abierto() { return ProtocoloLector::TramaAbierto(); }
    static QByteArray Fallo(const QString &motivo) { return ProtocoloLector::TramaFallo(motivo); }
    // The first answer of a two-column query, with `filas` as its row count and one row
    // of `a` and `b`.
    static Carga Resultado(bool fin, const QByteArray &columnaA, const QByteArray &columnaB, std::uint32_t filas = 1)
    {
        Carga c('R');
        c.Byte(fin).Cuenta(2).Columna(TipoColumna::Long, columnaA).Columna(TipoColumna::Double, columnaB);
        c.Fijo(filas);
        return c;
    }
    static QByteArray Familias(bool fin = true)
    {
        Carga c('R');
        c.Byte(fin).Cuenta(2).Columna(TipoColumna::Long, "indice").Columna(TipoColumna::Text, "nombre");
        return c.Fijo(std::uint32_t(1)).Cuenta(1).Entero(1).Nombre("Contabilidad").Trama();
    }
    static QByteArray Anyos()
    {
        return Resultado(true, "anyo", "coeficiente").Cuenta(1).Entero(2024).Doble(1.5).Trama();
    }
    static QByteArray Puestos()
    {
        return Resultado(true, "puestos", "coeficiente").Cuenta(1).Entero(3).Doble(2).Trama();
    }
    static QByteArray Programas()
    {
        Carga c('R');
        c.Byte(1).Cuenta(3).Columna(TipoColumna::Long, "familia").Columna(TipoColumna::Text, "programa");
        c.Columna(TipoColumna::Double, "precio");
        return c.Fijo(std::uint32_t(1)).Cuenta(1).Entero(1).Nombre("Nominas").Doble(100).Trama();
    }
    // The next rows of the families query: one more family.
    static Carga LoteFamilias(bool fin, std::uint32_t filas = 1) { return Carga('L').Byte(fin).Fijo(filas); }

private slots:
    void cleanup() { QLoggingCategory::setFilterRules(QString()); }

    // What the real reader says on each catalogue, recorded and replayed (also as one
    // row a batch, asked for one by one), reads as it read through the reader itself.
    void grabadas_data()
    {
        QTest::addColumn<QString>("catalogo");
        for (const char *catalogo : {"completo", "ejemplo", "nulos", "tipos", "coef_texto", "familias_vacia",
                                     "indices_10_20_30", "sin_columna", "sin_tabla_puestos"})
            QTest::newRow(catalogo) << catalogo;
    }

    void grabadas()
    {
        QFETCH(QString, catalogo);
        // Some catalogues leave rows out, with a warning each.
        QLoggingCategory::setFilterRules(QStringLiteral("precios.catalogo.warning=false"));
        const auto grabacion = GrabarRespuestas(RutaLector(), CatalogoPrueba(catalogo));
        QVERIFY(grabacion);
        const QStringList leido = Describir(grabacion->leido);

        Conexion directa(LectorEn(RutaLector()));
        directa.EstablecerConnectionString(TextoConexion(CatalogoPrueba(catalogo)));
        const QLocale espanol(QLocale::Spanish, QLocale::Spain);
        LecturaRespuestas esperado;
        esperado.listas = LeerListas(directa, espanol);
        for (std::size_t familia = 1; familia <= grabacion->leido.programas.size(); ++familia)
            esperado.programas.push_back(LeerProgramasDeFamilia(directa, int(familia), espanol));
        QCOMPARE(leido, Describir(esperado));

        QCOMPARE(Describir(LeerRespuestas(grabacion->respuestas)), leido);
        const QByteArray enLotes = EnLotesDeUnaFila(grabacion->respuestas);
        QCOMPARE(Describir(LeerRespuestas(enLotes)), leido);
    }

    // Answers that break the protocol where the loader meets them; `avisos` are the
    // loader's warnings, exactly and in order, and `entradas` what each list holds
    // (-1: its query did not open).
    void averiadas_data()
    {
        QTest::addColumn<QByteArray>("respuestas");
        QTest::addColumn<QStringList>("avisos");
        QTest::addColumn<QList<int>>("entradas");

        const QString familias = QStringLiteral("SELECT * FROM familias ORDER BY indice");
        const QString anyos = QStringLiteral("SELECT * FROM anyos ORDER BY anyo");
        const QString puestos = QStringLiteral("SELECT * FROM puestos");
        const QString programas = QStringLiteral("SELECT * FROM programas WHERE familia=1");
        // The row set's warning, then the list's: its table, and how many rows came first.
        const auto tabla = [](const QString &consulta) { return consulta.section(u' ', 3, 3); };
        // One line for a query that does not open: the row set's, not one more for its list.
        const auto noAbre = [&](const QString &consulta, const QString &motivo) {
            return QStringList{QStringLiteral("No se puede abrir %1 - %2").arg(consulta, motivo)};
        };
        const auto noLee = [&](const QString &consulta, const QString &motivo, int filas) {
            return QStringList{QStringLiteral("No se puede leer %1 - %2").arg(consulta, motivo),
                               QStringLiteral("Tabla %1: la lectura se interrumpió tras %2 filas: %3")
                                   .arg(tabla(consulta))
                                   .arg(filas)
                                   .arg(motivo)};
        };
        const QString ilegible = QStringLiteral("el lector respondió algo ilegible");
        const QString cerrada = QStringLiteral("la conexión no está abierta");
        const QString cerroCanal = QStringLiteral("el lector cerró su canal");
        // A reader lost is not started again: the family change fails to open, and its query
        // fails by that cause without a warning of its own.
        const QStringList sinPrograma =
            QStringList{QStringLiteral("No se puede abrir la conexión: el lector se perdió")};
        const QStringList demasTrasFamilias = noAbre(anyos, cerrada) + noAbre(puestos, cerrada) + sinPrograma;
        const QByteArray resto = Anyos() + Puestos() + Abierto() + Programas();

        QTest::newRow("todo bien") << Abierto() + Familias() + resto << QStringList() << QList<int>{1, 1, 1, 1};
        QTest::newRow("respuestas de más al final")
            << Abierto() + Familias() + resto + Familias() + Abierto() << QStringList() << QList<int>{1, 1, 1, 1};
        QTest::newRow("ninguna respuesta")
            << QByteArray() << QStringList{QStringLiteral("No se puede abrir la conexión: ") + cerroCanal} + sinPrograma
            << QList<int>{-1, -1, -1, -1};
        QTest::newRow("firma de otro lector")
            << Carga('A').Byte('P').Byte('R').Byte('L').Byte('0').Trama() + Familias() + resto
            << QStringList{QStringLiteral("No se puede abrir la conexión: ") + ilegible} + sinPrograma
            << QList<int>{-1, -1, -1, -1};
        QTest::newRow("trama mayor que ninguna")
            << Carga('A').Trama(ProtocoloLector::MaximoCarga + 1)
            << QStringList{QStringLiteral("No se puede abrir la conexión: ") + ilegible} + sinPrograma
            << QList<int>{-1, -1, -1, -1};
        // A failed opening sends no query: the lists fail by its cause, and the next opening reads.
        QTest::newRow("el fichero no abre")
            << Fallo(QStringLiteral("no existe el fichero")) + Abierto() + Programas()
            << QStringList{QStringLiteral("No se puede abrir la conexión: no existe el fichero")}
            << QList<int>{-1, -1, -1, 1};
        QTest::newRow("cortada en una fila")
            << Abierto() + Familias().chopped(3) << noAbre(familias, cerroCanal) + demasTrasFamilias
            << QList<int>{-1, -1, -1, -1};
        QTest::newRow("lote mayor que lo pedido")
            // Each row: its place 1, and true twice.
            << Abierto()
                   + Resultado(true, "indice", "nombre", std::uint32_t(ProtocoloLector::FilasPorLoteDe(2) + 1))
                         .Bytes(QByteArray(5 * qsizetype(ProtocoloLector::FilasPorLoteDe(2) + 1), '\1'))
                         .Trama()
                   + resto
            << noAbre(familias, ilegible) + demasTrasFamilias << QList<int>{-1, -1, -1, -1};
        QTest::newRow("más filas que la carga")
            << Abierto() + Resultado(true, "anyo", "coeficiente", 100).Cuenta(1).Entero(2024).Doble(1.5).Trama() + resto
            << noAbre(familias, ilegible) + demasTrasFamilias << QList<int>{-1, -1, -1, -1};
        QTest::newRow("valor de un tipo que no hay")
            << Abierto() + Resultado(true, "anyo", "coeficiente").Cuenta(1).Entero(2024).Byte(11).Trama() + resto
            << noAbre(familias, ilegible) + demasTrasFamilias << QList<int>{-1, -1, -1, -1};
        QTest::newRow("fila en el sitio 0")
            << Abierto() + Resultado(true, "anyo", "coeficiente").Cuenta(0).Entero(2024).Doble(1.5).Trama() + resto
            << noAbre(familias, ilegible) + demasTrasFamilias << QList<int>{-1, -1, -1, -1};
        // The families come in two answers: the next rows are asked for before the years.
        const QByteArray antes = Abierto() + Familias(false);
        const QByteArray despues = Anyos() + Puestos() + Abierto() + Programas();
        QTest::newRow("en dos lotes") << antes + LoteFamilias(true).Cuenta(2).Entero(2).Nombre("Nominas").Trama()
                                             + despues + Abierto() + Programas()
                                      << QStringList() << QList<int>{2, 1, 1, 1, 1};
        QTest::newRow("lote vacío sin fin")
            << antes + LoteFamilias(false, 0).Trama() + despues << noLee(familias, ilegible, 1) + demasTrasFamilias
            << QList<int>{1, -1, -1, -1};
        QTest::newRow("lote más ancho que la consulta")
            << antes + LoteFamilias(true).Cuenta(2).Entero(2).Nombre("Nominas").Entero(3).Trama() + despues
            << noLee(familias, ilegible, 1) + demasTrasFamilias << QList<int>{1, -1, -1, -1};
        QTest::newRow("resultado donde iba un lote")
            << antes + Familias() + despues << noLee(familias, ilegible, 1) + demasTrasFamilias
            << QList<int>{1, -1, -1, -1};
        QTest::newRow("lote de una consulta acabada")
            << Abierto() + Familias() + LoteFamilias(true).Cuenta(2).Entero(2).Nombre("Nominas").Trama() + resto
            << noAbre(anyos, ilegible) + noAbre(puestos, cerrada) + sinPrograma << QList<int>{1, -1, -1, -1};
        QTest::newRow("abierto donde iba un resultado")
            << Abierto() + Familias() + Abierto() + resto
            << noAbre(anyos, ilegible) + noAbre(puestos, cerrada) + sinPrograma << QList<int>{1, -1, -1, -1};
    }

    void averiadas()
    {
        QFETCH(QByteArray, respuestas);
        QFETCH(QStringList, avisos);
        QFETCH(QList<int>, entradas);
        for (const QString &aviso : avisos)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(aviso));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        const LecturaRespuestas leido = LeerRespuestas(respuestas);
        QCOMPARE(Entradas(leido), entradas);
        DecodificarRespuestas(respuestas);
    }

    // The fuzzer's findings, kept once fixed: each is read to its end as the fuzzer read
    // it (the sanitizer build catches what the plain one would not).
    void guardadas()
    {
        const QDir carpeta(QStringLiteral(PRECIOS_RESPUESTAS_GUARDADAS));
        const QStringList ficheros = carpeta.entryList(QDir::Files, QDir::Name);
        if (ficheros.isEmpty())
            QSKIP("ninguna respuesta guardada todavía");
        QLoggingCategory::setFilterRules(QStringLiteral("precios.catalogo.warning=false"));
        for (const QString &nombre : ficheros) {
            QFile fichero(carpeta.filePath(nombre));
            QVERIFY2(fichero.open(QIODevice::ReadOnly), qPrintable(nombre));
            const QByteArray respuestas = fichero.readAll();
            DecodificarRespuestas(respuestas);
            LeerRespuestas(respuestas);
        }
    }
};

QTEST_GUILESS_MAIN(TstRespuestasLector)
#include "tst_respuestas_lector.moc"
