#pragma once

#include "Resultado.h"

#include <QString>

#include <cstddef>
#include <cstdint>

class Conexion;

// The rows of one open query as they come from the reader, a batch at a time, shared by
// a row set and its copies. Every row received is kept, so that each copy reads on from
// where it is. While rows are still to come it is tied to its connection, which gets
// them all in before it closes.
class FlujoConsulta
{
public:
    FlujoConsulta(Resultado primeras, bool fin, QString consulta)
        : filas_(std::move(primeras)), fin_(fin), consulta_(std::move(consulta))
    {
    }
    // Lets the reader's query go when it was not read to its end.
    ~FlujoConsulta();
    FlujoConsulta(const FlujoConsulta &) = delete;
    FlujoConsulta &operator=(const FlujoConsulta &) = delete;

    const Resultado &Filas() const { return filas_; }

    // Whether the row exists, asking the reader for the next batches as needed. False past
    // the last row, and when the reader fails first (Fallido then says so).
    bool Asegurar(std::size_t fila);
    bool Fallido() const { return fallido_; }

    // Everything that is still to come.
    void Completar() { Asegurar(SIZE_MAX); }

private:
    friend class Conexion;

    Resultado filas_;
    bool fin_;
    bool fallido_ = false;
    QString consulta_;             // its text, for the warning of a failure
    Conexion *conexion_ = nullptr; // while rows are still to come
    std::uint32_t cursor_ = 0;     // its number in the reader
};
