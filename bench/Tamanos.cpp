#include "Tamanos.h"

#include "CargaListas.h"
#include "CatalogoMdb.h"
#include "Procesos.h"
#include "SueloComprobado.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

bool Fracaso(const QString &texto)
{
    std::fprintf(stderr, "precios-bench: %s\n", qPrintable(texto));
    return false;
}

const QByteArray Tablas[] = {"familias", "anyos", "puestos", "programas"};

// Rows mdb-export gives of a table: its lines less the header (the bench's catalogues
// hold no line break inside a text).
long long FilasDeMdbExport(const QString &fichero, const QByteArray &tabla)
{
    const Ejecucion e = Ejecutar({"mdb-export", QFile::encodeName(fichero).toStdString(), tabla.toStdString()}, true);
    if (!e.lanzado || e.estado != 0)
        return -1;
    return (long long)std::count(e.salida.begin(), e.salida.end(), '\n') - 1;
}

} // namespace

QStringList ConsultasArranque()
{
    return {QStringLiteral("SELECT * FROM familias ORDER BY indice"), QStringLiteral("SELECT * FROM anyos ORDER BY anyo"),
            QStringLiteral("SELECT * FROM puestos"), ConsultaProgramas(1)};
}

long long Sumar(const std::vector<Lectura> &lecturas, long long Lectura::*campo)
{
    long long total = 0;
    for (const Lectura &l : lecturas)
        total += l.*campo;
    return total;
}

std::vector<Tramo> Tramos(const std::vector<Lectura> &lecturas)
{
    std::vector<Tramo> tramos;
    for (const Lectura &l : lecturas)
        tramos.push_back({l.tabla, l.leidas});
    return tramos;
}

QStringList Consultas(const std::vector<Lectura> &lecturas)
{
    QStringList consultas;
    for (const Lectura &l : lecturas)
        consultas << l.consulta;
    return consultas;
}

long long Catalogo::LeidasArranque() const
{
    return Sumar(arranque, &Lectura::leidas);
}

long long Catalogo::ListadasArranque() const
{
    return Sumar(arranque, &Lectura::listadas);
}

std::vector<Lectura> Catalogo::Comprobador() const
{
    std::vector<Lectura> lecturas(arranque.begin(), arranque.begin() + 3);
    lecturas.insert(lecturas.end(), programas.begin(), programas.end());
    return lecturas;
}

bool PrepararCatalogo(Catalogo &catalogo, const QString &filas)
{
    const QString &fichero = catalogo.fichero;
    catalogo.libmdb = std::make_unique<FicheroLibmdb>(fichero);
    if (!catalogo.libmdb->Abierto())
        return Fracaso(QStringLiteral("libmdb no abre %1").arg(fichero));
    auto lector = AbrirCatalogoMdb(fichero);
    if (!lector)
        return Fracaso(lector.Motivo());
    catalogo.comprobado = std::move(*lector);

    // Every table's rows, three ways.
    std::map<QByteArray, long long> total;
    std::map<QByteArray, long long> esperadas;
    if (!filas.isEmpty()) {
        QFile f(filas);
        if (!f.open(QIODevice::ReadOnly))
            return Fracaso(QStringLiteral("falta %1").arg(filas));
        for (const QByteArray &linea : f.readAll().split('\n'))
            if (const auto partes = linea.split(' '); partes.size() == 2)
                esperadas[partes[0]] = partes[1].toLongLong();
    }
    for (const QByteArray &tabla : Tablas) {
        const long long libmdb = RecorrerConLibmdb(*catalogo.libmdb, {{tabla, 1LL << 62}});
        const long long exportadas = FilasDeMdbExport(fichero, tabla);
        if (libmdb < 0 || libmdb != exportadas || (!filas.isEmpty() && esperadas[tabla] != libmdb))
            return Fracaso(QStringLiteral("%1: %2 da %3 filas con libmdb, %4 con mdb-export, %5 al recortarlo")
                               .arg(fichero, QString::fromUtf8(tabla)).arg(libmdb).arg(exportadas)
                               .arg(esperadas[tabla]));
        total[tabla] = libmdb;
    }

    auto leer = [&](const QString &consulta, Lectura &lectura) {
        const auto leido = LeerComoLaCarga(*catalogo.comprobado, consulta);
        if (!leido)
            return Fracaso(QStringLiteral("%1 en %2: %3").arg(consulta, fichero, leido.Motivo()));
        lectura.consulta = consulta;
        lectura.tabla = AnalizarConsulta(consulta)->tabla.toUtf8();
        lectura.dadas = leido->dadas;
        lectura.leidas = leido->leidas < 0 ? total[lectura.tabla] : leido->leidas;
        lectura.listadas = std::min<long long>(leido->dadas, MaximoEntradas);
        return true;
    };
    catalogo.arranque.assign(4, Lectura{});
    const QStringList arranque = ConsultasArranque();
    for (int i = 0; i < 4; ++i)
        if (!leer(arranque[i], catalogo.arranque[std::size_t(i)]))
            return false;
    const long long familias = catalogo.arranque[0].listadas;
    catalogo.programas.assign(std::size_t(familias), Lectura{});
    for (int familia = 1; familia <= familias; ++familia) {
        Lectura &lectura = catalogo.programas[std::size_t(familia - 1)];
        if (!leer(ConsultaProgramas(familia), lectura))
            return false;
        const long long libmdb = FilasHastaCoincidencia(*catalogo.libmdb, "programas", "familia", familia,
                                                        (long long)FilasPorLectura);
        if (libmdb != lectura.leidas)
            return Fracaso(QStringLiteral("%1, familia %2: el recorrido comprobado lee %3 filas, libmdb %4")
                               .arg(fichero).arg(familia).arg(lectura.leidas).arg(libmdb));
    }
    return true;
}
