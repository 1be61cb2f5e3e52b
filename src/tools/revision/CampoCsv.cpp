#include "CampoCsv.h"

#include "TextoVisible.h"

namespace {

bool EmpiezaComoFormula(QStringView texto)
{
    if (texto.isEmpty())
        return false;
    if (texto.front() == u'\t' || texto.front() == u'\r')
        return true;
    for (const QChar c : texto) {
        if (c.isSpace())
            continue;
        return c == u'=' || c == u'+' || c == u'-' || c == u'@';
    }
    return false;
}

} // namespace

void AnadirCampoCsv(QByteArray &csv, QStringView texto, char separador)
{
    const qsizetype inicio = csv.size();
    if (EmpiezaComoFormula(texto))
        csv += '\'';
    AnadirVisible(csv, texto);
    // Written in place first: most fields need no quotes, and then cost no copy.
    const QByteArrayView campo = QByteArrayView(csv).sliced(inicio);
    if (!campo.contains(separador) && !campo.contains('"'))
        return;
    QByteArray entre;
    entre.reserve(campo.size() + 4);
    entre += '"';
    for (const char c : campo) {
        if (c == '"')
            entre += '"';
        entre += c;
    }
    entre += '"';
    csv.truncate(inicio);
    csv += entre;
}
