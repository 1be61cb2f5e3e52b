#include "Informe.h"

Informe::Informe(QStringList cabecera) : cabecera_(std::move(cabecera)) {}

void Informe::Fila(QStringList celdas, const QString &objetivo, std::optional<bool> cumple)
{
    while (celdas.size() < cabecera_.size() - 2)
        celdas << QString();
    celdas << objetivo << (!cumple ? QString() : *cumple ? QStringLiteral("pass") : QStringLiteral("**FAIL**"));
    filas_.push_back(celdas);
}

QString Informe::Markdown() const
{
    auto linea = [](const QStringList &celdas) {
        return QStringLiteral("| ") + celdas.join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
    };
    QString texto = linea(cabecera_);
    QStringList separador;
    for (qsizetype i = 0; i < cabecera_.size(); ++i)
        separador << (i == 0 ? QStringLiteral("---") : QStringLiteral("---:"));
    texto += linea(separador);
    for (const QStringList &fila : filas_)
        texto += linea(fila);
    return texto;
}
