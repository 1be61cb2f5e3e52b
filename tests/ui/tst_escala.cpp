#include "Ventana.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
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

    // Where, in device pixels, what is drawn darker than the background lies inside `dentro`.
    static QRect Extension(const QImage &imagen, const QRect &dentro, const QColor &fondo)
    {
        QRect tinta;
        for (int y = dentro.top(); y <= dentro.bottom(); ++y)
            for (int x = dentro.left(); x <= dentro.right(); ++x)
                if (qGray(imagen.pixel(x, y)) < qGray(fondo.rgb()))
                    tinta |= QRect(x, y, 1, 1);
        return tinta;
    }

    // Whether the box's picture shows `cifra` whole: its ink keeps clear of the edges of
    // what the box shows inside its frame, and is as wide as the figure drawn alone at the
    // box's letter (a digit scrolled out of sight takes its width with it).
    static bool Entera(QLineEdit *caja, const QString &cifra, QByteArray &medidas)
    {
        const QImage imagen = caja->grab().toImage();
        const int marco =
            std::lround((caja->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, caja) + 1) * Factor());
        const QRect dentro = imagen.rect().adjusted(marco, marco, -marco, -marco);
        const QColor fondo = caja->palette().color(QPalette::Base);
        const QRect tinta = Extension(imagen, dentro, fondo);

        QImage sola(QSize(caja->width() * 3, caja->height()) * Factor(), QImage::Format_RGB32);
        sola.setDevicePixelRatio(Factor());
        sola.fill(fondo);
        {
            QPainter pintor(&sola);
            pintor.setFont(caja->font());
            pintor.setPen(caja->palette().color(QPalette::Text));
            pintor.drawText(QRectF(caja->width(), 0, caja->width() * 2, caja->height()), Qt::AlignVCenter, cifra);
        }
        const QRect aparte = Extension(sola, sola.rect(), fondo);

        medidas = QStringLiteral("tinta %1..%2 dentro de %3..%4, ancho %5 y solo %6, a %7 pt")
                      .arg(tinta.left())
                      .arg(tinta.right())
                      .arg(dentro.left())
                      .arg(dentro.right())
                      .arg(tinta.width())
                      .arg(aparte.width())
                      .arg(caja->font().pointSizeF())
                      .toUtf8();
        return !tinta.isEmpty() && tinta.left() > dentro.left() && tinta.right() < dentro.right()
               && std::abs(tinta.width() - aparte.width()) <= Factor() + 1;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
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
        const QRect enPantalla(QPoint(std::lround(widget->x() * Factor()), std::lround(widget->y() * Factor())),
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
        const int marco =
            std::lround((caja->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, caja) + 1) * Factor());
        const QSize tinta =
            Tinta(imagen, imagen.rect().adjusted(marco, marco, -marco, -marco), caja->palette().color(QPalette::Base));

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

    void cifrasEnteras_data()
    {
        QTest::addColumn<double>("precio");
        QTest::addColumn<QString>("cifra");
        QTest::addColumn<bool>("enSuLetra"); // at the boxes' 13.5 pt

        QTest::newRow("120999,99") << 120999.99 << "120999,99" << true;
        QTest::newRow("124519,30") << 124519.30 << "124519,30" << true;
        QTest::newRow("999999,99") << 999999.99 << "999999,99" << true;
        QTest::newRow("-99999999,99") << -99999999.99 << "-99999999,99" << false;
        QTest::newRow("0,00") << 0.0 << "0,00" << true;
    }

    // Each figure the program writes into the price and the total is seen whole, the boxes
    // unfocused: at 13.5 pt where it fits, otherwise at the largest size a pixel smaller
    // at a time (0.75 pt) that fits, the next size up hiding part of it.
    void cifrasEnteras()
    {
        QFETCH(double, precio);
        QFETCH(QString, cifra);
        QFETCH(bool, enSuLetra);

        Ventana v = Abrir(carpeta.path());
        QVERIFY(v);
        // Neither discount nor VAT: the total is the price.
        v->txtIva->setText(QStringLiteral("0"));
        v->AgregarPrecioPrograma(precio);
        v->AgregarCoefAnyo(1);
        v->AgregarCoefPuesto(1);
        for (ListaDesplegable *lista : {v->cmbProgramas, v->cmbAnyos, v->cmbPuestos})
            QCOMPARE(lista->AgregarVarias({"uno"}), 1);
        for (ListaDesplegable *lista : {v->cmbProgramas, v->cmbAnyos, v->cmbPuestos})
            QVERIFY(lista->FijarSeleccion(0));

        for (CajaCifra *caja : {v->txtPrecio, v->txtTotal}) {
            QVERIFY(!caja->hasFocus());
            QCOMPARE(caja->text(), cifra);
            QCOMPARE(QFontInfo(caja->font()).family(), QStringLiteral("Liberation Sans"));
            QVERIFY(caja->font().bold());
            QByteArray medidas;
            QVERIFY2(Entera(caja, cifra, medidas), medidas.constData());
            if (enSuLetra) {
                QCOMPARE(caja->font().pointSizeF(), 13.5);
                continue;
            }
            const double puntos = caja->font().pointSizeF();
            QVERIFY2(puntos < 13.5, medidas.constData());
            QCOMPARE(std::fmod(13.5 - puntos, 0.75), 0.0);
            QFont mayor = caja->font();
            mayor.setPointSizeF(puntos + 0.75);
            caja->setFont(mayor);
            QVERIFY2(!Entera(caja, cifra, medidas), medidas.constData());
        }
    }
};

QTEST_MAIN(TstEscala)
#include "tst_escala.moc"
