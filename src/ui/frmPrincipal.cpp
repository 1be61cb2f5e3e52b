#include "frmPrincipal.h"

#include "Calculos.h"
#include "Conexion.h"
#include "Disposicion.h"
#include "EstiloLista.h"
#include "LecturaDeArranque.h"
#include "NumeroTexto.h"
#include "SinErrores.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLocale>
#include <QPalette>
#include <QScreen>
#include <QStringList>

#include <utility>

namespace {

template <typename Control, typename... Args>
Control *Crear(QWidget *ventana, const char *nombre, Args &&...args)
{
    auto *control = new Control(std::forward<Args>(args)..., ventana);
    control->setObjectName(QLatin1String(nombre));
    return control;
}

} // namespace

// Created in tab order, which is then also the focus chain.
frmPrincipal::frmPrincipal(QString carpetaPrograma, QWidget *parent, FabricaFuente fuente)
    : QWidget(parent),
      cmbProgramas(Crear<ListaDesplegable>(this, "cmbProgramas")),
      cmbFamilias(Crear<ListaDesplegable>(this, "cmbFamilias")),
      cmbAnyos(Crear<ListaDesplegable>(this, "cmbAnyos")),
      cmbPuestos(Crear<ListaDesplegable>(this, "cmbPuestos")),
      txtPrecio(Crear<CajaCifra>(this, "txtPrecio")),
      cmdSalir(Crear<QPushButton>(this, "cmdSalir", QStringLiteral("Salir"))),
      Label1(Crear<QLabel>(this, "Label1", QStringLiteral("Año:"))),
      Label2(Crear<QLabel>(this, "Label2", QStringLiteral("Programas:"))),
      Label3(Crear<QLabel>(this, "Label3", QStringLiteral("Precio:"))),
      Label4(Crear<QLabel>(this, "Label4", QStringLiteral("Puestos:"))),
      Label5(Crear<QLabel>(this, "Label5", QStringLiteral("Familias:"))),
      txtDescuento(Crear<CajaCifra>(this, "txtDescuento")),
      Label6(Crear<QLabel>(this, "Label6", QStringLiteral("Descuento:"))),
      txtTotal(Crear<CajaCifra>(this, "txtTotal")),
      Label7(Crear<QLabel>(this, "Label7", QStringLiteral("Total:"))),
      txtIva(Crear<CajaCifra>(this, "txtIva")),
      Label8(Crear<QLabel>(this, "Label8", QStringLiteral("Iva:"))),
      mnuCopiarPresupuesto(Crear<QAction>(this, "mnuCopiarPresupuesto", QStringLiteral("Copiar pre&supuesto"))),
      CarpetaPrograma(std::move(carpetaPrograma)),
      FuenteDelCatalogo(std::move(fuente))
{
    setWindowTitle(QStringLiteral("Precios actualizaciones"));
    // A fixed dialog frame with only the close box.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    txtDescuento->setText(QStringLiteral("0"));
    txtIva->setText(QStringLiteral("21"));
    Disposicion::Aplicar(this);

    // A child made after the lists, so that they go before it when the window goes.
    auto *estiloListas = new EstiloLista(this);
    for (ListaDesplegable *lista : {cmbProgramas, cmbFamilias, cmbAnyos, cmbPuestos})
        lista->setStyle(estiloListas);

    QPalette rojo = txtTotal->palette();
    rojo.setColor(QPalette::Text, QColor(255, 0, 0));
    txtTotal->setPalette(rojo);

    // Enter and Space press Salir only while it has the focus; outside a QDialog that
    // takes autoDefault, and there is no default button to be pressed from elsewhere.
    cmdSalir->setAutoDefault(true);
    cmdSalir->setDefault(false);

    // Each caption names its control, so a screen reader announces "Año:" on the year
    // list; the captions themselves stay as they are.
    Label1->setBuddy(cmbAnyos);
    Label2->setBuddy(cmbProgramas);
    Label3->setBuddy(txtPrecio);
    Label4->setBuddy(cmbPuestos);
    Label5->setBuddy(cmbFamilias);
    Label6->setBuddy(txtDescuento);
    Label7->setBuddy(txtTotal);
    Label8->setBuddy(txtIva);

    setTabOrder(cmbProgramas, cmbFamilias);
    setTabOrder(cmbFamilias, cmbAnyos);
    setTabOrder(cmbAnyos, cmbPuestos);
    setTabOrder(cmbPuestos, txtPrecio);
    setTabOrder(txtPrecio, cmdSalir);
    setTabOrder(cmdSalir, txtDescuento);
    setTabOrder(txtDescuento, txtTotal);
    setTabOrder(txtTotal, txtIva);

    mnuCopiarPresupuesto->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    mnuCopiarPresupuesto->setShortcutContext(Qt::WindowShortcut);
    addAction(mnuCopiarPresupuesto);
    for (CajaCifra *caja : {txtPrecio, txtDescuento, txtTotal, txtIva})
        caja->addAction(mnuCopiarPresupuesto);

    connect(cmbProgramas, &ListaDesplegable::Click, this, &frmPrincipal::cmbProgramas_Click);
    connect(cmbFamilias, &ListaDesplegable::Click, this, &frmPrincipal::cmbFamilias_Click);
    connect(cmbAnyos, &ListaDesplegable::Click, this, &frmPrincipal::cmbAnyos_Click);
    connect(cmbPuestos, &ListaDesplegable::Click, this, &frmPrincipal::cmbPuestos_Click);
    connect(txtPrecio, &QLineEdit::textChanged, this, &frmPrincipal::txtPrecio_Change);
    connect(cmdSalir, &QPushButton::clicked, this, &frmPrincipal::cmdSalir_Click);
    connect(mnuCopiarPresupuesto, &QAction::triggered, this, &frmPrincipal::mnuCopiarPresupuesto_Click);
    conexionFoco_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *ahora) { FocoCambiado(ahora); });

    cmbProgramas->setFocus();
}

