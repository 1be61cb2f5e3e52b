#include "LecturaDeArranque.h"

#include "RutaCatalogo.h"

std::unique_ptr<LecturaDeArranque> EmpezarLecturaDeArranque(const QString &fichero, FabricaFuente fuente)
{
    if (fichero.isEmpty() || !ExisteFichero(fichero))
        return nullptr;
    auto lectura = std::make_unique<LecturaDeArranque>();
    lectura->conexion = std::make_unique<Conexion>(std::move(fuente));
    lectura->conexion->EstablecerConnectionString(TextoConexion(fichero));
    // The whole load's deadline, family 1's programs included: Form_Load ends it.
    lectura->conexion->Limitar(PlazoDeLectura());
    lectura->conexion->IniciarLector();
    lectura->leido = std::async(std::launch::async, [conexion = lectura->conexion.get(), regional = QLocale()] {
        ListasDeArranque leido{LeerListas(*conexion, regional), std::nullopt};
        if (!leido.listas.familias.entradas.empty())
            leido.programas = LeerProgramasDeFamilia(*conexion, 1, regional);
        return leido;
    });
    return lectura;
}
