#pragma once

// A catalogue file read as the window reads it, and everything the window would lose of
// it: the checker's one model, which its three formats and the comparison show.

#include "CargaListas.h"
#include "AccesoCatalogo.h"

#include <QLocale>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// One thing that keeps the window from showing a stored row of the four tables.
struct Problema
{
    enum class Clase
    {
        TablaIlegible,       // a query that did not open
        LecturaInterrumpida, // a query that stopped after `cantidad` rows
        FilaOmitida,
        OmitidasSinDetalle,      // `cantidad` more rows left out
        ListaLlena,              // rows past a full list
        ProgramaInalcanzable,    // its `familia` is no family's place
        InalcanzablesSinDetalle, // `cantidad` more of them
    };
    Problema(Clase clase, QString tabla, int familia = 0) : clase(clase), tabla(std::move(tabla)), familia(familia) {}

    Clase clase;
    QString tabla;
    int familia = 0;        // the family whose programs query it is, or 0
    std::uint32_t fila = 0; // stored place, from 1, of a row left out or unreachable
    std::vector<ClaveFila> claves;
    QString columna;
    QString motivo;
    std::size_t cantidad = 0;
    ValorCampo valorFamilia; // an unreachable program's `familia`
    int familias = 0;        // how many families there are to reach
    QString texto;           // the words, as the report shows them and the window warns
};

// What a keeper would want to know although the window shows it: a warning, not a
// problem; it changes the exit status only when asked to (--estricto).
struct Aviso
{
    enum class Clase
    {
        NombreEnBlanco,        // a family's or a program's name empty or only blanks
        PrecioNoPositivo,      // negative, zero or not a number
        CoeficienteNoPositivo, // a year's or a seat count's
        EntradaRepetida,       // reads the same as an earlier entry of its list
        AnyosDeTexto,          // the years are texts, and the list sorts them as texts
        FamiliaComoIndice,     // programas.familia fits the families' indices better than their places
        AvisosSinDetalle,      // `cantidad` more of one list, only counted
    };
    Aviso(Clase clase, QString tabla, int familia = 0) : clase(clase), tabla(std::move(tabla)), familia(familia) {}

    Clase clase;
    QString tabla;
    int familia = 0;        // the family whose name or program it is, or 0
    std::uint32_t fila = 0; // the entry's stored place, from 1, or 0
    QString entrada;        // the entry as the list shows it
    QString columna;
    QString motivo;
    std::size_t cantidad = 0;
    QString texto; // the words, as the report shows them
};

// The programs read past the families: every program row's `familia` is checked against
// the families' places 1..N. Every list is read FormaEntradas::AlLeer: its entries are
// its `textos`.
struct Revision
{
    QString fichero;
    ListaLeida familias;
    std::vector<ValorCampo> indices; // each family entry's `indice`; empty when not read
    ListaLeida anyos;
    ListaLeida puestos;
    std::vector<ListaLeida> programas; // one a family, in the families' order
    std::vector<Problema> problemas;
    std::vector<Aviso> avisos;
    bool inalcanzables = false; // some program no family reaches

    bool Completa() const { return problemas.empty(); }
};

struct LecturaCatalogo
{
    enum class Estado
    {
        Leido,
        Ausente,
        Ilegible
    } estado = Estado::Leido;
    QString motivo; // why it is missing or unreadable
    Revision revision;
};

// Reads the file at that path through the reader beside the program, every step of it
// by the deadline: a check it cuts has read no catalogue (Ilegible, with its reason).
// `listasLeidas`, when given, gets the revision once its start-up lists are in (the
// programs not yet): the text report writes them while every program is still being read.
LecturaCatalogo RevisarCatalogo(const QString &fichero, const QLocale &regional, const PlazoLectura &plazo,
                                const std::function<void(const Revision &)> &listasLeidas = {});

// The line that says once what `familia` counts.
QString ExplicacionFamilia();
