#include "frmPrincipal.h"

#include "CargaListas.h"
#include "Conexion.h"
#include "Diagnostico.h"
#include "ErrorSistema.h"
#include "LecturaDeArranque.h"
#include "RutaCatalogo.h"
#include "SinErrores.h"
#include "TextoVisible.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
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

// How long a read is waited for with the window as it stands: one of a local file ends
// within it, and the window then shows the lists filled at once, with no busy cursor
// shown for a moment nor a list painted empty before it is filled again.
constexpr std::chrono::milliseconds EsperaSinAviso{50};
// How often a longer wait looks whether its read has ended.
constexpr std::chrono::milliseconds Vistazo{10};

// While a read is waited for, the user's input goes nowhere: no second change of family
// can start inside the first. The desktop's pings, the painting and the close box are
// no input, and are served.
class SinEntradas final : public QObject
{
public:
    SinEntradas() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *evento) override { return evento->isInputEvent(); }
};

} // namespace

template <typename Leido>
std::optional<Leido> frmPrincipal::Esperar(std::future<Leido> &lectura, ::Conexion &conexion)
{
    const auto terminada = [&] { return lectura.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    abandonada_ = false;
    if (lectura.wait_for(EsperaSinAviso) != std::future_status::ready) {
        leyendo_ = &conexion;
        AtenderHasta(terminada);
        leyendo_ = nullptr;
    }
    // An abandoned read ends at once.
    Leido leido = lectura.get();
    if (abandonada_) {
        // Only now is no other thread reading through the connection.
        QMetaObject::invokeMethod(
            this, [this] { Paso([&] { Form_Unload(); }); }, Qt::QueuedConnection);
        return std::nullopt;
    }
    return leido;
}

// The window is shown, if the start-up has not yet shown it, and answers the desktop,
// busy, until the read has ended or the window was closed.
void frmPrincipal::AtenderHasta(const std::function<bool()> &terminada)
{
    if (!isVisible())
        show();
    setCursor(Qt::BusyCursor);
    const SinEntradas sinEntradas;
    QEventLoop bucle;
    // The read ends on a thread that knows nothing of this loop.
    QTimer vistazo;
    connect(&vistazo, &QTimer::timeout, &bucle, [&] {
        if (abandonada_ || terminada())
            bucle.quit();
    });
    vistazo.start(Vistazo);
    bucle.exec();
    unsetCursor();
}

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
        std::optional<ListasDeArranque> leido = Esperar(arranque->leido, *arranque->conexion);
        if (!leido)
            return;
        listas = std::move(leido->listas);
        ProgramasDeArranque = std::move(leido->programas);
        Conexion = std::move(arranque->conexion);
        plazo.emplace(*Conexion, PlazoDeCarga::Tomado{});
    } else {
        Conexion = std::make_unique<::Conexion>(FuenteDelCatalogo);
        Conexion->EstablecerConnectionString(TextoConexion(fichero));
        plazo.emplace(*Conexion);
        auto lectura = hilo_.Encargar(
            [conexion = Conexion.get(), regional = QLocale()] { return LeerListas(*conexion, regional); });
        std::optional<ListasCatalogo> leidas = Esperar(lectura, *Conexion);
        if (!leidas)
            return;
        listas = std::move(*leidas);
    }
    {
        cmbFamilias->AgregarVarias(std::move(listas.familias.entradas), listas.familias.regional);
        const int anyos = cmbAnyos->AgregarVarias(std::move(listas.anyos.entradas), listas.anyos.regional);
        for (int k = 0; k < anyos; ++k)
            AgregarCoefAnyo(listas.anyos.valores[std::size_t(k)]);
        const int puestos = cmbPuestos->AgregarVarias(std::move(listas.puestos.entradas), listas.puestos.regional);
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
    std::optional<ListaLeida> programas;
    if (deArranque && familia == 1) {
        programas = std::move(*deArranque);
    } else {
        auto lectura = hilo_.Encargar([conexion = Conexion.get(), familia, regional = QLocale()] {
            return LeerProgramasDeFamilia(*conexion, familia, regional);
        });
        programas = Esperar(lectura, *Conexion);
        if (!programas)
            return;
    }
    const int cantidad = cmbProgramas->AgregarVarias(std::move(programas->entradas), programas->regional);
    for (int k = 0; k < cantidad; ++k)
        AgregarPrecioPrograma(programas->valores[std::size_t(k)]);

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
