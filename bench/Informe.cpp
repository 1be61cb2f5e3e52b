#include "Informe.h"

Informe::Informe(QStringList cabecera) : cabecera_(std::move(cabecera)) {}

void Informe::Fila(const QStringList &celdas)
{
    QStringList fila = celdas;
    while (fila.size() < cabecera_.size())
        fila << QString();
    filas_.push_back(fila);
}

void Informe::Objetivo(const QString &nombre, int columna, const QString &valor,
                       const QString &objetivo, bool cumple)
{
    QStringList fila(cabecera_.size());
    fila[0] = nombre;
    fila[columna] = valor;
    fila[cabecera_.size() - 2] = objetivo;
    fila[cabecera_.size() - 1] = cumple ? QStringLiteral("**yes**") : QStringLiteral("**no**");
    filas_.push_back(fila);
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
