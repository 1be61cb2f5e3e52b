#include "Revision.h"

#include "Avisos.h"
#include "AvisosDeRevision.h"
#include "Conexion.h"
#include "ErrorSistema.h"
#include "IndicesDeFamilias.h"
#include "MismoFichero.h"
#include "RecorridoProgramas.h"
#include "Recordset.h"
#include "RutaCatalogo.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <optional>

namespace {

QString TextoInalcanzable(const Problema &p, const QLocale &regional)
{
    const QString claves = TextoClaves(p.claves, regional);
    const QString rango = p.familias > 0 ? QStringLiteral("1..%1").arg(p.familias) : QStringLiteral("no hay familias");
    return QStringLiteral(
               "Programa inalcanzable: tabla programas, fila %1%2, familia %3: ninguna familia tiene ese número (%4)")
        .arg(QString::number(p.fila), claves.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(claves),
             p.valorFamilia.Texto(regional).value_or(QStringLiteral("nula")), rango);
}

// What a list lost, in the order the window warns of it.
void ProblemasDeLista(const ListaLeida &lista, int familia, const QLocale &regional, std::vector<Problema> &problemas)
{
    // The programs of one family are named by it: every family's query reads programas.
    const QString deFamilia = familia > 0 ? QStringLiteral("Familia %1: ").arg(familia) : QString();
    for (const Omision &o : lista.omitidas) {
        Problema p{Problema::Clase::FilaOmitida, lista.tabla, familia};
        p.fila = o.fila;
        p.claves = o.claves;
        p.columna = o.columna;
        p.motivo = o.motivo;
        p.texto = deFamilia + TextoOmision(o, regional);
        problemas.push_back(std::move(p));
    }
    if (lista.omitidasSinDetalle > 0) {
        Problema p{Problema::Clase::OmitidasSinDetalle, lista.tabla, familia};
        p.cantidad = lista.omitidasSinDetalle;
        p.texto = deFamilia + TextoOmisionesSinDetalle(lista);
        problemas.push_back(std::move(p));
    }
    if (lista.llena) {
        Problema p{Problema::Clase::ListaLlena, lista.tabla, familia};
        p.cantidad = std::size_t(MaximoEntradas);
        p.texto = deFamilia + TextoListaLlena(lista);
        problemas.push_back(std::move(p));
    }
    if (!lista.fallo.isEmpty()) {
        Problema p{lista.abierta ? Problema::Clase::LecturaInterrumpida : Problema::Clase::TablaIlegible, lista.tabla,
                   familia};
        p.motivo = lista.fallo;
        p.cantidad = lista.filasLeidas;
        p.texto = deFamilia + TextoFalloLista(lista);
        problemas.push_back(std::move(p));
    }
}

// The programs no family reaches: those whose `familia` is no whole number from 1 to
// the number of families, in stored order; the first MaximoOmisionesDetalladas named.
void Inalcanzables(const ProgramasLeidos &leidos, int familias, const QLocale &regional, Revision &r)
{
    std::vector<const FilaDePrograma *> filas;
    std::size_t sinDetalle = leidos.sinFamiliaSinDetalle;
    for (const FilaDePrograma &f : leidos.sinFamilia)
        filas.push_back(&f);
    for (auto grupo = leidos.porFamilia.upper_bound(familias); grupo != leidos.porFamilia.end(); ++grupo) {
        for (const FilaDePrograma &f : grupo->second.filas)
            filas.push_back(&f);
        sinDetalle += grupo->second.filasSinDetalle;
    }
    // Each group keeps its first rows: together they hold the first ones of all.
    std::sort(filas.begin(), filas.end(), [](const auto *a, const auto *b) { return a->fila < b->fila; });
    if (filas.size() > MaximoOmisionesDetalladas) {
        sinDetalle += filas.size() - MaximoOmisionesDetalladas;
        filas.resize(MaximoOmisionesDetalladas);
    }
    for (const FilaDePrograma *f : filas) {
        Problema p{Problema::Clase::ProgramaInalcanzable, QStringLiteral("programas")};
        p.fila = f->fila;
        p.claves = f->claves;
        p.valorFamilia = f->familia;
        p.familias = familias;
        p.texto = TextoInalcanzable(p, regional);
        r.problemas.push_back(std::move(p));
    }
    if (sinDetalle > 0) {
        Problema p{Problema::Clase::InalcanzablesSinDetalle, QStringLiteral("programas")};
        p.cantidad = sinDetalle;
        p.familias = familias;
        p.texto = QStringLiteral("Tabla programas: %1 programas inalcanzables más").arg(sinDetalle);
        r.problemas.push_back(std::move(p));
    }
    r.inalcanzables = !filas.empty() || sinDetalle > 0;
}

// Why a file none of whose four tables reads is no catalogue: each table's own reason.
QString NingunaTabla(const Revision &r, const ProgramasLeidos &programas)
{
    QStringList motivos;
    for (const ListaLeida *lista : {&r.familias, &r.anyos, &r.puestos})
        motivos << lista->tabla + QStringLiteral(": ") + lista->fallo;
    motivos << QStringLiteral("programas: ") + programas.fallo;
    return QStringLiteral("«%1» no es un catálogo: no se puede leer ninguna de sus cuatro tablas (%2)")
        .arg(r.fichero, motivos.join(QStringLiteral("; ")));
}

} // namespace

