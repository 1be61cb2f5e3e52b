#pragma once

// JSON written straight into the report's buffer. QJsonDocument builds the whole tree
// first: on the large test catalogue that alone took longer than reading the file
// (about 0.35 s of 0.6 s), so the checker writes its two documents with this instead.
// Texts are escaped as RFC 8259 asks, control characters (C0, DEL, C1) as \u00XX, and
// format characters (Cf) and the line and paragraph separators as \uXXXX, as the text
// report shows them escaped;
// numbers in the shortest form that reads back as the same double, or null where JSON
// has none (not-a-number, the infinities).

#include <QByteArray>
#include <QStringView>

#include <cstdint>
#include <vector>

class EscritorJson
{
public:
    explicit EscritorJson(QByteArray &salida) : out_(salida) {}

    void AbrirObjeto();
    void CerrarObjeto();
    void AbrirLista();
    void CerrarLista();
    // The name of the next member of the open object; the first form for the checker's
    // own ASCII names.
    void Clave(const char *nombre);
    void Clave(QStringView nombre);

    void Texto(QStringView texto);
    void Numero(double valor);
    void Entero(std::int64_t valor);
    void Logico(bool valor);
    void Nulo();

private:
    void Valor(); // the comma before a value in a list
    void Cadena(QStringView texto);

    QByteArray &out_;
    std::vector<bool> primero_; // for each open object or list: nothing in it yet
    bool trasClave_ = false;
};
