#include "AvisosDeRevision.h"

#include "Comparacion.h"

#include <QHash>

#include <cmath>
#include <map>
#include <optional>

namespace {

// The warnings of one list as they come, the first ones in full.
class AvisosDeLista
{
public:
    // `deFamilias` for the families' own list, whose entries are named by their number.
    AvisosDeLista(const ListaLeida &lista, int familia, bool deFamilias, std::vector<Aviso> &avisos)
        : lista_(lista),
          familia_(familia),
          deFamilias_(deFamilias),
          avisos_(avisos)
    {}
    AvisosDeLista(const AvisosDeLista &) = delete;
    AvisosDeLista &operator=(const AvisosDeLista &) = delete;

    // One of entry `k`; `titulo` names its kind in the report.
    void Anadir(Aviso::Clase clase, qsizetype k, const QString &columna, const QString &titulo, const QString &motivo)
    {
        if (detallados_ >= MaximoOmisionesDetalladas) {
            ++sinDetalle_;
            return;
        }
        ++detallados_;
        Aviso a{clase, lista_.tabla, deFamilias_ ? int(k + 1) : familia_};
        a.fila = std::size_t(k) < lista_.filas.size() ? lista_.filas[std::size_t(k)] : 0;
        a.entrada = lista_.textos[k];
        a.columna = columna;
        a.motivo = motivo;
        const QString cual = deFamilias_ ? QStringLiteral("familia %1 «%2»").arg(k + 1).arg(a.entrada)
                                         : QStringLiteral("«%1»").arg(a.entrada);
        a.texto = Prefijo()
                  + QStringLiteral("%1: tabla %2, fila %3 (%4), columna %5: %6")
                        .arg(titulo, lista_.tabla, QString::number(a.fila), cual, columna, motivo);
        avisos_.push_back(std::move(a));
    }

    // One of the whole list.
    void AnadirDeLista(Aviso::Clase clase, const QString &columna, const QString &titulo, const QString &motivo)
    {
        Aviso a{clase, lista_.tabla, familia_};
        a.columna = columna;
        a.motivo = motivo;
        a.texto = Prefijo() + QStringLiteral("%1: tabla %2, columna %3: %4").arg(titulo, lista_.tabla, columna, motivo);
        avisos_.push_back(std::move(a));
    }

    ~AvisosDeLista()
    {
        if (sinDetalle_ == 0)
            return;
        Aviso a{Aviso::Clase::AvisosSinDetalle, lista_.tabla, familia_};
        a.cantidad = sinDetalle_;
        a.texto = Prefijo() + QStringLiteral("Tabla %1: %2 avisos más").arg(lista_.tabla).arg(sinDetalle_);
        avisos_.push_back(std::move(a));
    }

private:
    // The programs of one family are named by it, as their problems are.
    QString Prefijo() const { return familia_ > 0 ? QStringLiteral("Familia %1: ").arg(familia_) : QString(); }

