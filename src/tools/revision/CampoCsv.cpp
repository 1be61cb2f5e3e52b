#include "CampoCsv.h"

#include "TextoVisible.h"

void AnadirCampoCsv(QByteArray &csv, QStringView texto)
{
    const qsizetype inicio = csv.size();
    if (!texto.isEmpty()) {
        switch (texto.front().unicode()) {
        case u'=':
        case u'+':
        case u'-':
        case u'@':
        case u'\t':
        case u'\r':
            csv += '\'';
            break;
        default:
            break;
        }
    }
    AnadirVisible(csv, texto);
    // Written in place first: most fields need no quotes, and then cost no copy.
    const QByteArrayView campo = QByteArrayView(csv).sliced(inicio);
    if (!campo.contains(',') && !campo.contains('"'))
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
