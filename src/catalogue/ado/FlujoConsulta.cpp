/*
 * Pulls batches through the connection until the wanted row is held or no connection remains, and
 * gives up the query on destruction if still tied.
 */
#include "FlujoConsulta.h"

#include "Conexion.h"
#include "Diagnostico.h"

FlujoConsulta::~FlujoConsulta()
{
    if (conexion_)
        conexion_->Soltar(*this);
}

bool FlujoConsulta::Asegurar(std::size_t fila)
{
    while (fila >= filas_.Filas() && conexion_) {
        QString motivo;
        if (!conexion_->Recibir(*this, motivo)) {
            qCWarning(lcCatalogo).noquote() << "No se puede leer" << consulta_ << "-" << motivo;
            break;
        }
    }
    return fila < filas_.Filas();
}
