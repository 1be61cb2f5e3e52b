#include "HiloCatalogo.h"

HiloCatalogo::HiloCatalogo() : hilo_([this] { Correr(); }) {}

HiloCatalogo::~HiloCatalogo()
{
    {
        const std::lock_guard cierre(cierre_);
        fin_ = true;
    }
    hayTarea_.notify_one();
    hilo_.join();
}

void HiloCatalogo::Poner(std::function<void()> tarea)
{
    {
        const std::lock_guard cierre(cierre_);
        tareas_.push_back(std::move(tarea));
    }
    hayTarea_.notify_one();
}

void HiloCatalogo::Correr()
{
    for (;;) {
        std::function<void()> tarea;
        {
            std::unique_lock cierre(cierre_);
            hayTarea_.wait(cierre, [this] { return fin_ || !tareas_.empty(); });
            if (tareas_.empty())
                return;
            tarea = std::move(tareas_.front());
            tareas_.pop_front();
        }
        tarea();
    }
}
