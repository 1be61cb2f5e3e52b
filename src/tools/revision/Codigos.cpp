#include "Codigos.h"

const char *CodigoProblema(Problema::Clase clase)
{
    switch (clase) {
    case Problema::Clase::TablaIlegible:
        return "tabla_ilegible";
    case Problema::Clase::LecturaInterrumpida:
        return "lectura_interrumpida";
    case Problema::Clase::FilaOmitida:
        return "fila_omitida";
    case Problema::Clase::OmitidasSinDetalle:
        return "omitidas_sin_detalle";
    case Problema::Clase::ListaLlena:
        return "lista_llena";
    case Problema::Clase::ProgramaInalcanzable:
        return "programa_inalcanzable";
    case Problema::Clase::InalcanzablesSinDetalle:
        return "inalcanzables_sin_detalle";
    }
    return "";
}

const char *CodigoAviso(Aviso::Clase clase)
{
    switch (clase) {
    case Aviso::Clase::NombreEnBlanco:
        return "nombre_en_blanco";
    case Aviso::Clase::PrecioNoPositivo:
        return "precio_no_positivo";
    case Aviso::Clase::CoeficienteNoPositivo:
        return "coeficiente_no_positivo";
    case Aviso::Clase::EntradaRepetida:
        return "entrada_repetida";
    case Aviso::Clase::AnyosDeTexto:
        return "anyos_de_texto";
    case Aviso::Clase::FamiliaComoIndice:
        return "familia_como_indice";
    case Aviso::Clase::AvisosSinDetalle:
        return "avisos_sin_detalle";
    }
    return "";
}
