#include "Ventana.h"

#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

// The window at the scale factor the run was started with (QT_SCALE_FACTOR): every control
// keeps its place in device-independent pixels and so grows with the factor on screen.
class TstEscala : public QObject
{
    Q_OBJECT

    QTemporaryDir carpeta;
    Ventana ventana;

    static double Factor() { return qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble(); }

private slots:
    void initTestCase()
    {
        QVERIFY(PonerCatalogoIlegible(carpeta));
        ventana = Abrir(carpeta.path());
        QVERIFY(ventana);
    }

    void cleanupTestCase() { ventana.reset(); }

    void ventanaCreceConElFactor()
    {
        QCOMPARE(ventana->devicePixelRatioF(), Factor());
        QCOMPARE(ventana->size(), QSize(552, 214));
        const QPixmap imagen = ventana->grab();
        QCOMPARE(imagen.size(), QSize(std::lround(552 * Factor()), std::lround(214 * Factor())));
    }

    void controlesGuardanSusProporciones_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("twips");

        QTest::newRow("cmbProgramas") << "cmbProgramas" << QRect(60, 360, 8055, 315);
        QTest::newRow("cmbPuestos") << "cmbPuestos" << QRect(5205, 1140, 1155, 315);
        QTest::newRow("txtPrecio") << "txtPrecio" << QRect(6585, 1080, 1515, 480);
        QTest::newRow("cmdSalir") << "cmdSalir" << QRect(3473, 1680, 1335, 375);
        QTest::newRow("txtIva") << "txtIva" << QRect(7620, 1920, 495, 300);
    }

    void controlesGuardanSusProporciones()
    {
        QFETCH(QString, control);
        QFETCH(QRect, twips);

        auto *widget = ventana->findChild<QWidget *>(control);
        QVERIFY(widget);
        // On screen, in device pixels: the twips at 15 a pixel, times the factor, to within
        // the rounding of one device-independent pixel.
        const double escala = Factor() / 15.0;
        const QRect enPantalla(QPoint(std::lround(widget->x() * Factor()),
                                      std::lround(widget->y() * Factor())),
                               widget->size() * Factor());
        const double tolerancia = Factor();
        QVERIFY(std::abs(enPantalla.x() - twips.x() * escala) <= tolerancia);
        QVERIFY(std::abs(enPantalla.y() - twips.y() * escala) <= tolerancia);
        QVERIFY(std::abs(enPantalla.width() - twips.width() * escala) <= tolerancia);
        QVERIFY(std::abs(enPantalla.height() - twips.height() * escala) <= tolerancia);
        // Letters grow with the factor too: the same point size, more device pixels.
        QCOMPARE(widget->devicePixelRatioF(), Factor());
    }
};

QTEST_MAIN(TstEscala)
#include "tst_escala.moc"
