#pragma once

#include <QProxyStyle>

// The drop-down lists in the application's style, with the room the original's lists gave
// their text: the entry starts right inside the frame, and the arrow keeps only the width
// of its mark. The lists keep their size; only the style's padding goes.
class EstiloLista final : public QProxyStyle
{
    Q_OBJECT

public:
    explicit EstiloLista(QObject *parent);

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *opcion, SubControl parte,
                         const QWidget *widget) const override;
};
