#pragma once

#include "SignosRegionales.h"
#include "ValorCampo.h"
#include "ValoresGuardados.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

// A list's entries as the values they are formed from: an entry's text is formed when it
// is read (drawn, searched), not when the list is filled, so that a list of thousands of
// entries of which one shows costs no text for the others.
class EntradasLista
{
public:
    // How an entry's text is formed from its values.
    enum class Forma : unsigned char
    {
        Texto,         // a text as given
        Nombre,        // a family's name: a null is an empty text
        Valor,         // a year's or a seat count's value
        PrecioYNombre, // "<price> - <name>", a null on either side an empty text there
    };

    EntradasLista() = default;
    explicit EntradasLista(const QStringList &textos);

    void Agregar(Forma forma, const ValorCampo &primero, const ValorCampo &segundo = {});
    void Agregar(const QString &texto);
    // The first `cuantas` of `otras`, taken whole into an empty list.
    void Agregar(EntradasLista &&otras, qsizetype cuantas);
    // The separators the entries after this are formed with.
    void Regional(const QLocale &regional);

    qsizetype size() const { return qsizetype(formas_.size()); }
    bool isEmpty() const { return size() == 0; }
    void reserve(qsizetype n);
    QString operator[](qsizetype k) const;
    QStringList Textos() const;
    // Every entry's text formed now, and every entry added later as it comes, for a reader
    // of every entry: reads then only share it. The values go: the texts are the entries.
    void Formar();
    // At least the characters of entry k's text, without forming it: exact for a text;
    // for a number, the most its form can take.
    qsizetype Cota(qsizetype k) const;
    qsizetype Largo(qsizetype k) const { return (*this)[k].size(); }

    void Poner(qsizetype k, const QString &texto);
    void Insertar(qsizetype k, qsizetype cuantas);
    void Quitar(qsizetype k, qsizetype cuantas);

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QString;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = QString;
        const_iterator(const EntradasLista *lista, qsizetype k) : lista_(lista), k_(k) {}
        QString operator*() const { return (*lista_)[k_]; }
        const_iterator &operator++()
        {
            ++k_;
            return *this;
        }
        friend bool operator==(const const_iterator &, const const_iterator &) = default;

    private:
        const EntradasLista *lista_;
        qsizetype k_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    // Side by side, entry k at k in each. Only the programs' entries have a second value:
    // segundos_ stays empty until one comes (for the other lists it would be a third of
    // the window's memory on a catalogue of full lists).
    std::vector<Forma> formas_;
    ValoresGuardados primeros_;
    ValoresGuardados segundos_;
    // Once formed, the entries' texts, and no values.
    bool formadas_ = false;
    std::vector<QString> formados_;
    std::shared_ptr<const SignosRegionales> signos_ = std::make_shared<const SignosRegionales>(QLocale());
};
