#pragma once

// How a list takes a row: a program's entry formed from the row set's current row, and
// its place in the list. Used by the lists' own queries and by the checker's one walk
// over every program, so that both take a row alike.

#include "CargaListas.h"
#include "Recordset.h"
#include "ValorCampo.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

class Conexion;

// A row's contribution: its entry and number, or the column that kept it out and why.
struct Fila
{
    // The row set's values the entry shows (a program's price, then its name), while the
    // row is current.
    const ValorCampo *entrada = nullptr;
    const ValorCampo *nombre = nullptr;
    double valor = 0;
    bool simple = false;                     // the number is a Single's
    const QString *columnaFallida = nullptr; // none while the row is formed
    const QString *motivo = nullptr;
    bool deTexto = false; // its entry is a stored text
};

// The current row's key values, for the record of a row left out: those of `columnas`
// it has.
std::vector<ClaveFila> Claves(const Recordset &rs, const QStringList &columnas);

// Why the connection's last step failed, as the connection keeps it.
QString UltimoError(const Conexion &conexion);

inline const auto TablaProgramas = QStringLiteral("programas");
inline const auto ColumnaFamilia = QStringLiteral("familia");
inline const auto ColumnaPrograma = QStringLiteral("programa");

// A program's entry joins price and name; a null on either side counts as an empty text
// there.
class EntradaPrograma
{
public:
    explicit EntradaPrograma(const QLocale &regional) : regional_(regional) {}

    Fila operator()(const Recordset &rs) const;

private:
    const QString precio_ = QStringLiteral("precio");
    const QLocale &regional_;
};

// The row set's current program row into the list, as the window takes it: its entry and
// value, or its record as a row left out (warned of when `avisar`). False,
// and nothing taken, once the list is full: a row past it would never be shown.
bool TomarFila(ListaLeida &lista, const Recordset &rs, const QStringList &claves, const EntradaPrograma &formar,
               const QLocale &regional, bool avisar);
