#pragma once

#include "CargaListas.h"
#include "Conexion.h"

#include <QString>

#include <future>
#include <memory>

// What the start-up read gives: the lists, and family 1's programs (the family Form_Load
// chooses first) when there are families.
struct ListasDeArranque
{
    ListasCatalogo listas;
    std::optional<ListaLeida> programas;
};

// The window's start-up read of the catalogue, begun by main before the toolkit starts:
// the reader is started on the calling thread (a reader lives no longer than the thread
// that started it) and the lists, then family 1's programs, are read over its one
// connection on a thread of their own while the toolkit starts and the window is built.
// Form_Load takes the connection and the lists; the first family's Click takes the
// programs.
struct LecturaDeArranque
{
    std::unique_ptr<Conexion> conexion;
    std::future<ListasDeArranque> leido;

    // The read ends before the connection it reads goes.
    ~LecturaDeArranque()
    {
        if (leido.valid())
            leido.wait();
    }
};

// Nothing when there is no catalogue file at `fichero`: Form_Load then says so itself.
std::unique_ptr<LecturaDeArranque> EmpezarLecturaDeArranque(const QString &fichero,
                                                            FabricaFuente fuente = LectorDelPrograma());
