#pragma once

// Field values straight from a data page's bytes, never through libmdb's formatted
// strings (those round doubles and follow the C library's locale). Only text goes
// through libmdb, for its character set conversion.

#include "Resultado.h"
#include "ValorCampo.h"

#include <mdbtools.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

TipoColumna TipoDeColumna(int tipoMdb);

// The bytes of these types are read from the row; a Boolean lives in the null bitmap and
// the others are read as null.
inline bool SeLeenSusBytes(TipoColumna tipo)
{
    return tipo != TipoColumna::Boolean && tipo != TipoColumna::Otro;
}

// The field as cracked from the current page: where it lies, and its null bit (for a
// Boolean, its value). `bytes` is null unless the field was checked to lie in its row.
struct CampoCrudo
{
    const unsigned char *bytes = nullptr;
    int inicio = 0;
    int largo = 0;
    bool nulo = true;
};

// Memos stored on other pages, across one query: each lies in the file, and their
// stored bytes together cannot exceed it; each memo read takes its length off `restante`.
struct MemosConsulta
{
    std::int64_t tamFichero = 0;
    std::int64_t restante = 0;
};

// A memo's field holds a 32-bit length with flags in its top bits, then where the bytes
// lie: inline after those 12 bytes, in one row of a long-value page, or in a chain of such
// rows, each starting with the next one's page and row. libmdb follows a chain without a
// bound: one that loops never ends, or grows until memory runs out. This follows it as
// libmdb does, but only through pages of the file and within `memos`. Nothing when the
// chain loops, takes more than is left, or leads to a page that is not in the file.
std::optional<std::string> BytesLargos(MdbHandle *mdb, const CampoCrudo &campo, MemosConsulta &memos);

// What a walk needs of a column, found once for a whole query rather than at each row.
struct ColumnaMdb
{
    TipoColumna tipo = TipoColumna::Otro;
    int necesarios = 0;    // bytes a non-null value of the type needs
    int escala = 0;        // of a Decimal
    bool leida = false;    // decoded; otherwise null
    bool conBytes = false; // decoded from its bytes in the row: read, and SeLeenSusBytes
};
ColumnaMdb ColumnaDe(const MdbColumn &columna, TipoColumna tipo, bool leida);

// The column's field as cracked from the page: only a value whose bytes were checked to
// lie in its row is given them.
inline CampoCrudo CrudoDe(const unsigned char *pagina, const ColumnaMdb &columna, const MdbField &campo)
{
    const bool conBytes = !campo.is_null && columna.conBytes;
    return CampoCrudo{conBytes ? pagina + campo.start : nullptr, campo.start, campo.siz, campo.is_null != 0};
}

// What the fields of one query share from row to row: the bound on its memos and the
// room for libmdb's text conversions.
struct LecturaCampos
{
    MemosConsulta memos;
    std::string tampon;
};

// Appends the row's values to `valores`, built in place, from its fields as cracked from
// the page in libmdb's buffer, one a column; false, appending nothing, when the bytes of
// one do not fit its type (a damaged row).
bool AnadirFila(MdbHandle *mdb, const std::vector<ColumnaMdb> &columnas, const std::vector<MdbField> &campos,
                LecturaCampos &lectura, std::vector<ValorCampo> &valores);

// Whether the stored value equals the integer, compared as numbers; a null never does.
// Nothing when the bytes do not fit the type.
std::optional<bool> IgualAEntero(const ColumnaMdb &columna, const CampoCrudo &campo, std::int64_t valor);
