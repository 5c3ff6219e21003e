#include "data/app.h"
#include "data/settings.h"
#include "platform/qttranslations.h"
#include "plot/mainwindow.h"

#include <QIcon>

extern "C" MainWindow *init(QWidget *parent);

// init() sits in the core library and nothing here calls it; keeping its address
// makes the linker take it into the executable, which exports it to host programs.
MainWindow *(*volatile const keepExportedInit)(QWidget *) = &init;

int main(int argc, char *argv[])
{
    // The resources live in the static core library; register them before anything opens one.
    Q_INIT_RESOURCE(resources);

    App app(argc, argv);
    app.settings = new Settings(&app);
    // Qt's own dialogs (file and colour dialogs, standard buttons) in Russian, as the program.
    installQtTranslations(app);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/icons/log_ico.png")));

    MainWindow window(nullptr);
    window.show();
    const int result = app.exec();
    return result;
}
