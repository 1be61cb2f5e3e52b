#pragma once

#include <QFont>
#include <QLineEdit>

// A box the program writes figures into (the price and the total). A figure the program
// writes shows whole: at the box's own letter where it fits, otherwise at the largest
// smaller size of that letter that does. Sizes go down a pixel at a time at 96 dpi, the
// steps the original's letters came in (13.5, 12.75, 12 pt...). Typing stays plain editing
// at the box's own letter: the user's first edit puts it back, and nothing shrinks while
// the user types.
class CajaCifra final : public QLineEdit
{
    Q_OBJECT

public:
    explicit CajaCifra(QWidget *parent = nullptr);

    // The program's write: the letter first, then the text (textChanged as with setText).
    void Escribir(const QString &cifra);

protected:
    void changeEvent(QEvent *event) override;

private:
    bool Cabe(const QFont &letra, const QString &texto) const;
    void PonerLetra(const QFont &letra);

    QFont letraPropia_; // the one given from outside (the layout's)
    bool ajustando_ = false;
};
