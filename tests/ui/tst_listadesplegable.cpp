#include "ListaDesplegable.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QListView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <type_traits>

// The drop-down list on its own, in a window of its own on the test's X server.
class TstListaDesplegable : public QObject
{
    Q_OBJECT

    static QStringList Entradas(int cuantas, const QString &prefijo = QStringLiteral("e"))
    {
        QStringList entradas;
        entradas.reserve(cuantas);
        for (int i = 0; i < cuantas; ++i)
            entradas << prefijo + QString::number(i);
        return entradas;
    }

    // A shown, active window holding only the list, which has the focus.
    struct Ventana
    {
        std::unique_ptr<QWidget> ventana = std::make_unique<QWidget>();
        ListaDesplegable *lista = new ListaDesplegable(ventana.get());
    };

    static bool Abrir(Ventana &v)
    {
        v.lista->setGeometry(10, 10, 200, 21);
        v.ventana->resize(220, 60);
        v.ventana->show();
        // Without a window manager nobody activates a new window but the program itself.
        v.ventana->activateWindow();
        if (!QTest::qWaitForWindowActive(v.ventana.get()))
            return false;
        v.lista->setFocus();
        return QTest::qWaitFor([&] { return QApplication::focusWidget() == v.lista; });
    }

private slots:
    // Entries given as the values a catalogue stores read as the loader formed them: under
    // the locale they were read with, whatever the default is when they are drawn.
    void entradasDeValores()
    {
        const QLocale espanol(QLocale::Spanish, QLocale::Spain);
        ListaDesplegable lista;
        std::vector<Entrada> entradas;
        entradas.push_back({ValorCampo(ValorCampo::Valor(1500.5)), ValorCampo(QStringLiteral("Nóminas Plus"))});
        entradas.push_back({ValorCampo(ValorCampo::Valor(ValorCampo::Moneda{12345678})), ValorCampo()});
        entradas.push_back({ValorCampo(ValorCampo::Valor(std::int32_t(2026))), std::nullopt});
        entradas.push_back({ValorCampo(), std::nullopt});
        QCOMPARE(lista.AgregarVarias(std::move(entradas), espanol), 4);
        const QStringList esperadas{QStringLiteral("1500,5 - Nóminas Plus"), QStringLiteral("1234,5678 - "),
                                    QStringLiteral("2026"), QString()};
        const auto restaurar = qScopeGuard([antes = QLocale()] { QLocale::setDefault(antes); });
        QLocale::setDefault(QLocale::c());
        QStringList vistas;
        for (int k = 0; k < lista.Cantidad(); ++k)
            vistas << lista.itemText(k);
        QCOMPARE(vistas, esperadas);
        QVERIFY(lista.FijarSeleccion(0));
        QCOMPARE(lista.currentText(), esperadas[0]);
    }

    void soloElegirSinOrdenar()
    {
        ListaDesplegable lista;
        QVERIFY(!lista.isEditable());
        QVERIFY(!lista.lineEdit());
        QCOMPARE(lista.Seleccion(), qint16(-1));
        QVERIFY(lista.Agregar(QStringLiteral("b")));
        QVERIFY(lista.Agregar(QStringLiteral("a")));
        QCOMPARE(lista.AgregarVarias({QStringLiteral("c"), QStringLiteral("a")}), 2);
        QCOMPARE(lista.Cantidad(), 4);
        const QStringList orden{lista.itemText(0), lista.itemText(1), lista.itemText(2), lista.itemText(3)};
        QCOMPARE(orden, QStringList({"b", "a", "c", "a"}));
        // Adding to an empty list selects nothing.
        QCOMPARE(lista.Seleccion(), qint16(-1));
        static_assert(std::is_same_v<decltype(lista.Seleccion()), qint16>);
    }

    void fijarSeleccionLanzaClick_data()
    {
        QTest::addColumn<QList<int>>("posiciones");
        QTest::addColumn<QList<bool>>("resultados");
        QTest::addColumn<QList<int>>("vistasEnClick");

        QTest::newRow("primera") << QList<int>{0} << QList<bool>{true} << QList<int>{0};
        QTest::newRow("ultima") << QList<int>{2} << QList<bool>{true} << QList<int>{2};
        QTest::newRow("la misma dos veces") << QList<int>{1, 1} << QList<bool>{true, true} << QList<int>{1, 1};
        QTest::newRow("ninguna") << QList<int>{1, -1} << QList<bool>{true, true} << QList<int>{1, -1};
        QTest::newRow("despues de la ultima") << QList<int>{1, 3} << QList<bool>{true, false} << QList<int>{1};
        QTest::newRow("antes de ninguna") << QList<int>{-2} << QList<bool>{false} << QList<int>{};
    }