    const ListaLeida &lista_;
    int familia_;
    bool deFamilias_;
    std::vector<Aviso> &avisos_;
    std::size_t detallados_ = 0;
    std::size_t sinDetalle_ = 0;
};

// Why a number is not above zero, or nothing when it is.
std::optional<QString> NoPositivo(double valor)
{
    if (valor > 0)
        return std::nullopt;
    if (valor < 0)
        return QStringLiteral("negativo");
    if (valor == 0)
        return QStringLiteral("cero");
    return QStringLiteral("no es un número");
}

// A year read as a whole number, to tell whether the text order put it out of place.
std::optional<qlonglong> Anyo(const QString &entrada)
{
    bool ok = false;
    const qlonglong n = entrada.trimmed().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(n) : std::nullopt;
}

// What a list's entries are made of, for its warnings.
struct Forma
{
    QString columna;                                     // the entry's
    QString columnaValor;                                // its number's, or none (the families)
    QString (*nombre)(const QString &entrada) = nullptr; // the name in it, whose blankness counts
    QString tituloValor;                                 // the warning of a number not above zero
    bool anyos = false;                                  // sorted by its column, as a text when it holds texts
    bool familias = false;
};

void AvisosDe(const ListaLeida &lista, int familia, const Forma &forma, std::vector<Aviso> &avisos)
{
    AvisosDeLista de(lista, familia, forma.familias, avisos);
    if (forma.anyos && lista.entradasDeTexto) {
        // ORDER BY sorts a text column as text: 999 after 2026.
        QString motivo = QStringLiteral("la lista los ordena como texto");
        for (qsizetype k = 1; k < lista.textos.size(); ++k) {
            const auto antes = Anyo(lista.textos[k - 1]), este = Anyo(lista.textos[k]);
            if (antes && este && *este < *antes) {
                motivo += QStringLiteral(" («%1» va tras «%2»)").arg(lista.textos[k], lista.textos[k - 1]);
                break;
            }
        }
        de.AnadirDeLista(Aviso::Clase::AnyosDeTexto, forma.columna, QStringLiteral("Años guardados como texto"),
                         motivo);
    }
    QHash<QString, qsizetype> primeras;
    primeras.reserve(lista.textos.size());
    for (qsizetype k = 0; k < lista.textos.size(); ++k) {
        const QString &entrada = lista.textos[k];
        if (forma.nombre && forma.nombre(entrada).trimmed().isEmpty())
            de.Anadir(Aviso::Clase::NombreEnBlanco, k, forma.columna, QStringLiteral("Nombre en blanco"),
                      familia > 0 ? QStringLiteral("la entrada muestra solo el precio")
                                  : QStringLiteral("la lista muestra una entrada en blanco"));
        if (!forma.columnaValor.isEmpty() && std::size_t(k) < lista.valores.size())
            if (const auto motivo = NoPositivo(lista.valores[std::size_t(k)]))
                de.Anadir(familia > 0 ? Aviso::Clase::PrecioNoPositivo : Aviso::Clase::CoeficienteNoPositivo, k,
                          forma.columnaValor, forma.tituloValor, *motivo);
        // Blanks at either end are not seen in a list.
        const QString vista = entrada.trimmed();
        const auto primera = primeras.constFind(vista);
        if (primera == primeras.cend()) {
            primeras.insert(vista, k);
            continue;
        }
        const std::size_t antes = std::size_t(*primera);
        const std::uint32_t filaPrimera = antes < lista.filas.size() ? lista.filas[antes] : 0;
        de.Anadir(Aviso::Clase::EntradaRepetida, k, forma.columna, QStringLiteral("Entrada repetida"),
                  QStringLiteral("se lee igual que la entrada %1 (fila %2)").arg(antes + 1).arg(filaPrimera));
    }
}

QString Entera(const QString &entrada)
{
    return entrada;
}

} // namespace

std::vector<Aviso> AvisosDeListas(const Revision &r)
{
    std::vector<Aviso> avisos;
    const QString coeficiente = QStringLiteral("coeficiente");
    const QString tituloCoeficiente = QStringLiteral("Coeficiente no positivo");
    AvisosDe(r.familias, 0, {QStringLiteral("nombre"), QString(), Entera, QString(), false, true}, avisos);
    AvisosDe(r.anyos, 0, {QStringLiteral("anyo"), coeficiente, nullptr, tituloCoeficiente, true}, avisos);
    AvisosDe(r.puestos, 0, {QStringLiteral("puestos"), coeficiente, nullptr, tituloCoeficiente}, avisos);
    return avisos;
}

void AnadirAvisosDeProgramas(const Revision &r, std::vector<Aviso> &avisos)
{
    const Forma programas{QStringLiteral("programa"), QStringLiteral("precio"), TextoPrograma,
                          QStringLiteral("Precio no positivo")};
    for (std::size_t k = 0; k < r.programas.size(); ++k)
        AvisosDe(r.programas[k], int(k + 1), programas, avisos);
}

namespace {

// A family's `indice` as the whole number a program's `familia` would have to hold.
std::optional<qlonglong> IndiceEntero(const ValorCampo &indice)
{
    const auto n = indice.Numero(QLocale::c());
    if (!n || !std::isfinite(*n) || *n != std::trunc(*n) || std::fabs(*n) >= 0x1p53)
        return std::nullopt;
    return qlonglong(*n);
}

QString NombreFamilia(const Revision &r, int lugar)
{
    return QStringLiteral("«%1»").arg(r.familias.textos[lugar - 1]);
}

} // namespace

