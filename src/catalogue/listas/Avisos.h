#pragma once

// The words for what a list lost, the same in the window's warnings and in the
// checker's report. They hold the file's texts as they are: whoever shows them makes
// them visible (TextoVisible).

#include "CargaListas.h"

#include <QLocale>
#include <QString>

// "Fila omitida: tabla anyos, fila 3 (anyo nulo), columna anyo: valor nulo"
QString TextoOmision(const Omision &omision, const QLocale &regional);

// The key values of a row, as TextoOmision puts them after its number: "anyo nulo",
// "programa «Nóminas Plus»", joined by ", ".
QString TextoClaves(const std::vector<ClaveFila> &claves, const QLocale &regional);

// "Tabla programas: 12 filas omitidas más"
QString TextoOmisionesSinDetalle(const ListaLeida &lista);

// "Tabla puestos: hay más filas de las que caben en la lista (32767); las siguientes no se leen"
QString TextoListaLlena(const ListaLeida &lista);

// A query that did not open ("Tabla puestos: no se puede leer: <why>") or stopped part
// way ("Tabla puestos: la lectura se interrumpió tras 32768 filas: <why>").
QString TextoFalloLista(const ListaLeida &lista);
