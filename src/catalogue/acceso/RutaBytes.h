#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Paths as the file system holds them: bytes, which need not be UTF-8. A path travels
// through the program (connection text, channel, messages) as a text that gives back
// exactly its bytes: UTF-8 where the bytes are valid UTF-8, and each byte that is not
// as the lone code unit U+DC00 + byte, which no valid UTF-8 decodes to. QFile's
// encodeName and decodeName would replace such bytes, naming another file.
QString TextoDeRuta(QByteArrayView bytes);
QByteArray BytesDeRuta(const QString &texto);
