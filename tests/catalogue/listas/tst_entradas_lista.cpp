#include "EntradasLista.h"
#include "TablaValores.h"

#include <QTest>

using Forma = EntradasLista::Forma;

namespace {

QString TextoDe(const ValorCampo &v, const SignosRegionales &signos)
{
    return v.Texto(signos).value_or(QString());
}

} // namespace

class TstEntradasLista : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }

    // Every value a list is given reads back as the text it forms, as a year or seat
    // count and on either side of a program's entry: each type's edges, the turns of
    // notation and many random values, texts of one byte a character and texts past
    // Latin-1; and the same once every entry is formed.
    void cadaValorComoSeDio_data() { TablaDeTiposYLocales({"es_ES", "ar_EG"}); }

    void cadaValorComoSeDio()
    {
        QFETCH(TipoValores, tipo);
        QFETCH(QLocale, regional);
        const SignosRegionales signos(regional);
        std::vector<ValorCampo> valores = TablaValores(tipo);
        for (const QString &texto :
             {QStringLiteral("Programa de la familia uno número 7"), QStringLiteral("Ωmega"),
              QStringLiteral("ÿ al borde"), QStringLiteral("Ā tras el borde"),
              QStringLiteral("\U0001F600 fuera del plano básico"), QString(), QString(70000, u'ñ')})
            valores.emplace_back(ValorCampo::Valor(texto));
        EntradasLista lista;
        lista.Regional(regional);
        QStringList esperados;
        const ValorCampo nombres[] = {ValorCampo(ValorCampo::Valor(QStringLiteral("Nóminas €"))),
                                      ValorCampo(ValorCampo::Valor(QStringLiteral("Contabilidad Profesional")))};
        const ValorCampo precio(ValorCampo::Moneda{12345});
        for (const ValorCampo &v : valores) {
            const ValorCampo &nombre = nombres[esperados.size() % 2];
            lista.Agregar(Forma::Valor, v);
            lista.Agregar(Forma::PrecioYNombre, v, nombre);
            lista.Agregar(Forma::PrecioYNombre, precio, v);
            esperados << TextoDe(v, signos) << TextoDe(v, signos) + QStringLiteral(" - ") + TextoDe(nombre, signos)
                      << TextoDe(precio, signos) + QStringLiteral(" - ") + TextoDe(v, signos);
        }
        QCOMPARE(lista.size(), esperados.size());
        for (qsizetype k = 0; k < lista.size(); ++k)
            if (lista[k] != esperados[k] || lista.Cota(k) < esperados[k].size())
                QFAIL(qPrintable(QStringLiteral("%1: «%2» / «%3»").arg(k).arg(lista[k], esperados[k])));
        lista.Formar();
        QCOMPARE(lista.Textos(), esperados);
    }

    // Entries put, inserted and taken out among kept values leave every other entry as
    // it was: values kept, entries formed once filled, entries formed as they come.
    void cambiosEntreValores_data()
    {
        QTest::addColumn<bool>("formarAntes");
        QTest::addColumn<bool>("formadas");
        QTest::newRow("guardadas") << false << false;
        QTest::newRow("formadas después") << false << true;
        QTest::newRow("formadas al llegar") << true << false;
    }

    void cambiosEntreValores()
    {
        QFETCH(bool, formarAntes);
        QFETCH(bool, formadas);
        EntradasLista lista;
        if (formarAntes)
            lista.Formar();
        // A first entry with a second value, then entries with none.
        lista.Agregar(Forma::PrecioYNombre, ValorCampo(ValorCampo::Moneda{15005000}),
                      ValorCampo(ValorCampo::Valor(QStringLiteral("Contabilidad Profesional"))));
        lista.Agregar(Forma::Valor, ValorCampo(std::int32_t(2024)));
        lista.Agregar(Forma::Nombre, ValorCampo());
        lista.Agregar(QStringLiteral("Ωmega"));
        if (formadas)
            lista.Formar();
        QStringList modelo = {QStringLiteral("1500,5 - Contabilidad Profesional"), QStringLiteral("2024"), QString(),
                              QStringLiteral("Ωmega")};
        QCOMPARE(lista.Textos(), modelo);

        lista.Insertar(1, 2);
        modelo.insert(1, QString());
        modelo.insert(1, QString());
        lista.Poner(2, QStringLiteral("Puesto ✓"));
        modelo[2] = QStringLiteral("Puesto ✓");
        lista.Poner(4, QStringLiteral("Nóminas"));
        modelo[4] = QStringLiteral("Nóminas");
        lista.Quitar(0, 1);
        modelo.removeAt(0);
        lista.Agregar(Forma::Valor, ValorCampo(0.1 + 0.2));
        modelo << QStringLiteral("0,3");
        QCOMPARE(lista.Textos(), modelo);

        EntradasLista otra;
        otra.Agregar(std::move(lista), 3);
        QCOMPARE(otra.Textos(), modelo.mid(0, 3));
        otra.Quitar(0, otra.size());
        QCOMPARE(otra.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TstEntradasLista)
#include "tst_entradas_lista.moc"
