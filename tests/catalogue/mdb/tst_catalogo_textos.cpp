#include "Catalogos.h"
#include "CatalogoMdb.h"
#include "RespuestaCompleta.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include <mdbtools.h>

// The reader decodes Jet 4 texts from their stored bytes itself, and lays a walk's texts
// in blocks they share: every stored form must give the text libmdb's own walk gives,
// and each text must stay a value of its own, whatever happens to the others and to the
// reader that read them.
class TstCatalogoTextos : public QObject
{
    Q_OBJECT

    // Where a text of a table lies in the file, row by row in libmdb's walk.
    struct Sitio
    {
        qint64 desplazamiento = 0;
        int largo = 0;
    };

    static int NumeroColumna(MdbTableDef *tabla, const char *columna)
    {
        for (guint i = 0; i < tabla->num_cols; ++i)
            if (qstrcmp(static_cast<MdbColumn *>(g_ptr_array_index(tabla->columns, i))->name, columna) == 0)
                return int(i);
        return -1;
    }

    static std::vector<Sitio> SitiosDeTexto(const QString &ruta, const char *columna)
    {
        std::vector<Sitio> sitios;
        MdbHandle *mdb = mdb_open(QFile::encodeName(ruta).constData(), MDB_NOFLAGS);
        if (!mdb)
            return sitios;
        char nombre[] = "programas";
        MdbTableDef *tabla =
            mdb_read_catalog(mdb, MDB_TABLE) ? mdb_read_table_by_name(mdb, nombre, MDB_TABLE) : nullptr;
        if (tabla && mdb_read_columns(tabla)) {
            const int c = NumeroColumna(tabla, columna);
            std::vector<MdbField> campos(tabla->num_cols);
            mdb_rewind_table(tabla);
            // After a fetch the row just read is the one before cur_row, on the page in the buffer.
            while (c >= 0 && mdb_fetch_row(tabla)) {
                int inicio = 0;
                size_t largo = 0;
                mdb_find_row(mdb, int(tabla->cur_row) - 1, &inicio, &largo);
                inicio &= 0x1fff;
                mdb_crack_row(tabla, inicio, largo, campos.data());
                sitios.push_back({qint64(tabla->cur_phys_pg) * mdb->fmt->pg_size + campos[std::size_t(c)].start,
                                  campos[std::size_t(c)].siz});
            }
        }
        if (tabla)
            mdb_free_tabledef(tabla);
        mdb_close(mdb);
        return sitios;
    }

    // The column's texts as libmdb's walk binds them, in UTF-8.
    static QStringList TextosSegunLibmdb(const QString &ruta, const char *columna)
    {
        QStringList textos;
        MdbHandle *mdb = mdb_open(QFile::encodeName(ruta).constData(), MDB_NOFLAGS);
        if (!mdb)
            return textos;
        char nombre[] = "programas";
        MdbTableDef *tabla =
            mdb_read_catalog(mdb, MDB_TABLE) ? mdb_read_table_by_name(mdb, nombre, MDB_TABLE) : nullptr;
        if (tabla && mdb_read_columns(tabla)) {
            std::vector<char> texto(MDB_BIND_SIZE);
            int largo = 0;
            mdb_bind_column(tabla, NumeroColumna(tabla, columna) + 1, texto.data(), &largo);
            mdb_rewind_table(tabla);
            while (mdb_fetch_row(tabla))
                textos << QString::fromUtf8(texto.data(), largo);
        }
        if (tabla)
            mdb_free_tabledef(tabla);
        mdb_close(mdb);
        return textos;
    }

    // The column's texts as the reader gives them, read in this process.
    static std::optional<QStringList> TextosDelLector(const QString &ruta, const QString &columna)
    {
        const auto lector = AbrirCatalogoMdb(ruta);
        const auto consulta = AnalizarConsulta(QStringLiteral("SELECT * FROM programas"));
        if (!lector || !consulta)
            return std::nullopt;
        const auto respuesta = Ejecutar(**lector, *consulta);
        const auto c = respuesta ? respuesta->filas.Columna(columna) : std::nullopt;
        if (!c)
            return std::nullopt;
        QStringList textos;
        for (std::size_t fila = 0; fila < respuesta->filas.Filas(); ++fila)
            textos << respuesta->filas.Valor(fila, *c).Texto(QLocale::c()).value_or(QString());
        return textos;
    }

private slots:
    // One text of ejemplo's programs rewritten in place in one stored form: `inicio`, then
    // `relleno` as many times as the row's room takes, then `fin`. When `sabido`, the text
    // is `esperado`, `esperadoRelleno` as many times, then `esperadoFin`; the forms libmdb's
    // conversion answers for itself (a surrogate, an odd byte) are held to libmdb alone.
    void comoLibmdb_data()
    {
        QTest::addColumn<QByteArray>("inicio");
        QTest::addColumn<QByteArray>("relleno");
        QTest::addColumn<QByteArray>("fin");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<QString>("esperadoRelleno");
        QTest::addColumn<QString>("esperadoFin");
        QTest::addColumn<bool>("sabido");
        const QByteArray marca("\xff\xfe", 2);
        const QByteArray cero(1, '\0');
        QTest::newRow("comprimido entero")
            << marca + "A\xe9" << QByteArray("x") << QByteArray("\xff") << QStringLiteral("Aé") << QStringLiteral("x")
            << QStringLiteral("ÿ") << true;
        QTest::newRow("comprimido con unidades enteras")
            << marca + "ab" + cero + QByteArray("\xac\x20\x16\x04", 4) + cero << QByteArray("c") << QByteArray()
            << QStringLiteral("ab€Ж") << QStringLiteral("c") << QString() << true;
        QTest::newRow("comprimido, sólo cambios de modo")
            << marca << cero << QByteArray() << QString() << QString() << QString() << true;
        QTest::newRow("sin comprimir, Latin-1") << QByteArray() << QByteArray("A\0", 2) << QByteArray("\xe9\0", 2)
                                                << QString() << QStringLiteral("A") << QStringLiteral("é") << true;
        QTest::newRow("sin comprimir, fuera de Latin-1")
            << QByteArray() << QByteArray("\x16\x04", 2) << QByteArray("\xac\x20", 2) << QString()
            << QStringLiteral("Ж") << QStringLiteral("€") << true;
        QTest::newRow("comprimido con un sustituto")
            << marca + "a" + cero + QByteArray("\x01\xd8", 2) + cero << QByteArray("x") << QByteArray() << QString()
            << QString() << QString() << false;
        QTest::newRow("comprimido con U+FEFF") << marca + "a" + cero + marca + cero << QByteArray("x") << QByteArray()
                                               << QString() << QString() << QString() << false;
        QTest::newRow("comprimido acabado en un byte suelto")
            << marca << QByteArray("x") << cero + "y" << QString() << QString() << QString() << false;
        QTest::newRow("sin comprimir con un sustituto")
            << QByteArray() << QByteArray("A\0", 2) << QByteArray("\x01\xd8", 2) << QString() << QString() << QString()
            << false;
        QTest::newRow("sin comprimir impar")
            << QByteArray() << QByteArray("A\0", 2) << QByteArray("B") << QString() << QString() << QString() << false;
    }

