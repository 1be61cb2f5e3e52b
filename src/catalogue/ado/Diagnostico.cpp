#include "Diagnostico.h"

#include "TextoVisible.h"

// Its debug lines (how the reader is confined, at every start) only when asked for:
// QT_LOGGING_RULES=precios.catalogo.debug=true.
Q_LOGGING_CATEGORY(lcCatalogo, "precios.catalogo", QtInfoMsg)

QString MotivoAcotado(const QString &motivo)
{
    // Counted by characters: a pair of surrogates is one, never split.
    const qsizetype n = motivo.size();
    const auto siguiente = [&](qsizetype k) {
        return k + (motivo[k].isHighSurrogate() && k + 1 < n && motivo[k + 1].isLowSurrogate() ? 2 : 1);
    };
    qsizetype corte = 0;
    for (qsizetype caracteres = 0; corte < n && caracteres < LargoMaximoMotivo; ++caracteres)
        corte = siguiente(corte);
    if (corte == n)
        return motivo;
    qsizetype resto = 0;
    for (qsizetype k = corte; k < n; k = siguiente(k))
        ++resto;
    return motivo.first(corte) + QStringLiteral("… (motivo cortado: %1 caracteres más)").arg(resto);
}

void AvisarCatalogo(const QString &linea)
{
    qCWarning(lcCatalogo).noquote() << TextoVisible(linea);
}
