#pragma once

// What the window tests share: opening the window as main does, on a program folder of
// the test's own, and reading what its lists hold.

#include "RutaLector.h"
#include "frmPrincipal.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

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

// As main opens it: built on the program folder, loaded, then shown.
inline Ventana Abrir(const QString &carpeta, const QString &lector = RutaLector())
{
    auto v = std::make_unique<frmPrincipal>(carpeta, nullptr, LectorEn(lector));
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
