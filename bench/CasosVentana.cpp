#include "CasosVentana.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>

#include <chrono>

namespace {

// Notes the first paint of one control.
class Pintado : public QObject
{
public:
    explicit Pintado(QWidget *control) : control_(control) { control_->installEventFilter(this); }
    ~Pintado() override { control_->removeEventFilter(this); }
    bool hecho = false;

protected:
    bool eventFilter(QObject *, QEvent *evento) override
    {
        if (evento->type() == QEvent::Paint)
            hecho = true;
        return false;
    }

private:
    QWidget *control_;
};

} // namespace

Apertura AbrirVentana(const QString &carpeta, bool cargar)
{
    Apertura apertura;
    const auto inicio = std::chrono::steady_clock::now();
    apertura.ventana = std::make_unique<frmPrincipal>(carpeta);
    Pintado pintado(apertura.ventana->txtPrecio);
    if (cargar)
        apertura.ventana->Form_Load();
    apertura.ventana->show();
    const QDeadlineTimer limite(std::chrono::seconds(30));
    while (!pintado.hecho && !limite.hasExpired())
        QCoreApplication::processEvents();
    const std::chrono::duration<double> transcurrido = std::chrono::steady_clock::now() - inicio;
    apertura.segundos = transcurrido.count();
    apertura.pintada = pintado.hecho;
    return apertura;
}

double CambiarFamilia(frmPrincipal &ventana, int posicion)
{
    const auto inicio = std::chrono::steady_clock::now();
    ventana.cmbFamilias->FijarSeleccion(posicion);
    QCoreApplication::processEvents();
    const std::chrono::duration<double> transcurrido = std::chrono::steady_clock::now() - inicio;
    return transcurrido.count();
}
