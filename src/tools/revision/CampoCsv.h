#pragma once

// A text field of the checker's CSV formats, safe to open in a spreadsheet: one whose
// first character that is not a blank begins a formula (=, +, -, @), or that begins with a
// tab or a carriage return, gets a leading apostrophe, which every spreadsheet reads as
// "this is text" (a spreadsheet skips the blanks before a formula); control and format
// characters are shown escaped and a backslash as \\, as in the text report
// (TextoVisible), so that no field holds a raw line break. Quoted (RFC 4180) when it holds
// the separator or a quote.

#include <QByteArray>
#include <QStringView>

void AnadirCampoCsv(QByteArray &csv, QStringView texto, char separador = ',');
