#include "PiezaTexto.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

PiezaTexto::PiezaTexto(const ValorCampo &valor, const SignosRegionales &signos) : signos_(signos)
{
    std::visit(
        [&](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            char *fin = cifras_;
            if constexpr (std::is_same_v<T, std::monostate>) {
                nula_ = true;
                return;
            } else if constexpr (std::is_same_v<T, QString>) {
                texto_ = &v;
                largo_ = v.size();
                return;
            } else if constexpr (
                std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t>) {
                fin = CifrasEntero(v, cifras_);
            } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                if (std::isfinite(v)) {
                    fin = CifrasComaFlotante(double(v), std::is_same_v<T, float> ? 7 : 15, cifras_);
                } else {
                    formado_ = valor.Texto(signos.Regional()).value_or(QString());
                    texto_ = &formado_;
                    largo_ = formado_.size();
                    return;
                }
            } else if constexpr (std::is_same_v<T, ValorCampo::Moneda>) {
                fin = CifrasMoneda(v.diezmilesimas, cifras_);
            } else if constexpr (std::is_same_v<T, ValorCampo::Decimal>) {
                fin = CifrasDecimal(v, cifras_);
            } else {
                // Boolean and date: their own words and the locale's date format.
                formado_ = valor.Texto(signos.Regional()).value_or(QString());
                texto_ = &formado_;
                largo_ = formado_.size();
                return;
            }
            cuantas_ = std::size_t(fin - cifras_);
            largo_ = qsizetype(cuantas_);
            // Separators of one character each, as most locales have, keep the length.
            if (signos.Decimal().size() != 1 || signos.Menos().size() != 1) {
                const auto puntos = qsizetype(std::count(cifras_, fin, '.'));
                const auto menos = qsizetype(std::count(cifras_, fin, '-'));
                largo_ += puntos * (signos.Decimal().size() - 1) + menos * (signos.Menos().size() - 1);
            }
        },
        valor.Contenido());
}

QChar *PiezaTexto::Escribir(QChar *destino) const
{
    if (texto_)
        return std::copy(texto_->cbegin(), texto_->cend(), destino);
    const QString &decimal = signos_.Decimal();
    const QString &menos = signos_.Menos();
    if (decimal.size() == 1 && menos.size() == 1) {
        const QChar punto = decimal.front(), signo = menos.front();
        for (std::size_t i = 0; i < cuantas_; ++i) {
            const char c = cifras_[i];
            *destino++ = c == '.' ? punto : c == '-' ? signo : QChar(uchar(c));
        }
        return destino;
    }
    for (std::size_t i = 0; i < cuantas_; ++i) {
        const char c = cifras_[i];
        if (c == '.')
            destino = std::copy(decimal.cbegin(), decimal.cend(), destino);
        else if (c == '-')
            destino = std::copy(menos.cbegin(), menos.cend(), destino);
        else
            *destino++ = QChar(uchar(c));
    }
    return destino;
}

QString PiezaTexto::Texto() const
{
    if (texto_)
        return *texto_;
    QString texto(largo_, Qt::Uninitialized);
    Escribir(texto.data());
    return texto;
}