// The controls go before QObject would drop the connection: no focus change may reach a
// window that is half gone.
frmPrincipal::~frmPrincipal()
{
    disconnect(conexionFoco_);
}

void frmPrincipal::AgregarCoefAnyo(double valor)
{
    Paso([&] { CoefAnyos.Agregar(valor); });
}

void frmPrincipal::AgregarPrecioPrograma(double valor)
{
    Paso([&] { PreciosProgramas.Agregar(valor); });
}

void frmPrincipal::AgregarCoefPuesto(double valor)
{
    Paso([&] { CoefPuestos.Agregar(valor); });
}

void frmPrincipal::CalcularPrecio()
{
    Paso([&] {
        const int p = cmbProgramas->Seleccion();
        const int a = cmbAnyos->Seleccion();
        const int u = cmbPuestos->Seleccion();
        if (const auto base = PrecioBase(PreciosProgramas, p, CoefAnyos, a, CoefPuestos, u))
            txtPrecio->Escribir(MostrarDosDecimales(*base));
    });
}

void frmPrincipal::CalcularTotal()
{
    Paso([&] {
        const QString descuento = txtDescuento->text();
        const QString iva = txtIva->text();
        const QString precio = txtPrecio->text();
        txtTotal->Escribir(TextoTotal(descuento, iva, precio, QLocale()));
    });
}

QString frmPrincipal::TextoPresupuesto() const
{
    const std::pair<const QLabel *, QString> partes[] = {
        {Label5, cmbFamilias->currentText()},
        {Label2, cmbProgramas->currentText()},
        {Label1, cmbAnyos->currentText()},
        {Label4, cmbPuestos->currentText()},
        {Label3, txtPrecio->text()},
        {Label6, txtDescuento->text()},
        {Label8, txtIva->text()},
        {Label7, txtTotal->text()},
    };
    QStringList campos;
    for (const auto &[leyenda, valor] : partes) {
        // A catalogue's text may hold tabs or line breaks: the line stays one line.
        QString enUnaLinea = valor;
        for (QChar &c : enUnaLinea)
            if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
                || c.category() == QChar::Separator_Paragraph)
                c = QLatin1Char(' ');
        campos << leyenda->text() + QLatin1Char(' ') + enUnaLinea;
    }
    return campos.join(QLatin1Char('\t'));
}

void frmPrincipal::cmbProgramas_Click()
{
    CalcularPrecio();
}

void frmPrincipal::cmbAnyos_Click()
{
    CalcularPrecio();
}

void frmPrincipal::cmbPuestos_Click()
{
    CalcularPrecio();
}

void frmPrincipal::txtPrecio_Change()
{
    CalcularTotal();
}

void frmPrincipal::txtDescuento_Validate()
{
    CalcularTotal();
}

void frmPrincipal::txtIva_Validate()
{
    CalcularTotal();
}

void frmPrincipal::cmdSalir_Click()
{
    close();
}

void frmPrincipal::mnuCopiarPresupuesto_Click()
{
    Paso([&] { QGuiApplication::clipboard()->setText(TextoPresupuesto()); });
}

// The same close as the close box's: unloads, and with the only window the program ends.
// A close while a read is waited for abandons that read, which then ends at once; the
// unload waits for its end.
void frmPrincipal::closeEvent(QCloseEvent *event)
{
    if (leyendo_) {
        leyendo_->Abandonar();
        abandonada_ = true;
    } else {
        Paso([&] { Form_Unload(); });
    }
    event->accept();
}

void frmPrincipal::showEvent(QShowEvent *event)
{
    // Qt's styles frame the focus only once the keyboard has moved it in the window, and
    // each show forgets it has: the control where the keyboard starts shows its frame
    // from the first.
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (!centrada_ && !event->spontaneous()) {
        centrada_ = true;
        if (const QScreen *pantalla = screen()) {
            QRect zona = rect();
            zona.moveCenter(pantalla->availableGeometry().center());
            move(zona.topLeft());
        }
    }
    QWidget::showEvent(event);
}

// Only focus that arrives at a control of this window counts: another window, a list's
// popup or the window losing the activation leave the last control as it was, so coming
// back to the same box validates nothing.
void frmPrincipal::FocoCambiado(QWidget *ahora)
{
    if (!ahora || ahora == this || ahora->window() != this)
        return;
    QWidget *anterior = ultimoFoco_;
    ultimoFoco_ = ahora;
    if (anterior == ahora)
        return;
    if (anterior == txtDescuento)
        txtDescuento_Validate();
    else if (anterior == txtIva)
        txtIva_Validate();
}
