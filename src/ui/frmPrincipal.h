#pragma once

// The price window. Each event of a control goes to one routine named after it
// (cmbProgramas_Click, txtPrecio_Change, ...). The lists' Clicks recalculate the base
// price from the three price tables (PrecioBase) into txtPrecio; txtPrecio's Change and
// the Validate of the discount and VAT boxes recalculate the total (TextoTotal) into
// txtTotal. The catalogue fills the lists and tables in Form_Load and cmbFamilias_Click
// (CargaCatalogo.cpp). mnuCopiarPresupuesto (Ctrl+Shift+C, and in the boxes' menus) puts
// the quote the window shows on the clipboard, as one line (TextoPresupuesto).

#include "CajaCifra.h"
#include "CargaListas.h"
#include "HiloCatalogo.h"
#include "LecturaDeArranque.h"
#include "ListaDesplegable.h"
#include "Conexion.h"
#include "TablaPrecios.h"

#include <QAction>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <future>
#include <memory>
#include <optional>

class frmPrincipal : public QWidget
{
    Q_OBJECT

public:
    // `fuente`: what the catalogue connection reads with (the reader beside the program).
    explicit frmPrincipal(QString carpetaPrograma, QWidget *parent = nullptr,
                          FabricaFuente fuente = LectorDelPrograma());
    ~frmPrincipal() override;

    // The start-up load: main runs it once the window is built, before showing it. With a
    // start-up read begun by main, it takes that read's connection and lists.
    void Form_Load();
    void TomarLecturaDeArranque(std::unique_ptr<LecturaDeArranque> lectura);
    // Whether the window was closed while Form_Load waited for the catalogue: the program
    // then ends without showing it again.
    bool CerradaAlCargar() const { return abandonada_; }

    void AgregarCoefAnyo(double valor);
    void AgregarPrecioPrograma(double valor);
    void AgregarCoefPuesto(double valor);

    void CalcularPrecio();
    void CalcularTotal();

    // The quote as the window shows it, on one line: each caption and what its control
    // shows, family, program, year, seats, price, discount, VAT and total, between tabs.
    QString TextoPresupuesto() const;

    const TablaPrecios &coefAnyos() const { return CoefAnyos; }
    const TablaPrecios &preciosProgramas() const { return PreciosProgramas; }
    const TablaPrecios &coefPuestos() const { return CoefPuestos; }
    const QString &carpetaPrograma() const { return CarpetaPrograma; }

    // The controls, in tab order; each one's objectName is its name here.
    ListaDesplegable *const cmbProgramas;
    ListaDesplegable *const cmbFamilias;
    ListaDesplegable *const cmbAnyos;
    ListaDesplegable *const cmbPuestos;
    CajaCifra *const txtPrecio;
    QPushButton *const cmdSalir;
    QLabel *const Label1;
    QLabel *const Label2;
    QLabel *const Label3;
    QLabel *const Label4;
    QLabel *const Label5;
    CajaCifra *const txtDescuento;
    QLabel *const Label6;
    CajaCifra *const txtTotal;
    QLabel *const Label7;
    CajaCifra *const txtIva;
    QLabel *const Label8;
    // Not a control of its own: the window's shortcut and an entry of each box's menu.
    QAction *const mnuCopiarPresupuesto;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void cmbProgramas_Click();
    void cmbFamilias_Click();
    void cmbAnyos_Click();
    void cmbPuestos_Click();
    void txtPrecio_Change();
    void txtDescuento_Validate();
    void txtIva_Validate();
    void cmdSalir_Click();
    void mnuCopiarPresupuesto_Click();
    void Form_Unload();

    void FocoCambiado(QWidget *ahora);

    // A read on another thread through `conexion`, waited for; none when the window was
    // closed meanwhile, and then nothing is to be filled from it.
    template <typename Leido>
    std::optional<Leido> Esperar(std::future<Leido> &lectura, ::Conexion &conexion);
    void AtenderHasta(const std::function<bool()> &terminada);

    const QString CarpetaPrograma;
    const FabricaFuente FuenteDelCatalogo;

    HiloCatalogo hilo_; // the connection's reads go there; it outlives the connection
    // The catalogue connection: made by the start-up load, opened only while a load or a
    // family change reads, released when the window unloads.
    std::unique_ptr<::Conexion> Conexion;
    std::unique_ptr<LecturaDeArranque> Arranque;   // until Form_Load takes it
    std::optional<ListaLeida> ProgramasDeArranque; // until family 1's Click takes them
    ::Conexion *leyendo_ = nullptr;                // read through on the catalogue's thread, while that is waited for
    bool abandonada_ = false;                      // that read, by a close

    // Value k of each table belongs to entry k - 1 of its list.
    TablaPrecios CoefAnyos;
    TablaPrecios PreciosProgramas;
    TablaPrecios CoefPuestos;

    // The last control of this window that had the focus: leaving a box for another
    // control is what validates it.
    QPointer<QWidget> ultimoFoco_;
    QMetaObject::Connection conexionFoco_;
    bool centrada_ = false;
};