    void fijarSeleccionLanzaClick()
    {
        QFETCH(QList<int>, posiciones);
        QFETCH(QList<bool>, resultados);
        QFETCH(QList<int>, vistasEnClick);

        ListaDesplegable lista;
        QCOMPARE(lista.AgregarVarias({"x", "y", "z"}), 3);
        // Click runs inside FijarSeleccion, with the new selection already in place.
        QList<int> vistas;
        int dentro = 0;
        connect(&lista, &ListaDesplegable::Click, &lista, [&] {
            vistas << lista.Seleccion();
            ++dentro;
        });
        for (qsizetype i = 0; i < posiciones.size(); ++i) {
            const int antes = dentro;
            QCOMPARE(lista.FijarSeleccion(posiciones[i]), resultados[i]);
            QCOMPARE(dentro - antes, resultados[i] ? 1 : 0);
        }
        QCOMPARE(vistas, vistasEnClick);
    }

    void vaciarSinClick()
    {
        ListaDesplegable lista;
        lista.AgregarVarias({"x", "y"});
        QVERIFY(lista.FijarSeleccion(1));
        QSignalSpy click(&lista, &ListaDesplegable::Click);
        lista.Vaciar();
        QCOMPARE(lista.Cantidad(), 0);
        QCOMPARE(lista.Seleccion(), qint16(-1));
        QCOMPARE(click.count(), 0);
    }

    void limiteDeEntradas()
    {
        ListaDesplegable lista;
        // All of them told to the view at once.
        QSignalSpy insertadas(lista.model(), &QAbstractItemModel::rowsInserted);
        QCOMPARE(lista.AgregarVarias(Entradas(32760)), 32760);
        QCOMPARE(insertadas.count(), 1);
        QCOMPARE(lista.AgregarVarias(Entradas(10, QStringLiteral("f"))), 7);
        QCOMPARE(lista.Cantidad(), 32767);
        QCOMPARE(lista.itemText(32766), QStringLiteral("f6"));
        QVERIFY(!lista.Agregar(QStringLiteral("sobra")));
        QCOMPARE(lista.AgregarVarias({QStringLiteral("sobra")}), 0);
        QCOMPARE(lista.Cantidad(), 32767);
        QCOMPARE(lista.Seleccion(), qint16(-1));
        QVERIFY(lista.FijarSeleccion(32766));
        QCOMPARE(lista.Seleccion(), qint16(32766));
        QVERIFY(!lista.FijarSeleccion(32767));
    }

    void elegirConTecladoLaMisma_data()
    {
        QTest::addColumn<int>("cuantas");
        QTest::addColumn<int>("elegida");
        QTest::newRow("pocas entradas") << 3 << 1;
        QTest::newRow("lista llena") << 32767 << 32766;
    }

    // The popup opened and closed on the entry already chosen still raises Click.
    void elegirConTecladoLaMisma()
    {
        QFETCH(int, cuantas);
        QFETCH(int, elegida);

        Ventana v;
        v.lista->AgregarVarias(Entradas(cuantas));
        v.lista->FijarSeleccion(elegida);
        QVERIFY(Abrir(v));
        QSignalSpy click(v.lista, &ListaDesplegable::Click);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(v.lista->view()->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), v.lista->view());
        // The popup of a list of tens of thousands lays its rows out as equal.
        QVERIFY(qobject_cast<QListView *>(v.lista->view())->uniformItemSizes());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(click.count(), 1);
        QVERIFY(!v.lista->view()->isVisible());
        QCOMPARE(v.lista->Seleccion(), qint16(elegida));
    }

    void elegirConRatonLaMisma()
    {
        Ventana v;
        v.lista->AgregarVarias(Entradas(3));
        v.lista->FijarSeleccion(2);
        QVERIFY(Abrir(v));
        QSignalSpy click(v.lista, &ListaDesplegable::Click);

        QTest::mouseClick(v.lista, Qt::LeftButton);
        QAbstractItemView *vista = v.lista->view();
        QTRY_VERIFY(vista->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(vista->window()));
        // The popup ignores a release that comes as fast as a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QRect fila = vista->visualRect(v.lista->model()->index(2, 0));
        // Through the popup's window, as the X server delivers it.
        QWidget *popup = vista->window();
        QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {},
                          vista->viewport()->mapTo(popup, QPoint(5, fila.center().y())));
        QTRY_COMPARE(click.count(), 1);
        QCOMPARE(v.lista->Seleccion(), qint16(2));
    }

    void elegirConTecladoOtra()
    {
        Ventana v;
        v.lista->AgregarVarias(Entradas(3));
        v.lista->FijarSeleccion(0);
        QVERIFY(Abrir(v));
        QSignalSpy click(v.lista, &ListaDesplegable::Click);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(click.count(), 1);
        QCOMPARE(v.lista->Seleccion(), qint16(1));
    }
};

QTEST_MAIN(TstListaDesplegable)
#include "tst_listadesplegable.moc"
