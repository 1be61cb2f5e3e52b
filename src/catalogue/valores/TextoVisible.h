#pragma once

// Texts from the catalogue file shown on a terminal or in a log: a control character
// (C0, DEL, C1: escape, CR, LF among them) would act instead of being seen, clearing the
// screen or forging a line of the report. Each one is written as \xHH; a format
// character (Unicode's category Cf: the bidirectional controls, which would reorder what
// follows them, zero-width ones, the soft hyphen, the byte-order mark) and the line and
// paragraph separators U+2028, U+2029 as \uHHHH (\UHHHHHHHH past the first plane); the
// backslash as \\, so that no text can pass for another.

#include <QByteArray>
#include <QString>
#include <QStringView>

// The characters that act on the text around them without being seen: the format ones
// (bidirectional controls, zero-width characters, the soft hyphen, the byte-order mark,
// tags) and the line and paragraph separators. Shown as they are, a name could read as
// another, or a line break where there is none.
bool EsInvisible(char32_t c);

// Appended to `utf8` as UTF-8: the checker's report writes straight into its buffer.
void AnadirVisible(QByteArray &utf8, QStringView texto);

QString TextoVisible(QStringView texto);
