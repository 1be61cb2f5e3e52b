#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The one Markdown table the bench prints: a row per measure, the last two columns a
// target and whether it holds (for the rows that have one).
class Informe
{
public:
    explicit Informe(QStringList cabecera);

    // `celdas` up to the column before the target; missing ones are left empty.
    void Fila(QStringList celdas, const QString &objetivo = QString(), std::optional<bool> cumple = std::nullopt);

    QString Markdown() const;
    // How many rows have a target, and how many of those hold.
    int Objetivos() const { return objetivos_; }
    int Cumplidos() const { return cumplidos_; }

private:
    QStringList cabecera_;
    std::vector<QStringList> filas_;
    int objetivos_ = 0;
    int cumplidos_ = 0;
};
