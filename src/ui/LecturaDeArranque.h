#pragma once

#include "CargaListas.h"
#include "Conexion.h"
#include "MismoFichero.h"

#include <QString>

#include <future>
#include <memory>

// The window's start-up read of the catalogue, begun by main before the toolkit starts:
// the reader is started on the calling thread (a reader lives no longer than the thread
// that started it) and the lists are read on a thread of their own while the toolkit
// starts and the window is built. Form_Load takes the connection and the lists, and
// reads family 1's programs on the same connection, as a start-up read in Form_Load does.
struct LecturaDeArranque
{
    std::unique_ptr<Conexion> conexion;
    std::unique_ptr<MismoFichero> mismo; // taken before the lists were read
    std::future<ListasCatalogo> listas;

    // A read still running ends before its connection goes.
    ~LecturaDeArranque()
    {
        if (listas.valid())
            listas.wait();
    }
};

// Nothing when there is no catalogue file at `fichero`: Form_Load then says so itself.
std::unique_ptr<LecturaDeArranque> EmpezarLecturaDeArranque(const QString &fichero,
                                                            FabricaFuente fuente = LectorDelPrograma());
