#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

// The one thread that reads the window's catalogue while the window goes on answering
// the desktop: each read given runs there after the ones before it. One thread for the
// window's whole life, since a reader started from a thread is killed when that thread
// ends (it asks the kernel to die with it).
class HiloCatalogo
{
public:
    HiloCatalogo();
    // The reads given are read to their end first.
    ~HiloCatalogo();
    HiloCatalogo(const HiloCatalogo &) = delete;
    HiloCatalogo &operator=(const HiloCatalogo &) = delete;

    template <typename Lectura>
    std::future<std::invoke_result_t<Lectura>> Encargar(Lectura lectura)
    {
        using Leido = std::invoke_result_t<Lectura>;
        auto tarea = std::make_shared<std::packaged_task<Leido()>>(std::move(lectura));
        std::future<Leido> leido = tarea->get_future();
        Poner([tarea] { (*tarea)(); });
        return leido;
    }

private:
    void Poner(std::function<void()> tarea);
    void Correr();

    std::mutex cierre_;
    std::condition_variable hayTarea_;
    std::deque<std::function<void()>> tareas_;
    bool fin_ = false;
    std::thread hilo_; // last: it runs on what is above
};
