#include "Ventana.h"

#include <QAccessible>
#include <QTemporaryDir>
#include <QTest>

// What a screen reader is told about each control, and that the keyboard reaches them.
class TstAccesible : public QObject
{
    Q_OBJECT

    QTemporaryDir carpeta;
    Ventana ventana;

private slots:
    void initTestCase()
    {
        // A catalogue that is not a database: the window opens on empty lists, no message.
        QVERIFY(PonerCatalogoIlegible(carpeta));
        ventana = Abrir(carpeta.path());
        QVERIFY(ventana);
    }

    void cleanupTestCase() { ventana.reset(); }

    void nombreDeCadaControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("nombre");

        QTest::newRow("programas") << "cmbProgramas"
                                   << "Programas:";
        QTest::newRow("familias") << "cmbFamilias"
                                  << "Familias:";
        QTest::newRow("años") << "cmbAnyos"
                              << "Año:";
        QTest::newRow("puestos") << "cmbPuestos"
                                 << "Puestos:";
        QTest::newRow("precio") << "txtPrecio"
                                << "Precio:";
        QTest::newRow("descuento") << "txtDescuento"
                                   << "Descuento:";
        QTest::newRow("total") << "txtTotal"
                               << "Total:";
        QTest::newRow("iva") << "txtIva"
                             << "Iva:";
        QTest::newRow("salir") << "cmdSalir"
                               << "Salir";
    }

    void nombreDeCadaControl()
    {
        QFETCH(QString, control);
        QFETCH(QString, nombre);

        auto *widget = ventana->findChild<QWidget *>(control);
        QVERIFY(widget);
        QAccessibleInterface *interfaz = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(interfaz);
        QCOMPARE(interfaz->text(QAccessible::Name), nombre);
        QVERIFY(widget->focusPolicy() & Qt::TabFocus);
    }

    void leyendasSinCambios()
    {
        QCOMPARE(ventana->Label1->text(), QStringLiteral("Año:"));
        QCOMPARE(ventana->Label6->text(), QStringLiteral("Descuento:"));
        QCOMPARE(ventana->Label1->focusPolicy(), Qt::NoFocus);
    }
};

QTEST_MAIN(TstAccesible)
#include "tst_accesible.moc"
