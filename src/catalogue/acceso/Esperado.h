#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

// Why a step failed, in Spanish, for the catalogue's warnings and the checker's report.
struct Fallo
{
    QString motivo;
};

// The one way a catalogue routine that can fail answers: its value, or why it has none.
template <typename T>
class [[nodiscard]] Esperado
{
public:
    Esperado(T valor) : estado_(std::in_place_index<0>, std::move(valor)) {}
    Esperado(Fallo fallo) : estado_(std::in_place_index<1>, std::move(fallo)) {}

    explicit operator bool() const { return estado_.index() == 0; }
    T &operator*() { return std::get<0>(estado_); }
    const T &operator*() const { return std::get<0>(estado_); }
    T *operator->() { return &std::get<0>(estado_); }
    const T *operator->() const { return &std::get<0>(estado_); }

    // Only for a failed one.
    const QString &Motivo() const { return std::get<1>(estado_).motivo; }

private:
    std::variant<T, Fallo> estado_;
};

// A step with no value: done, or why not.
template <>
class [[nodiscard]] Esperado<void>
{
public:
    Esperado() = default;
    Esperado(Fallo fallo) : fallo_(std::move(fallo)) {}

    explicit operator bool() const { return !fallo_; }
    const QString &Motivo() const { return fallo_->motivo; }

private:
    std::optional<Fallo> fallo_;
};
