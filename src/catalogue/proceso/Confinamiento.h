#pragma once

#include "Esperado.h"

#include <cstdint>

// The reader confines itself once it holds its one file, before it reads a byte of it:
// from then on a file that subverted libmdb can only read the memory the reader has,
// allocate within its limit, answer on the descriptors it already holds (its channel)
// and end. It cannot open, create or write a file, reach the network, start a process,
// signal another one or gain privileges:
//   - no new privileges (a set-user-id program it could not start anyway gains none);
//   - a seccomp filter that kills the process on any system call but those;
//   - where the kernel has Landlock, a domain that grants no file-system access and no
//     network (and no signals or abstract sockets outside it), should the filter have
//     let something through;
//   - limits of open files, file size 0, no new processes, no core file, and the
//     address space of LimiteMemoriaLector plus `imagen` (the file mapped in memory).
// There is no way back. Fails when the kernel cannot filter system calls: the reader
// then refuses to read. A kernel without Landlock still gets the rest.
Esperado<void> ConfinarLector(std::uint64_t imagen);

// Whether the kernel confines the reader with Landlock as well.
bool HayLandlock();
