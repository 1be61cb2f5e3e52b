#pragma once

#include <QString>

#include <memory>

struct EstadoFichero;

// A read of the catalogue over several openings, each by a reader of its own (the
// checker's lists and its walk of every program), reads one file only if the file at
// the path is at its end what it was at its start: its identity, size and times. Each
// reader sees only the file it was handed.
class MismoFichero
{
public:
    explicit MismoFichero(const QString &fichero); // the start, now
    ~MismoFichero();
    MismoFichero(const MismoFichero &) = delete;
    MismoFichero &operator=(const MismoFichero &) = delete;

    // False once another file is at the path, or the same one has changed (or gone).
    bool Sigue() const;

private:
    QString fichero_;
    std::unique_ptr<EstadoFichero> inicio_; // none: nothing regular was there
};