void AnadirAvisoFamiliaComoIndice(const Revision &r, std::vector<Aviso> &avisos)
{
    const int familias = int(r.programas.size());
    if (r.indices.size() != std::size_t(familias) || familias == 0)
        return;
    std::map<qlonglong, int> lugarDeIndice; // the first family of each indice
    for (int lugar = familias; lugar >= 1; --lugar)
        if (const auto indice = IndiceEntero(r.indices[std::size_t(lugar - 1)]))
            lugarDeIndice[*indice] = lugar;

    // Programs counted by what their `familia` fits: a place (every listed program), an
    // indice; and where the two readings part.
    std::size_t porLugar = 0, porIndice = 0;
    int malPuesta = 0; // the first place whose programs another family's indice claims
    for (int lugar = 1; lugar <= familias; ++lugar) {
        const auto cuantos = std::size_t(r.programas[std::size_t(lugar - 1)].textos.size());
        porLugar += cuantos;
        const auto otra = lugarDeIndice.find(lugar);
        if (otra == lugarDeIndice.end())
            continue;
        porIndice += cuantos;
        if (cuantos > 0 && otra->second != lugar && malPuesta == 0)
            malPuesta = lugar;
    }
    std::vector<qlonglong> perdidos; // the unreachable `familia` values that are indices
    std::size_t inalcanzables = 0, inalcanzablesDeIndice = 0;
    for (const Problema &p : r.problemas) {
        if (p.clase == Problema::Clase::InalcanzablesSinDetalle) {
            inalcanzables += p.cantidad; // their values unknown: none counted as an indice
            continue;
        }
        if (p.clase != Problema::Clase::ProgramaInalcanzable)
            continue;
        ++inalcanzables;
        const auto valor = IndiceEntero(p.valorFamilia);
        if (!valor || !lugarDeIndice.contains(*valor))
            continue;
        ++inalcanzablesDeIndice;
        if (std::find(perdidos.begin(), perdidos.end(), *valor) == perdidos.end())
            perdidos.push_back(*valor);
    }
    porIndice += inalcanzablesDeIndice;
    const bool todosLosPerdidosSonIndices = inalcanzables > 0 && inalcanzablesDeIndice == inalcanzables;
    const bool partidas = malPuesta > 0 || inalcanzablesDeIndice > 0;
    if (!todosLosPerdidosSonIndices && !(partidas && porIndice >= porLugar))
        return;

    // What the window does with them, then what was probably meant, on one family.
    QStringList hace;
    if (!perdidos.empty()) {
        std::sort(perdidos.begin(), perdidos.end());
        QStringList valores;
        for (std::size_t k = 0; k < perdidos.size() && k < 3; ++k)
            valores << QString::number(perdidos[k]);
        if (perdidos.size() > 3)
            valores << QStringLiteral("…");
        hace << QStringLiteral("no muestra los programas de familia %1, que ninguna familia alcanza")
                    .arg(valores.join(QStringLiteral(", ")));
    }
    if (malPuesta > 0) {
        const int otra = lugarDeIndice.at(malPuesta);
        hace << QStringLiteral("pone los de familia %1 bajo la familia %1, %2 (indice %3), no bajo %4 (indice %1)")
                    .arg(QString::number(malPuesta), NombreFamilia(r, malPuesta),
                         r.indices[std::size_t(malPuesta - 1)].Texto(QLocale::c()).value_or(QStringLiteral("nulo")),
                         NombreFamilia(r, otra));
    }
    // The family the first of those readings is about.
    const int ejemplo = !perdidos.empty() ? lugarDeIndice.at(perdidos.front()) : lugarDeIndice.at(malPuesta);
    const qlonglong suIndice = *IndiceEntero(r.indices[std::size_t(ejemplo - 1)]);

    Aviso a{Aviso::Clase::FamiliaComoIndice, QStringLiteral("programas")};
    a.columna = QStringLiteral("familia");
    a.motivo = QStringLiteral("sus valores se ajustan más a los indice de las familias que a sus lugares en la lista; "
                              "la ventana toma familia por el lugar de la familia (ordenadas por indice, desde 1): %1. "
                              "Probablemente se quiso decir el indice: para que los programas de %2 (indice %3) "
                              "salgan bajo ella, deben llevar familia %4, no %3")
                   .arg(hace.join(QStringLiteral(" y ")), NombreFamilia(r, ejemplo), QString::number(suIndice),
                        QString::number(ejemplo));
    a.texto = QStringLiteral("Familia guardada como indice: tabla programas, columna familia: ") + a.motivo;
    avisos.push_back(std::move(a));
}
