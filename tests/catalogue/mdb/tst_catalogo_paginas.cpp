#include "BitsMapa.h"
#include "Catalogos.h"
#include "CatalogoMdb.h"
#include "RespuestaCompleta.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <vector>

#include <mdbtools.h>

// The reader finds the tables in the file's catalogue and a table's pages through its
// usage map on its own, without libmdb's readings of them: every table of every catalogue
// must be found as libmdb finds it and give the rows libmdb's walk gives, and the
// system tables stay out of reach.
class TstCatalogoPaginas : public QObject
{
    Q_OBJECT

    struct TablaLibmdb
    {
        QString nombre;
        bool deUsuario = false;
        qint64 filas = 0; // of a user table
    };

    // The tables in libmdb's catalogue, and the rows its own walk finds in each user
    // table, nothing bound; empty when the file does not open.
    static QList<TablaLibmdb> TablasSegunLibmdb(const QString &ruta)
    {
        QList<TablaLibmdb> tablas;
        MdbHandle *mdb = mdb_open(QFile::encodeName(ruta).constData(), MDB_NOFLAGS);
        if (!mdb)
            return tablas;
        if (mdb_read_catalog(mdb, MDB_TABLE)) {
            for (guint i = 0; i < mdb->catalog->len; ++i) {
                auto *entrada = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
                if (!mdb_is_user_table(entrada)) {
                    tablas.append({QString::fromUtf8(entrada->object_name), false, 0});
                    continue;
                }
                MdbTableDef *tabla = mdb_read_table(entrada);
                if (!tabla)
                    continue;
                mdb_read_columns(tabla);
                mdb_rewind_table(tabla);
                qint64 filas = 0;
                while (mdb_fetch_row(tabla))
                    ++filas;
                tablas.append({QString::fromUtf8(entrada->object_name), true, filas});
                mdb_free_tabledef(tabla);
            }
        }
        mdb_close(mdb);
        return tablas;
    }

    static std::uint32_t BitABit(const std::vector<unsigned char> &bitmap, std::uint32_t desde, std::uint32_t bits)
    {
        for (std::uint32_t i = desde; i < bits; ++i)
            if (bitmap[i / 8] & (1u << (i % 8)))
                return i;
        return bits;
    }

private slots:
    // The map's next page from every position, as the plain bit-by-bit scan finds it.
    void primerBit_data()
    {
        QTest::addColumn<std::vector<unsigned char>>("bitmap");
        QTest::addColumn<int>("bits");
        auto conBits = [](std::size_t bytes, std::initializer_list<std::uint32_t> puestos) {
            std::vector<unsigned char> b(bytes);
            for (const std::uint32_t i : puestos)
                b[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
            return b;
        };
        QTest::newRow("vacio") << std::vector<unsigned char>(64) << 512;
        QTest::newRow("lleno") << std::vector<unsigned char>(64, 0xff) << 512;
        QTest::newRow("primero y ultimo") << conBits(64, {0, 511}) << 512;
        QTest::newRow("tras ocho bytes vacios") << conBits(64, {3, 64 + 5, 64 + 7, 200}) << 512;
        QTest::newRow("en los bytes de la cola") << conBits(67, {530, 533}) << 536;
        QTest::newRow("byte final a medias") << conBits(9, {66, 69, 71}) << 69;
        QTest::newRow("sin bits") << std::vector<unsigned char>(1) << 0;
        QRandomGenerator azar(20261222);
        for (const int cada : {3, 40, 700}) {
            std::vector<unsigned char> b(4092);
            for (std::uint32_t i = 0; i < 4092 * 8; ++i)
                if (azar.bounded(cada) == 0)
                    b[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
            QTest::addRow("al azar, uno de cada %d", cada) << b << 4092 * 8;
        }
    }

    void primerBit()
    {
        QFETCH(std::vector<unsigned char>, bitmap);
        QFETCH(int, bits);
        const auto total = std::uint32_t(bits);
        for (std::uint32_t desde = 0; desde <= total + 1; ++desde)
            QCOMPARE(PrimerBit(bitmap.data(), desde, total), BitABit(bitmap, desde, total));
    }

    void mismasFilasQueLibmdb_data()
    {
        QTest::addColumn<QString>("catalogo");
        // One page per table up to the thousands of pages of grande's programs.
        for (const char *catalogo :
             {"ejemplo", "completo", "completo_2003", "tipos", "nulos", "familias_vacia", "indices_10_20_30", "grande"})
            QTest::newRow(catalogo) << QString::fromLatin1(catalogo);
    }

    void mismasFilasQueLibmdb()
    {
        QFETCH(QString, catalogo);
        const QString ruta = CatalogoPrueba(catalogo);
        const auto tablas = TablasSegunLibmdb(ruta);
        QVERIFY(std::count_if(tablas.begin(), tablas.end(), [](const TablaLibmdb &t) { return t.deUsuario; }) >= 3);
        QVERIFY(std::count_if(tablas.begin(), tablas.end(), [](const TablaLibmdb &t) { return !t.deUsuario; }) >= 3);
        const auto lector = AbrirCatalogoMdb(ruta);
        QVERIFY2(lector, qPrintable(lector ? QString() : lector.Motivo()));
        for (const TablaLibmdb &tabla : tablas) {
            const auto consulta = AnalizarConsulta(QStringLiteral("SELECT * FROM ") + tabla.nombre);
            QVERIFY(consulta);
            const auto resultado = Ejecutar(**lector, *consulta);
            if (!tabla.deUsuario) {
                QVERIFY2(!resultado, qPrintable(tabla.nombre));
                QCOMPARE(resultado.Motivo(), QStringLiteral("no existe la tabla «%1»").arg(tabla.nombre));
                continue;
            }
            QVERIFY2(resultado, qPrintable(resultado ? QString() : resultado.Motivo()));
            QVERIFY2(qint64(resultado->filas.Filas()) == tabla.filas,
                     qPrintable(QStringLiteral("%1: %2 filas, libmdb %3")
                                    .arg(tabla.nombre)
                                    .arg(resultado->filas.Filas())
                                    .arg(tabla.filas)));
        }
    }
};

QTEST_GUILESS_MAIN(TstCatalogoPaginas)
#include "tst_catalogo_paginas.moc"
