#pragma once

// For the fuzzer and the tests only: the window's side of the channel, speaking to
// whatever is at the other end of an already connected socket instead of a reader
// process of its own. Nothing is started, and nothing but the socket is closed at the
// end; once the other end fails, the source's later openings fail too.

#include "Descriptor.h"
#include "AccesoCatalogo.h"

#include <memory>

std::unique_ptr<FuenteCatalogo> FuenteSobreCanal(Descriptor extremo);
