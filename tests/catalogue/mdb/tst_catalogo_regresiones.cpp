#include "CargaListas.h"
#include "Catalogos.h"
#include "Conexion.h"

#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <QTest>

// Damaged catalogues the fuzzer found, each of which once crashed, hung or ate memory in
// the reader. Read as the program reads them (the three lists, then every family's
// programs), under two locales, each must come to an end, and yield what it can.
class TstCatalogoRegresiones : public QObject
{
    Q_OBJECT

    static QString Regresion(const QString &nombre)
    {
        return QStringLiteral(PRECIOS_REGRESIONES "/") + nombre + QStringLiteral(".mdb");
    }

private slots:
    void lectura_data()
    {
        QTest::addColumn<QString>("fichero");
        QTest::addColumn<bool>("abre");
        QTest::addColumn<QStringList>("abiertas"); // the tables whose query opens

        const QStringList ninguna;
        // A null field whose offsets lay past the page: its bytes were addressed anyway.
        QTest::newRow("campo fuera de la página") << "campo_fuera_de_pagina" << true << QStringList{"familias"};
        // A row count in a table's definition far beyond what the file holds.
        QTest::newRow("filas desmesuradas") << "filas_desmesuradas" << true << QStringList{"puestos"};
        // Object properties whose chunk lengths do not move forward, on which libmdb's
        // reading of the catalogue allocated without end or looped. Properties are not
        // read: the files open, and their damaged catalogues name none of our tables (the
        // second one's catalogue does not read at all).
        QTest::newRow("propiedades sin fin") << "propiedades_sin_fin" << true << ninguna;
        QTest::newRow("propiedades sin fin 2") << "propiedades_sin_fin_2" << false << ninguna;
        QTest::newRow("propiedades en bucle") << "propiedades_en_bucle" << true << ninguna;
    }

    void lectura()
    {
        QFETCH(QString, fichero);
        QFETCH(bool, abre);
        QFETCH(QStringList, abiertas);
        const QString ruta = Regresion(fichero);
        QVERIFY2(QFileInfo::exists(ruta), qPrintable(ruta));

        for (const QLocale &regional :
             {QLocale(QLocale::Spanish, QLocale::Spain), QLocale(QLocale::English, QLocale::UnitedStates)}) {
            Conexion conexion;
            conexion.EstablecerConnectionString(CadenaJet(ruta));
            const ListasCatalogo listas = LeerListas(conexion, regional);
            QCOMPARE(listas.conexionAbierta, abre);

            QStringList leidas;
            if (listas.familias.abierta)
                leidas << QStringLiteral("familias");
            if (listas.anyos.abierta)
                leidas << QStringLiteral("anyos");
            if (listas.puestos.abierta)
                leidas << QStringLiteral("puestos");
            // Every family's programs, and the first family's when there is none.
            const auto familias = std::max<qsizetype>(1, listas.familias.Cantidad());
            bool programas = false;
            for (int familia = 1; familia <= familias; ++familia)
                programas = LeerProgramasDeFamilia(conexion, familia, regional).abierta || programas;
            if (programas)
                leidas << QStringLiteral("programas");
            QCOMPARE(leidas, abiertas);
        }
    }
};

QTEST_GUILESS_MAIN(TstCatalogoRegresiones)
#include "tst_catalogo_regresiones.moc"
