#include "LecturaDeArranque.h"

#include "RutaCatalogo.h"

std::unique_ptr<LecturaDeArranque> EmpezarLecturaDeArranque(const QString &fichero, FabricaFuente fuente)
{
    if (fichero.isEmpty() || !ExisteFichero(fichero))
        return nullptr;
    auto lectura = std::make_unique<LecturaDeArranque>();
    lectura->mismo = std::make_unique<MismoFichero>(fichero);
    lectura->conexion = std::make_unique<Conexion>(fuente);
    lectura->conexion->EstablecerConnectionString(TextoConexion(fichero));
    // The whole load's deadline, family 1's programs included: Form_Load ends it.
    const PlazoLectura plazo = PlazoDeLectura();
    lectura->conexion->Limitar(plazo);
    lectura->conexion->IniciarLector();

    // Read after the lists, family 1's programs were a third of the start on grande.mdb
    // (bench/run's grande / no catalogue row: 1.69 against 1.27 read beside them). The
    // second reader starts only for a catalogue with families: started with the first, it
    // cost a start with no catalogue 3 % (the no catalogue / bare window row).
    lectura->listas =
        std::async(std::launch::async, [lectura = lectura.get(), conexion = lectura->conexion.get(),
                                        fuente = std::move(fuente), fichero, plazo, regional = QLocale()] {
            return LeerListas(*conexion, regional, [&](const ListaLeida &familias) {
                if (familias.textos.isEmpty())
                    return;
                lectura->programas = std::async(std::launch::async, [fuente, fichero, plazo, regional] {
                    Conexion segunda(fuente);
                    segunda.EstablecerConnectionString(TextoConexion(fichero));
                    segunda.Limitar(plazo);
                    segunda.Avisos().Guardar();
                    PrimerosProgramas leidos{LeerProgramasDeFamilia(segunda, 1, regional), {}};
                    leidos.avisos = segunda.Avisos().Tomar();
                    return leidos;
                });
            });
        });
    return lectura;
}
