#pragma once

#include "Descriptor.h"
#include "AccesoCatalogo.h"

#include <QString>

#include <memory>

class SesionLector;

// The catalogue read in a process of its own (precios-lector, the program at
// `programa`), one per source, kept from one file opening to the next, so that whatever
// libmdb does with a damaged file (crash, endless loop, endless allocation) costs only
// that process. Each opening opens the file here, as it is now, and hands it over. The window trusts nothing the reader
// sends: every answer is checked against what was asked and what a batch can hold, a query with every batch of its rows
// has LimiteTiempoLector (or what is left of the deadline given, when less), and the process LimiteMemoriaLector. A
// reader that fails is ended with whatever it started; its open file and cursors fail, and the next opening starts a
// fresh one.
class FuenteProceso final : public FuenteCatalogo
{
public:
    explicit FuenteProceso(QString programa);
    ~FuenteProceso() override;

    void Iniciar() override;
    Esperado<std::unique_ptr<CatalogoAbierto>> AbrirFichero(const QString &fichero) override;
    void Limitar(std::optional<PlazoLectura> plazo) override;
    Esperado<void> DentroDelPlazo() const override;
    void Abandonar() override;

private:
    friend std::unique_ptr<FuenteCatalogo> FuenteSobreCanal(Descriptor extremo);
    explicit FuenteProceso(std::shared_ptr<SesionLector> sesion);

    std::shared_ptr<SesionLector> sesion_; // shared with the open file and its cursors
};
