#pragma once

class QWidget;

// Where every control of the main window sits and which letter it uses. Positions are
// kept in twips, the unit the layout was drawn in, and turned into pixels in one place.
namespace Disposicion {

inline constexpr int TwipsPorPixel = 15;

// The client area of the window, in twips.
inline constexpr int AnchoVentana = 8280;
inline constexpr int AltoVentana = 3210;

// Gives each control of the window (found by its objectName) its rectangle and letter,
// and the window its fixed client size.
void Aplicar(QWidget *ventana);

} // namespace Disposicion
