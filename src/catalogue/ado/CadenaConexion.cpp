/*
 * Reads connection texts and writes single values for them. AnalizarCadenaConexion walks the text
 * one key at a time, hands quoted values to Entrecomillado, and stops at the data source; the
 * provider and the path are checked after the walk. ValorCadenaConexion is the inverse for one
 * value, so its quoting rule must change together with the reader's.
 */
#include "CadenaConexion.h"

namespace {

bool EsComilla(QChar c)
{
    return c == u'"' || c == u'\'';
}

// The quoted value starting at `pos` (its opening quote), and where the text goes on
// after the closing one; nothing when it is not closed.
std::optional<std::pair<QString, qsizetype>> Entrecomillado(const QString &texto, qsizetype pos)
{
    const QChar comilla = texto[pos];
    QString valor;
    for (qsizetype i = pos + 1; i < texto.size(); ++i) {
        if (texto[i] != comilla) {
            // Only the quote that opened the value is special; the other kind is an ordinary
            // character, as in "it's".
            valor += texto[i];
        } else if (i + 1 < texto.size() && texto[i + 1] == comilla) {
            // A doubled quote stands for one, and the extra step skips its twin: "a""b" reads as
            // a"b. In 'a'' the last two quotes make such a pair, so the value is never closed.
            valor += comilla;
            ++i;
        } else {
            return std::pair{valor, i + 1};
        }
    }
    return std::nullopt;
}

} // namespace

Esperado<CadenaConexion> AnalizarCadenaConexion(const QString &texto)
{
    CadenaConexion cadena;
    bool hayProveedor = false;
    bool hayOrigen = false;
    qsizetype pos = 0;
    // The data source ends the walk, so the provider has to come before it; keys after it are not
    // looked at.
    while (pos < texto.size() && !hayOrigen) {
        qsizetype fin = texto.indexOf(u';', pos);
        if (fin < 0)
            fin = texto.size();
        const QString parte = texto.mid(pos, fin - pos);
        const qsizetype igual = parte.indexOf(u'=');
        if (igual < 0) {
            // Blank parts, as in ";;" or after a final ';', are skipped.
            if (!parte.trimmed().isEmpty()) {
                return Fallo{
                    QStringLiteral("la cadena de conexión tiene una parte sin '=': «%1»").arg(parte.trimmed())};
            }
            pos = fin + 1;
            continue;
        }
        // simplified also folds blanks inside the key, so " Data   Source " matches "data source".
        const QString clave = parte.left(igual).simplified().toLower();
        // A quoted value ends at its closing quote, whatever ';' it holds.
        qsizetype inicio = pos + igual + 1;
        while (inicio < texto.size() && texto[inicio].isSpace())
            ++inicio;
        std::optional<QString> entrecomillado;
        if (inicio < texto.size() && EsComilla(texto[inicio])) {
            const auto valor = Entrecomillado(texto, inicio);
            if (!valor)
                return Fallo{QStringLiteral("la cadena de conexión tiene comillas sin cerrar")};
            // The first ';' found may lie inside the quotes, as in "a;b", so the end of this part
            // is looked for again from after the closing quote.
            fin = texto.indexOf(u';', valor->second);
            if (fin < 0)
                fin = texto.size();
            if (!QStringView(texto).sliced(valor->second, fin - valor->second).trimmed().isEmpty())
                return Fallo{QStringLiteral("la cadena de conexión tiene algo tras unas comillas")};
            entrecomillado = valor->first;
        }
        if (clave == u"data source") {
            // Unquoted, everything after the '=' is the path, ';' and '=' included.
            cadena.origenDatos = entrecomillado ? *entrecomillado : texto.mid(inicio).trimmed();
            hayOrigen = true;
        } else if (clave == u"provider") {
            // A repeated provider key replaces the earlier value.
            cadena.proveedor = entrecomillado ? *entrecomillado : parte.mid(igual + 1).trimmed();
            hayProveedor = true;
        }
        // Other keys (Persist Security Info, Mode...) change nothing for a read-only file.
        pos = fin + 1;
    }
    // The flag tells a missing key from an empty one: "Provider=;" is reported as a provider not
    // admitted, not as one left unnamed.
    if (!hayProveedor || cadena.proveedor.compare(u"Microsoft.Jet.OLEDB.4.0", Qt::CaseInsensitive) != 0) {
        return Fallo{hayProveedor ? QStringLiteral("proveedor no admitido: «%1»").arg(cadena.proveedor)
                                  : QStringLiteral("la cadena de conexión no nombra el proveedor")};
    }
    if (cadena.origenDatos.isEmpty()) {
        return Fallo{QStringLiteral("la cadena de conexión no tiene origen de datos")};
    }
    return cadena;
}

QString ValorCadenaConexion(const QString &valor)
{
    // An empty value is quoted as well. An '=' needs no quotes, because the reader splits a part
    // at its first one.
    const bool tal = !valor.isEmpty() && valor == valor.trimmed() && !valor.contains(u';') && !valor.contains(u'"')
                     && !valor.contains(u'\'');
    if (tal)
        return valor;
    QString entrecomillado = valor;
    // Inner quotes are doubled before the outer pair is added: a;b"c becomes "a;b""c".
    entrecomillado.replace(u'"', QStringLiteral("\"\""));
    return u'"' + entrecomillado + u'"';
}
