#pragma once

// What the window tests share: opening the window as main does, on a program folder of
// the test's own, and reading what its lists hold.

#include "LecturaDeArranque.h"
#include "RutaCatalogo.h"
#include "RutaLector.h"
#include "frmPrincipal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QMessageBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using Ventana = std::unique_ptr<frmPrincipal>;

// Shows a loaded window and waits until it is active: without a window manager nobody
// activates a new window but the program itself.
inline Ventana Mostrar(Ventana v)
{
    v->show();
    v->activateWindow();
    if (!QTest::qWaitForWindowActive(v.get()))
        return {};
    return v;
}

// As main opens it: its start-up read begun, built on the program folder, loaded, then
// shown.
inline Ventana Abrir(const QString &carpeta, const QString &lector = RutaLector())
{
    auto arranque = EmpezarLecturaDeArranque(RutaCatalogo(carpeta), LectorEn(lector));
    auto v = std::make_unique<frmPrincipal>(carpeta, nullptr, LectorEn(lector));
    v->TomarLecturaDeArranque(std::move(arranque));
    v->Form_Load();
    return Mostrar(std::move(v));
}

// Gives the folder a catalogue that is not a database, so the window opens on empty
// lists with no message to stop it.
inline bool PonerCatalogoIlegible(const QTemporaryDir &carpeta)
{
    QFile catalogo(carpeta.filePath(QStringLiteral("Precios_actualizaciones.mdb")));
    return carpeta.isValid() && catalogo.open(QIODevice::WriteOnly);
}

inline QWidget *Foco()
{
    return QApplication::focusWidget();
}

inline void Tecla(int tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier)
{
    QTest::keyClick(Foco(), Qt::Key(tecla), modificadores);
}

inline QStringList Entradas(const QComboBox *lista)
{
    QStringList entradas;
    for (int k = 0; k < lista->count(); ++k)
        entradas << lista->itemText(k);
    return entradas;
}

// The message boxes among the application's windows.
inline QMessageBox *CajaDeMensaje()
{
    if (auto *caja = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
        return caja;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *caja = qobject_cast<QMessageBox *>(w); caja && caja->isVisible())
            return caja;
    return nullptr;
}

// What a message box shown during the load held, and whether the window was already
// on screen then.
struct MensajeVisto
{
    int cuantos = 0;
    QString texto;
    QString titulo;
    QMessageBox::Icon icono = QMessageBox::Information;
    bool pixmapNulo = false;
    QMessageBox::StandardButtons estandar;
    int botones = 0;
    QString textoBoton; // of its OK button
    bool iconoBotonNulo = false;
    QImage imagenBoton; // the OK button as drawn
    QFont letraBoton;
    bool ventanaVisible = true;
};

// Runs the start-up load, closing with OK every message box it shows (a click on the
// button, as the user would) and recording it.
inline MensajeVisto CargarCerrandoMensajes(frmPrincipal *v)
{
    MensajeVisto visto;
    QTimer vigia;
    vigia.setInterval(50);
    int intentos = 0;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QMessageBox *caja = CajaDeMensaje();
        if (!caja)
            return;
        if (intentos++ == 0) {
            ++visto.cuantos;
            visto.texto = caja->text();
            visto.titulo = caja->windowTitle();
            visto.icono = caja->icon();
            visto.pixmapNulo = caja->iconPixmap().isNull();
            visto.estandar = caja->standardButtons();
            visto.botones = int(caja->buttons().size());
            if (QAbstractButton *ok = caja->button(QMessageBox::Ok)) {
                visto.textoBoton = ok->text();
                visto.iconoBotonNulo = ok->icon().isNull();
                visto.imagenBoton = ok->grab().toImage();
                visto.letraBoton = ok->font();
            }
            visto.ventanaVisible = v->isVisible();
        }
        if (intentos > 100) { // the click never arrived: do not hang the suite
            caja->done(QMessageBox::Ok);
            return;
        }
        if (QAbstractButton *ok = caja->button(QMessageBox::Ok)) {
            if (ok->isVisible())
                QTest::mouseClick(ok, Qt::LeftButton);
        }
    });
    vigia.start();
    v->Form_Load();
    vigia.stop();
    return visto;
}
