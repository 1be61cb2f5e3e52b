#pragma once

// The window's side of the reader's channel driven as the window drives it, with a byte
// stream standing for everything the reader says: what the fuzzer feeds, what the tests
// replay, and how a real reader's answers are recorded for both.

#include "CargaListas.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

// What the loader read: the start-up lists, then the programs of each family, from the
// first to the number of families listed (at most MaximoFamiliasLeidas; family 1 alone
// when none is listed).
struct LecturaRespuestas
{
    ListasCatalogo listas;
    std::vector<ListaLeida> programas;
};
inline constexpr int MaximoFamiliasLeidas = 8;

// The loader's reads through a connection whose reader answers with `respuestas`, in
// one stream, and then closes its channel; whatever the window asks is taken in and
// dropped.
LecturaRespuestas LeerRespuestas(QByteArrayView respuestas);

// Every frame of `respuestas` decoded as an answer, for a query of a few widths.
void DecodificarRespuestas(QByteArrayView respuestas);

// A recorded stream as a reader sending one row a batch would have said it: the last
// query of each opening (the seats, each family's programs) comes as a first answer of
// one row and further answers of one row each, so that the window asks for them one by
// one. The others stay as they are: the window reads them before it asks for more.
QByteArray EnLotesDeUnaFila(QByteArrayView respuestas);

// The same reads from the reader at `lector` on the catalogue file `catalogo`, with
// everything it sent the window; nothing when it cannot be started.
struct Grabacion
{
    LecturaRespuestas leido;
    QByteArray respuestas;
};
std::optional<Grabacion> GrabarRespuestas(const QString &lector, const QString &catalogo);
