#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The one Markdown table the bench prints: a row per measure, the last two columns a
// target and whether it holds, "pass" or "FAIL" (for the rows that have one).
class Informe
{
public:
    explicit Informe(QStringList cabecera);

    // `celdas` up to the column before the target; missing ones are left empty.
    void Fila(QStringList celdas, const QString &objetivo = QString(), std::optional<bool> cumple = std::nullopt);

    QString Markdown() const;

private:
    QStringList cabecera_;
    std::vector<QStringList> filas_;
};
