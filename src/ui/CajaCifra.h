#pragma once

#include <QFont>
#include <QLineEdit>

#include <optional>

// A box that holds a figure: the price, the discount, the VAT and the total.
//
// A figure the program writes shows whole: at the box's own letter where it fits, otherwise
// at the largest smaller size of that letter that does. Sizes go down a pixel at a time at
// 96 dpi, the steps the original's letters came in (13.5, 12.75, 12 pt...). Typing stays
// plain editing at the box's own letter: the user's first edit puts it back, and nothing
// shrinks while the user types.
//
// Out of the focus the box shows its figure from the first character, however it was left:
// a long figure typed in keeps its start in sight. Where the focus only went to another
// window, the cursor and selection come back with it.
//
// Its menu is the usual editing one, then the actions added to the box.
class CajaCifra final : public QLineEdit
{
    Q_OBJECT

public:
    explicit CajaCifra(QWidget *parent = nullptr);

    // The program's write: the letter first, then the text (textChanged as with setText).
    void Escribir(const QString &cifra);

protected:
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool Cabe(const QFont &letra, const QString &texto) const;
    void PonerLetra(const QFont &letra);
    void MostrarInicio();

    QFont letraPropia_; // the one given from outside (the layout's)
    bool ajustando_ = false;

    // Where editing was when the focus went to another window.
    struct Edicion
    {
        int cursor = 0;
        int inicio = -1; // of the selection, -1 for none
        int largo = 0;
    };
    std::optional<Edicion> edicionDejada_;
};
