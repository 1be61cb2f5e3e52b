#include "frmPrincipal.h"

#include "CargaListas.h"
#include "Conexion.h"
#include "Diagnostico.h"
#include "ErrorSistema.h"
#include "LecturaDeArranque.h"
#include "RutaCatalogo.h"
#include "TextoVisible.h"

#include <QAbstractButton>
#include <QIcon>
#include <QMessageBox>

#include <optional>
#include <utility>

// Filling the window from the catalogue: the lists and price tables at start-up and on a
// change of family, and letting the catalogue go when the window unloads. Each query's
// rows reach a list and its table together (CargaListas), so entry k and value k always
// come from the same row.

namespace {

// One deadline for a whole load, the start-up's (family 1's programs included) or a change
// of family's: past it the load's steps fail, each warned of, and the window keeps what
// came. A load within another keeps the other's deadline.
class PlazoDeCarga
{
public:
    explicit PlazoDeCarga(Conexion &conexion) : conexion_(conexion), propio_(!conexion.Plazo())
    {
        if (propio_)
            conexion_.Limitar(PlazoDeLectura());
    }
    // The deadline a start-up read began with, ended here.
    struct Tomado
    {};
    PlazoDeCarga(Conexion &conexion, Tomado) : conexion_(conexion), propio_(true) {}
    ~PlazoDeCarga()
    {
        if (propio_)
            conexion_.Limitar(std::nullopt);
    }
    PlazoDeCarga(const PlazoDeCarga &) = delete;
    PlazoDeCarga &operator=(const PlazoDeCarga &) = delete;

private:
    Conexion &conexion_;
    const bool propio_;
};

} // namespace

void frmPrincipal::Form_Load()
{
    CoefAnyos.Vaciar();
    PreciosProgramas.Vaciar();
    CoefPuestos.Vaciar();

    const std::unique_ptr<LecturaDeArranque> arranque = std::move(Arranque);
    const QString fichero = RutaCatalogo(CarpetaPrograma);
    // Where the system cannot name the program's folder there is no catalogue's path: the
    // load fails as on an unreadable file, and no reader is started from anywhere else.
    if (fichero.isEmpty()) {
        qCWarning(lcCatalogo) << "No se encuentra la carpeta del programa";
        return;
    }
    if (!ExisteFichero(fichero)) {
        // The message is the one for a missing file whatever failed; the log says what a
        // loop of symlinks is.
        if (const auto inalcanzable = MotivoInalcanzable(fichero))
            qCWarning(lcCatalogo).noquote() << TextoVisible(*inalcanzable);
        QMessageBox mensaje(QMessageBox::NoIcon, QStringLiteral("Precios actualizaciones"),
                            QStringLiteral("No se encuentra el fichero: ") + fichero, QMessageBox::Ok);
        // The original's buttons carry only their text; the desktop's theme would give
        // "Aceptar" a check mark.
        for (QAbstractButton *boton : mensaje.buttons())
            boton->setIcon(QIcon());
        mensaje.exec();
        return;
    }

    std::optional<PlazoDeCarga> plazo;
    ListasCatalogo listas;
    if (arranque) {
        ListasDeArranque leido = arranque->leido.get();
        listas = std::move(leido.listas);
        ProgramasDeArranque = std::move(leido.programas);
        Conexion = std::move(arranque->conexion);
        plazo.emplace(*Conexion, PlazoDeCarga::Tomado{});
    } else {
        Conexion = std::make_unique<::Conexion>(FuenteDelCatalogo);
        Conexion->EstablecerConnectionString(TextoConexion(fichero));
        plazo.emplace(*Conexion);
        listas = LeerListas(*Conexion);
    }
    {
        cmbFamilias->AgregarVarias(listas.familias.textos);
        const int anyos = cmbAnyos->AgregarVarias(listas.anyos.textos);
        for (int k = 0; k < anyos; ++k)
            AgregarCoefAnyo(listas.anyos.valores[std::size_t(k)]);
        const int puestos = cmbPuestos->AgregarVarias(listas.puestos.textos);
        for (int k = 0; k < puestos; ++k)
            AgregarCoefPuesto(listas.puestos.valores[std::size_t(k)]);
    }

    // Family first: its Click loads the programs, and only the seat's selection finds all
    // three lists chosen and writes the first price.
    if (cmbFamilias->Cantidad() > 0)
        cmbFamilias->FijarSeleccion(0);
    ProgramasDeArranque.reset();
    if (cmbAnyos->Cantidad() > 0)
        cmbAnyos->FijarSeleccion(0);
    if (cmbPuestos->Cantidad() > 0)
        cmbPuestos->FijarSeleccion(0);
    CalcularPrecio();
}

void frmPrincipal::TomarLecturaDeArranque(std::unique_ptr<LecturaDeArranque> lectura)
{
    Arranque = std::move(lectura);
}

void frmPrincipal::cmbFamilias_Click()
{
    cmbProgramas->Vaciar();
    PreciosProgramas.Vaciar();
    if (!Conexion)
        return;

    const int familia = cmbFamilias->Seleccion() + 1;
    std::optional<ListaLeida> deArranque = std::exchange(ProgramasDeArranque, std::nullopt);
    const PlazoDeCarga plazo(*Conexion);
    const ListaLeida programas =
        deArranque && familia == 1 ? std::move(*deArranque) : LeerProgramasDeFamilia(*Conexion, familia);
    const int cantidad = cmbProgramas->AgregarVarias(programas.textos);
    for (int k = 0; k < cantidad; ++k)
        AgregarPrecioPrograma(programas.valores[std::size_t(k)]);

    if (cmbProgramas->Cantidad() > 0)
        cmbProgramas->FijarSeleccion(0);
    else
        txtPrecio->clear(); // no program is shown, so no price for one either
}

void frmPrincipal::Form_Unload()
{
    // Every load closes the connection it opened; only the object is left to release.
    Conexion.reset();
}
