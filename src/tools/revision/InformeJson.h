#pragma once

#include "Revision.h"

class EscritorJson;

// The whole report as one UTF-8 JSON document, for scripts: families with their numbers
// and programs (entry and price), years and seats with their coefficients, and the
// problems with their stored rows, and the warnings apart. Numbers independent of any
// locale.
void EscribirJson(const Revision &revision, class Salida &salida);

// A field value as JSON: null, a Boolean, a number, or a text (a date as its text).
void ValorJson(EscritorJson &json, const ValorCampo &valor);
