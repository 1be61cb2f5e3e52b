#pragma once

// precios-catalogo's exit statuses, for scripts; --help, the README and the manual page
// list them.
enum EstadoSalida : int
{
    Completo = 0,     // every stored row reaches its list, every program its family
                      // (with --comparar: nothing a quote depends on differs)
    ConProblemas = 1, // the catalogue reads, with problems, or with warnings under --estricto
                      // (with --comparar: something differs)
    ErrorDeUso = 2,
    Ausente = 3,   // nothing at the path
    Ilegible = 4,  // not readable as a catalogue: not opened, or none of its four tables read
    SinSalida = 5, // the report could not be written
};
