#pragma once

#include "CargaListas.h"
#include "Conexion.h"
#include "MismoFichero.h"

#include <QString>
#include <QStringList>

#include <future>
#include <memory>

// Family 1's programs as the start-up read them, and the warnings that read gave, kept
// until the window takes them: they follow the lists' in the log.
struct PrimerosProgramas
{
    ListaLeida lista;
    QStringList avisos;
};

// The window's start-up read of the catalogue, begun by main before the toolkit starts:
// the reader is started on the calling thread (a reader lives no longer than the thread
// that started it) and the lists are read on a thread of their own while the toolkit
// starts and the window is built. Once the families have come, and there are some,
// family 1's programs (the family Form_Load chooses first) are read at the same time
// over a second connection, with a reader of its own that ends with that read.
// Form_Load takes the connection and the lists; the first family's Click takes the
// programs.
struct LecturaDeArranque
{
    std::unique_ptr<Conexion> conexion;
    std::unique_ptr<MismoFichero> mismo; // taken before the lists were read
    std::future<ListasCatalogo> listas;
    // Started by the lists' read once the families came, when there are some; Form_Load
    // looks at it only once the lists are in hand.
    std::future<PrimerosProgramas> programas;

    // The lists' read ends before anything goes, since it may yet start the programs'
    // (whose future waits for it in turn).
    ~LecturaDeArranque()
    {
        if (listas.valid())
            listas.wait();
    }
};

// Nothing when there is no catalogue file at `fichero`: Form_Load then says so itself.
std::unique_ptr<LecturaDeArranque> EmpezarLecturaDeArranque(const QString &fichero,
                                                            FabricaFuente fuente = LectorDelPrograma());
