#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The one Markdown table the bench prints: a row per measure, a column per catalogue,
// then the target ratios with whether each holds.
class Informe
{
public:
    explicit Informe(QStringList cabecera);

    void Fila(const QStringList &celdas);
    // A ratio row: the value in column `columna` (from 1), its target and the verdict.
    void Objetivo(const QString &nombre, int columna, const QString &valor, const QString &objetivo,
                  bool cumple);

    QString Markdown() const;

private:
    QStringList cabecera_;
    std::vector<QStringList> filas_;
};
