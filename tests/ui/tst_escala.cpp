#include "Ventana.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

// The window at the scale factor the run was started with (QT_SCALE_FACTOR): every control
// keeps its place in device-independent pixels and so grows with the factor on screen, and
// its letters with it.
class TstEscala : public QObject
{
    Q_OBJECT

    QTemporaryDir carpeta;
    Ventana ventana;

    static double Factor() { return qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble(); }

    // The extent, in device pixels, of what is drawn darker than the background inside
    // `dentro`.
    static QSize Tinta(const QImage &imagen, const QRect &dentro, const QColor &fondo)
    {
        QRect tinta;
        for (int y = dentro.top(); y <= dentro.bottom(); ++y)
            for (int x = dentro.left(); x <= dentro.right(); ++x)
                if (qGray(imagen.pixel(x, y)) < qGray(fondo.rgb()))
                    tinta |= QRect(x, y, 1, 1);
        return tinta.size();
    }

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
        // Each control paints at the window's factor.
        QCOMPARE(widget->devicePixelRatioF(), Factor());
    }

    // Letters keep their point size and grow with the factor: the price box's text covers,
    // in device pixels, what its letter's metrics give in device-independent pixels times
    // the factor, to within one device-independent pixel of those metrics' rounding and one
    // device pixel of smoothing. Letters sized in device pixels would stay as at factor 1.
    void letrasCrecenConElFactor()
    {
        QLineEdit *caja = ventana->txtPrecio;
        const QString texto = QStringLiteral("1234,56");
        caja->setText(texto);
        QCOMPARE(caja->font().pointSizeF(), 13.5);
        const QImage imagen = caja->grab().toImage();
        QCOMPARE(imagen.size(), caja->size() * Factor());
        // Inside the box's frame.
        const int marco = std::lround((caja->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, caja) + 1)
                                      * Factor());
        const QSize tinta = Tinta(imagen, imagen.rect().adjusted(marco, marco, -marco, -marco),
                                  caja->palette().color(QPalette::Base));

        // The window's letter for prices, measured in device-independent pixels.
        QFont letra(QStringLiteral("Liberation Sans"));
        letra.setPointSizeF(13.5);
        letra.setBold(true);
        const QSizeF esperada = QFontMetricsF(letra).tightBoundingRect(texto).size() * Factor();
        const double tolerancia = Factor() + 1;
        const QByteArray medidas = QStringLiteral("tinta %1×%2, esperada %3×%4")
                                       .arg(tinta.width())
                                       .arg(tinta.height())
                                       .arg(esperada.width())
                                       .arg(esperada.height())
                                       .toUtf8();
        QVERIFY2(std::abs(tinta.width() - esperada.width()) <= tolerancia, medidas.constData());
        QVERIFY2(std::abs(tinta.height() - esperada.height()) <= tolerancia, medidas.constData());
    }
};

QTEST_MAIN(TstEscala)
#include "tst_escala.moc"
