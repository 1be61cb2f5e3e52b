#pragma once

// Two catalogues as a person quoting prices sees them: which families, years, seat counts
// and programs came or went, and which coefficients and prices changed. A year or a seat
// count is known by its entry, a program by its family's name and its `programa` text.

#include "Revision.h"

#include <QString>

#include <vector>

struct Cambio
{
    enum class Clase
    {
        Anadido,
        Quitado,
        Cambiado
    };
    enum class Que
    {
        Familia,
        Anyo,
        Puestos,
        Programa
    };
    Clase clase;
    Que que;
    QString familia;    // a program's family
    QString nombre;     // the family's name, the entry, or the program's `programa` text
    double antes = 0;   // the coefficient or price before (when quitado or cambiado)
    double despues = 0; // and after (when anadido or cambiado)
    // Whether each comes from a Single column, to be shown as typed (ComoSeEscribio).
    bool simpleAntes = false;
    bool simpleDespues = false;
};

std::vector<Cambio> Comparar(const Revision &anterior, const Revision &nueva);

// A program entry's `programa` text: the entry is the price's text, " - ", then it; a
// price's text is a number's and holds no " - ".
QString TextoPrograma(const QString &entrada);
