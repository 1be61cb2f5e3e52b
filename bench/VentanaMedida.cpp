// precios-bench-ventana [--sin-carga] [--lector PROGRAMA] CARPETA: the program's own start,
// as its main runs it, on a catalogue folder of the bench's, until the price box is first
// painted; then it prints "<steady clock at that paint, ns> <1 when a price shows, else 0>"
// and ends as the program does when its window closes. The bench times it from exec.
//   --sin-carga       the window with its controls but no Form_Load: no reader, no catalogue
//   --lector PROGRAMA the reader program to start in place of the one beside this one

#include "CargaListas.h"
#include "Conexion.h"
#include "LecturaDeArranque.h"
#include "RutaCatalogo.h"
#include "RutaLector.h"
#include "frmPrincipal.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <string_view>

namespace {

class PrimerPintado : public QObject
{
public:
    explicit PrimerPintado(QLineEdit *precio) : precio_(precio) { precio_->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *evento) override
    {
        if (evento->type() == QEvent::Paint && !hecho_) {
            hecho_ = true;
            const auto ahora = std::chrono::steady_clock::now().time_since_epoch();
            std::printf("%lld %d\n", (long long)std::chrono::duration_cast<std::chrono::nanoseconds>(ahora).count(),
                        precio_->text().isEmpty() ? 0 : 1);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    QLineEdit *precio_;
    bool hecho_ = false;
};

} // namespace

int main(int argc, char *argv[])
{
    bool cargar = true;
    QString lector;
    QString carpeta;
    for (int i = 1; i < argc; ++i) {
        const std::string_view opcion(argv[i]);
        if (opcion == "--sin-carga")
            cargar = false;
        else if (opcion == "--lector" && i + 1 < argc)
            lector = QFile::decodeName(argv[++i]);
        else if (carpeta.isEmpty())
            carpeta = QFile::decodeName(argv[i]);
        else
            return 2;
    }
    if (carpeta.isEmpty())
        return 2;
    // As the program's main does.
    std::unique_ptr<LecturaDeArranque> arranque;
    if (cargar)
        arranque = EmpezarLecturaDeArranque(RutaCatalogo(carpeta), lector.isEmpty() ? LectorDelPrograma() : LectorEn(lector));
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("local.precios.PreciosActualizaciones"));
    frmPrincipal ventana(carpeta, nullptr, lector.isEmpty() ? LectorDelPrograma() : LectorEn(lector));
    PrimerPintado pintado(ventana.txtPrecio);
    ventana.TomarLecturaDeArranque(std::move(arranque));
    if (cargar)
        ventana.Form_Load();
    ventana.show();
    return app.exec();
}
