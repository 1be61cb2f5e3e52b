// One input is everything the catalogue's reader process says to the window, as a
// reader subverted by a crafted file could say it: the window's side of the channel
// reads it as the answers to the loader's requests, and its decoder takes every frame
// of it directly too.

#include "RespuestasLector.h"

#include <QByteArrayView>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The loader's warnings would only slow the run down.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *datos, std::size_t tam)
{
    const QByteArrayView respuestas(reinterpret_cast<const char *>(datos), qsizetype(tam));
    DecodificarRespuestas(respuestas);
    LeerRespuestas(respuestas);
    return 0;
}
