#pragma once

// A text field of the checker's CSV formats, safe to open in a spreadsheet: one that
// begins as a formula does (=, +, -, @, a tab, a carriage return) gets a leading
// apostrophe, which every spreadsheet reads as "this is text"; control characters are
// shown as \xHH and a backslash as \\, as in the text report (TextoVisible), so that no
// field holds a raw line break. Quoted (RFC 4180) when it holds a comma or a quote.

#include <QByteArray>
#include <QStringView>

void AnadirCampoCsv(QByteArray &csv, QStringView texto);
