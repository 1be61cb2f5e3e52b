#pragma once

#include <QString>

// libmdb tells what it could not do in English lines on standard error (and a few on
// standard output). In the reader those lines are caught in a pipe around every
// libmdb step and passed on inside the step's reason, after its Spanish words; nothing
// of libmdb's reaches the terminal.

// Makes the pipe: at the reader's start, before the process is confined (the
// confinement no longer lets descriptors be made). Only the reader asks for it: in a test or
// the fuzzer, which read in their own process, libmdb's lines stay on standard error,
// beside a sanitizer's report of a crash inside libmdb.
void PrepararMensajesMdb();

// While one lives, descriptors 1 and 2 write into the pipe; the outermost one
// puts them back when it goes. Inner ones (a step inside a step) only share it.
class MensajesMdb
{
public:
    MensajesMdb();
    ~MensajesMdb();
    MensajesMdb(const MensajesMdb &) = delete;
    MensajesMdb &operator=(const MensajesMdb &) = delete;

    // What libmdb wrote since the pipe was last emptied, as one line (empty when
    // nothing), and the pipe emptied.
    QString Tomar();

    // `motivo` with libmdb's own words after it, when it said anything.
    QString Con(const QString &motivo);
};
