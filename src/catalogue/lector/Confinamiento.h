#pragma once

#include "Esperado.h"

#include <climits>
#include <cstdint>

// The reader confines itself as it starts, before it is handed a file or reads a byte of
// any: from then on a file that subverted libmdb can only read the memory the reader has,
// allocate within its limit, answer on the descriptors it already holds (its channel),
// take the files it is handed there, and end. It cannot open, create, name or write a
// file, reach the network, start a process, signal another one or gain privileges:
//   - no new privileges (a set-user-id program it could not start anyway gains none);
//   - a seccomp filter that kills the process on any system call but those, each only
//     with the arguments it needs (Confinamiento.cpp lists them): it holds alone, on a
//     kernel without Landlock or with one too old to scope signals and sockets;
//   - where the kernel has Landlock, a domain that grants no file-system access and no
//     network (and no signals or abstract sockets outside it), should the filter have
//     let something through;
//   - limits of open files, file size 0, no new processes, no core file, and the
//     address space of LimiteMemoriaLector, to which each opening adds the size of its
//     file (mapped in memory: AmpliarMemoriaLector), up to the largest Jet file.
// There is no way back. Fails when the kernel cannot filter system calls: the reader
// then refuses to read; so does a sanitizer build on a kernel without Landlock, whose
// filter lets the sanitizers open files. A kernel without Landlock still gets the rest.
// `canal` is the one descriptor it may send and receive on.
struct Muros
{
    // The newest Landlock version to use: the reader uses all the kernel has; the
    // confinement's tests hold it to an older kernel's, or to none, to try the other
    // walls alone.
    int landlock = INT_MAX;
};
Esperado<void> ConfinarLector(int canal, Muros muros = {});

// The address space of LimiteMemoriaLector plus `imagen`, the file now mapped.
void AmpliarMemoriaLector(std::uint64_t imagen);
