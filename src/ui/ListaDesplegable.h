#pragma once

#include "CargaListas.h"
#include "Entradas.h"

#include <QComboBox>
#include <QStringList>

#include <vector>

class ModeloEntradas;

// A drop-down list to choose from, never to type into. Entries stay in the order they
// were added, up to MaximoEntradas of them; the selection is a position from 0, -1 for
// none. Click is raised when the user chooses an entry, even the one already chosen, and
// when the program sets the selection, before FijarSeleccion returns.
class ListaDesplegable : public QComboBox
{
    Q_OBJECT

public:
    explicit ListaDesplegable(QWidget *parent = nullptr);

    // Removes every entry; the selection becomes -1. Raises no Click.
    void Vaciar();

    // Appends one entry; false, with the list unchanged, once it is full.
    bool Agregar(const QString &entrada);

    // Appends as many of the entries as fit, in one insertion; returns how many. Each
    // entry's text is formed under `regional` when it is shown.
    int AgregarVarias(std::vector<Entrada> entradas, const QLocale &regional);
    int AgregarVarias(const QStringList &entradas);

    int Cantidad() const;

    qint16 Seleccion() const;

    // Selects the entry at the position (-1 selects none) and raises Click; a position
    // outside the list changes nothing and returns false.
    bool FijarSeleccion(int posicion);

    void showPopup() override;

signals:
    void Click();

private:
    ModeloEntradas *const modelo_;
};