    void comoLibmdb()
    {
        QFETCH(QByteArray, inicio);
        QFETCH(QByteArray, relleno);
        QFETCH(QByteArray, fin);
        QFETCH(QString, esperado);
        QFETCH(QString, esperadoRelleno);
        QFETCH(QString, esperadoFin);
        QFETCH(bool, sabido);
        const QString origen = CatalogoPrueba(QStringLiteral("ejemplo"));
        const std::vector<Sitio> sitios = SitiosDeTexto(origen, "programa");
        QVERIFY(sitios.size() > 10);
        // The first row whose text has room for the form.
        const qsizetype fijos = inicio.size() + fin.size();
        const auto sitio = std::find_if(sitios.begin(), sitios.end(), [&](const Sitio &s) {
            return s.largo >= fijos + 8 * relleno.size() && (s.largo - fijos) % relleno.size() == 0;
        });
        QVERIFY(sitio != sitios.end());
        const qsizetype veces = (sitio->largo - fijos) / relleno.size();

        QFile fichero(origen);
        QVERIFY(fichero.open(QIODevice::ReadOnly));
        QByteArray bytes = fichero.readAll();
        bytes.replace(sitio->desplazamiento, sitio->largo, inicio + relleno.repeated(veces) + fin);
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        const QString ruta = carpeta.filePath(QStringLiteral("textos.mdb"));
        QFile copia(ruta);
        QVERIFY(copia.open(QIODevice::WriteOnly) && copia.write(bytes) == bytes.size());
        copia.close();

        const QStringList libmdb = TextosSegunLibmdb(ruta, "programa");
        const auto leidos = TextosDelLector(ruta, QStringLiteral("programa"));
        QVERIFY(leidos);
        QCOMPARE(*leidos, libmdb);
        const auto fila = qsizetype(sitio - sitios.begin());
        if (sabido)
            QCOMPARE(leidos->at(fila), esperado + esperadoRelleno.repeated(veces) + esperadoFin);
    }

    // A walk's texts share blocks: a text changed, or kept after the batch, the cursor and
    // the reader are gone, is still exactly itself, and the others are untouched.
    void textosIndependientes()
    {
        const QString ruta = CatalogoPrueba(QStringLiteral("ejemplo"));
        const QStringList libmdb = TextosSegunLibmdb(ruta, "programa");
        QVERIFY(libmdb.size() > 10);
        QString guardado;
        QString cambiado;
        {
            auto lector = AbrirCatalogoMdb(ruta);
            QVERIFY(lector);
            auto cursor = (*lector)->Abrir(*AnalizarConsulta(QStringLiteral("SELECT * FROM programas")));
            QVERIFY(cursor);
            const auto c = BuscarColumna((*cursor)->Columnas(), QStringLiteral("programa"));
            QVERIFY(c);
            const std::size_t ancho = (*cursor)->Columnas().size();
            auto lote = std::make_unique<LoteFilas>();
            QVERIFY((*cursor)->Leer(SIZE_MAX, *lote));
            QCOMPARE(qsizetype(lote->Filas()), libmdb.size());
            auto texto = [&](std::size_t fila) { return *lote->valores[fila * ancho + *c].Texto(QLocale::c()); };

            cambiado = texto(3);
            cambiado.append(QStringLiteral("«más»"));
            cambiado.replace(0, 1, QStringLiteral("Ж"));
            guardado = texto(4);
            // Each ends where QString's texts end, in a zero unit.
            for (std::size_t fila = 0; fila < lote->Filas(); ++fila) {
                const QString t = texto(fila);
                QCOMPARE(t, libmdb.at(qsizetype(fila)));
                QCOMPARE(t.utf16()[t.size()], ushort(0));
            }
            lote.reset();
        }
        QCOMPARE(cambiado, QStringLiteral("Ж") + libmdb.at(3).mid(1) + QStringLiteral("«más»"));
        QCOMPARE(guardado, libmdb.at(4));
        guardado.append(QString(5000, u'z'));
        guardado.prepend(u'<');
        QCOMPARE(guardado, u'<' + libmdb.at(4) + QString(5000, u'z'));
    }
};

QTEST_GUILESS_MAIN(TstCatalogoTextos)
#include "tst_catalogo_textos.moc"
