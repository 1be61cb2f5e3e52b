/*
 * Parses the small query language in two passes: Trocear cuts the text into typed pieces, and
 * Analizador walks them with a position that never goes back. Analizar asks it for the parts in
 * the grammar's fixed order and fills a Consulta on the way. A bad character, a misplaced word or
 * anything left over gives nothing, and AnalizarConsulta turns that nothing into a Fallo quoting
 * the text.
 */
#include "Consulta.h"

#include <QStringList>

#include <charconv>
#include <string>
#include <vector>

namespace {

struct Pieza
{
    enum Clase
    {
        Palabra,
        Entero,
        Simbolo
    } clase;
    // The characters as typed, sign included; an integer is converted, and its range checked, only
    // when Analizador::Entero takes it.
    QString texto;
};

bool EsLetra(QChar c)
{
    return c.isLetter() || c == u'_';
}
bool EsCifra(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Words, integers (with an optional sign) and the symbols '*' and '='; blanks only
// separate. Nothing when another character appears.
std::optional<std::vector<Pieza>> Trocear(const QString &texto)
{
    std::vector<Pieza> piezas;
    qsizetype i = 0;
    while (i < texto.size()) {
        const QChar c = texto[i];
        const qsizetype inicio = i;
        if (c.isSpace()) {
            ++i;
        } else if (EsLetra(c)) {
            while (i < texto.size() && (EsLetra(texto[i]) || EsCifra(texto[i])))
                ++i;
            piezas.push_back({Pieza::Palabra, texto.mid(inicio, i - inicio)});
        } else if (EsCifra(c) || ((c == u'-' || c == u'+') && i + 1 < texto.size() && EsCifra(texto[i + 1]))) {
            ++i;
            while (i < texto.size() && EsCifra(texto[i]))
                ++i;
            if (i < texto.size() && EsLetra(texto[i]))
                return std::nullopt; // "12abc" is neither a number nor a name
            piezas.push_back({Pieza::Entero, texto.mid(inicio, i - inicio)});
        } else if (c == u'*' || c == u'=') {
            ++i;
            piezas.push_back({Pieza::Simbolo, QString(c)});
        } else {
            return std::nullopt;
        }
    }
    return piezas;
}

// Nombre refuses these words, so "select * from where" fails for want of a table instead of
// reading "where" as its name.
bool EsReservada(const QString &palabra)
{
    static const QStringList reservadas{QStringLiteral("select"), QStringLiteral("from"), QStringLiteral("where"),
                                        QStringLiteral("order"), QStringLiteral("by")};
    return reservadas.contains(palabra, Qt::CaseInsensitive);
}

// Each reading method moves pos_ past a piece when it matches and leaves it alone otherwise, so an
// optional clause can be tried without having to step back. Fin is tested before piezas_[pos_] is
// touched, which keeps the index in range.
class Analizador
{
public:
    explicit Analizador(std::vector<Pieza> piezas) : piezas_(std::move(piezas)) {}

    bool Fin() const { return pos_ == piezas_.size(); }

    bool Clave(const char16_t *palabra)
    {
        if (Fin() || piezas_[pos_].clase != Pieza::Palabra
            || piezas_[pos_].texto.compare(QStringView(palabra), Qt::CaseInsensitive) != 0)
            return false;
        ++pos_;
        return true;
    }

    bool Simbolo(QChar simbolo)
    {
        if (Fin() || piezas_[pos_].clase != Pieza::Simbolo || piezas_[pos_].texto[0] != simbolo)
            return false;
        ++pos_;
        return true;
    }

    std::optional<QString> Nombre()
    {
        if (Fin() || piezas_[pos_].clase != Pieza::Palabra || EsReservada(piezas_[pos_].texto))
            return std::nullopt;
        return piezas_[pos_++].texto;
    }

    std::optional<std::int64_t> Entero()
    {
        if (Fin() || piezas_[pos_].clase != Pieza::Entero)
            return std::nullopt;
        const std::string ascii = piezas_[pos_].texto.toStdString();
        // from_chars takes a leading '-' but not a '+', so the '+' is stepped over. ascii[0]
        // exists because an integer piece holds at least one digit.
        const char *inicio = ascii.data() + (ascii[0] == '+' ? 1 : 0);
        std::int64_t valor = 0;
        const auto [fin, error] = std::from_chars(inicio, ascii.data() + ascii.size(), valor);
        // A value beyond 64 bits, such as 9223372036854775808, sets error and is refused rather
        // than wrapped.
        if (error != std::errc{} || fin != ascii.data() + ascii.size())
            return std::nullopt;
        ++pos_;
        return valor;
    }

private:
    std::vector<Pieza> piezas_;
    std::size_t pos_ = 0;
};

} // namespace

namespace {

std::optional<Consulta> Analizar(const QString &texto)
{
    auto piezas = Trocear(texto);
    if (!piezas)
        return std::nullopt;
    Analizador analizador(std::move(*piezas));

    Consulta consulta;
    if (!analizador.Clave(u"select") || !analizador.Simbolo(u'*') || !analizador.Clave(u"from"))
        return std::nullopt;
    auto tabla = analizador.Nombre();
    if (!tabla)
        return std::nullopt;
    consulta.tabla = *tabla;

    // "where" is tried before "order", which fixes their sequence. "select * from T where id=-5
    // order by n" gives tabla T, filtro {id, -5} and orden n.
    if (analizador.Clave(u"where")) {
        auto columna = analizador.Nombre();
        if (!columna || !analizador.Simbolo(u'='))
            return std::nullopt;
        auto valor = analizador.Entero();
        if (!valor)
            return std::nullopt;
        consulta.filtro = Consulta::Filtro{*columna, *valor};
    }
    if (analizador.Clave(u"order")) {
        if (!analizador.Clave(u"by"))
            return std::nullopt;
        auto columna = analizador.Nombre();
        if (!columna)
            return std::nullopt;
        consulta.orden = *columna;
    }
    // Without this test, trailing pieces would be silently dropped: in "select * from T order by a
    // where b=1" the cursor stops at "where", and the query is refused here.
    if (!analizador.Fin())
        return std::nullopt;
    return consulta;
}

} // namespace

Esperado<Consulta> AnalizarConsulta(const QString &texto)
{
    if (auto consulta = Analizar(texto))
        return std::move(*consulta);
    return Fallo{QStringLiteral("consulta no admitida: «%1»").arg(texto)};
}