QString ExplicacionFamilia()
{
    return QStringLiteral("La columna familia de programas cuenta el lugar de la familia en la lista de familias "
                          "(ordenada por indice, desde 1), no su indice.");
}

LecturaCatalogo RevisarCatalogo(const QString &fichero, const QLocale &regional, const PlazoLectura &plazo,
                                const std::function<void(const Revision &)> &listasLeidas)
{
    LecturaCatalogo lectura;
    if (!ExisteFichero(fichero)) {
        // A loop of symlinks is something at the path that leads to no file.
        const auto inalcanzable = MotivoInalcanzable(fichero);
        lectura.estado = inalcanzable ? LecturaCatalogo::Estado::Ilegible : LecturaCatalogo::Estado::Ausente;
        lectura.motivo = inalcanzable.value_or(QStringLiteral("No se encuentra el fichero: ") + fichero);
        return lectura;
    }
    // A check the deadline cut tells nothing of what the window would show.
    const auto cortada = [&lectura](const Esperado<void> &dentro) {
        if (dentro)
            return false;
        lectura.estado = LecturaCatalogo::Estado::Ilegible;
        lectura.motivo = dentro.Motivo();
        lectura.revision = Revision();
        return true;
    };
    const MismoFichero mismo(fichero);
    // Every program is read in one walk of the table, beside the start-up lists: over a
    // connection of its own, so by a reader process of its own.
    struct Recorrido
    {
        ProgramasLeidos leidos;
        std::vector<ValorCampo> indices; // by stored place
        Esperado<void> dentro;
    };
    auto programas = std::async(std::launch::async, [&fichero, &regional, &plazo] {
        Conexion otra;
        otra.Limitar(plazo);
        otra.EstablecerConnectionString(TextoConexion(fichero));
        ProgramasLeidos leidos = LeerTodosLosProgramas(otra, regional);
        std::vector<ValorCampo> indices = LeerIndicesDeFamilias(otra);
        return Recorrido{std::move(leidos), std::move(indices), otra.DentroDelPlazo()};
    });
    Conexion conexion;
    conexion.Limitar(plazo);
    conexion.EstablecerConnectionString(TextoConexion(fichero));
    ListasCatalogo listas = LeerListas(conexion, regional, FormaEntradas::AlLeer);
    if (!listas.conexionAbierta) {
        lectura.estado = LecturaCatalogo::Estado::Ilegible;
        lectura.motivo = mismo.Sigue() ? listas.motivoConexion : MotivoFicheroCambiado();
        return lectura;
    }
    if (cortada(conexion.DentroDelPlazo()))
        return lectura;
    Revision &r = lectura.revision;
    r.fichero = fichero;
    r.familias = std::move(listas.familias);
    r.anyos = std::move(listas.anyos);
    r.puestos = std::move(listas.puestos);
    // With no list read the programs say first whether the file reads as a catalogue at
    // all, before any of its report is written.
    const bool algunaLista = r.familias.abierta || r.anyos.abierta || r.puestos.abierta;
    if (listasLeidas && algunaLista)
        listasLeidas(r);
    // While the walk goes on.
    std::vector<Aviso> avisos = AvisosDeListas(r);
    Recorrido recorrido = programas.get();
    if (cortada(recorrido.dentro))
        return lectura;
    ProgramasLeidos &todos = recorrido.leidos;
    // What a check keeps of its readers, every list and row it reads together, is bounded:
    // past that they read no catalogue.
    std::size_t guardado = r.familias.bytes + r.anyos.bytes + r.puestos.bytes + todos.bytes;
    const auto agotado = [&lectura, &guardado] {
        if (guardado <= PresupuestoRevision)
            return false;
        lectura.estado = LecturaCatalogo::Estado::Ilegible;
        lectura.motivo = MotivoPresupuesto();
        lectura.revision = Revision();
        return true;
    };
    if (todos.agotado)
        guardado = PresupuestoRevision + 1;
    if (agotado())
        return lectura;
    if (!algunaLista && !todos.abierta) {
        lectura.estado = LecturaCatalogo::Estado::Ilegible;
        // Every table may have failed only because the file changed under the reads.
        lectura.motivo = mismo.Sigue() ? NingunaTabla(r, todos) : MotivoFicheroCambiado();
        return lectura;
    }
    if (listasLeidas && !algunaLista)
        listasLeidas(r);
    if (!recorrido.indices.empty()) {
        r.indices.reserve(r.familias.filas.size());
        for (const std::uint32_t fila : r.familias.filas)
            r.indices.push_back(fila >= 1 && fila <= recorrido.indices.size() ? recorrido.indices[fila - 1]
                                                                              : ValorCampo());
    }
    const int familias = int(r.familias.textos.size());
    for (int familia = 1; familia <= familias; ++familia) {
        if (cortada(conexion.DentroDelPlazo()))
            return lectura;
        if (!todos.completa) {
            // The walk cannot stand for the family's query: the query itself says.
            r.programas.push_back(LeerProgramasDeFamilia(conexion, familia, regional, FormaEntradas::AlLeer));
            guardado += r.programas.back().bytes;
            if (agotado())
                return lectura;
        } else if (const auto grupo = todos.porFamilia.find(familia); grupo != todos.porFamilia.end()) {
            r.programas.push_back(std::move(grupo->second.lista));
        } else {
            ListaLeida vacia;
            vacia.tabla = QStringLiteral("programas");
            vacia.abierta = true;
            r.programas.push_back(std::move(vacia));
        }
    }
    if (cortada(conexion.DentroDelPlazo()))
        return lectura;

    for (const ListaLeida *lista : {&r.familias, &r.anyos, &r.puestos})
        ProblemasDeLista(*lista, 0, regional, r.problemas);
    for (int k = 0; k < familias; ++k)
        ProblemasDeLista(r.programas[std::size_t(k)], k + 1, regional, r.problemas);
    Inalcanzables(todos, familias, regional, r);
    // A walk that stopped leaves programs unchecked; one that did not open is told by
    // the families' queries, unless there are none.
    if (!todos.fallo.isEmpty() && (todos.abierta || familias == 0)) {
        ListaLeida lectura;
        lectura.tabla = QStringLiteral("programas");
        lectura.abierta = todos.abierta;
        lectura.fallo = todos.fallo;
        lectura.filasLeidas = todos.filasLeidas;
        Problema p{todos.abierta ? Problema::Clase::LecturaInterrumpida : Problema::Clase::TablaIlegible,
                   lectura.tabla};
        p.motivo = todos.fallo;
        p.cantidad = todos.filasLeidas;
        p.texto = QStringLiteral("Comprobación de las familias de todos los programas: ") + TextoFalloLista(lectura);
        r.problemas.push_back(std::move(p));
    }
    // The lists and the programs, each read whole by its reader, are one file's only if
    // the file was not changed or replaced in between; what either lost may be why.
    if (!mismo.Sigue()) {
        lectura.estado = LecturaCatalogo::Estado::Ilegible;
        lectura.motivo = MotivoFicheroCambiado();
        lectura.revision = {};
        return lectura;
    }
    AnadirAvisosDeProgramas(r, avisos);
    AnadirAvisoFamiliaComoIndice(r, avisos);
    r.avisos = std::move(avisos);
    return lectura;
}
