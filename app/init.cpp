#include "data/app.h"
#include "data/logcategories.h"
#include "data/settings.h"
#include "plot/mainwindow.h"
#include "update/updateenvironment.h"

#include <QCoreApplication>

#include <exception>

// The one function a host program may call: a further main window under its widget,
// returned unshown; ownership goes to the caller (or to parent).
extern "C" __attribute__((visibility("default"))) MainWindow *init(QWidget *parent)
{
    // Every part of the window reaches its settings through the program's App;
    // without one there is nothing sound to build.
    const App *app = qobject_cast<App *>(QCoreApplication::instance());
    if (!app || !app->settings) {
        qCWarning(lcPlot) << "init: no application object with settings; no window created";
        return nullptr;
    }
    // The running executable is the host's: no update may replace it.
    UpdateEnvironment::markHostedProcess();
    // A C caller cannot catch a C++ exception, so none may leave this function.
    try {
        return new MainWindow(parent);
    } catch (const std::exception &e) {
        qCWarning(lcPlot) << "init: window construction failed:" << e.what();
    } catch (...) {
        qCWarning(lcPlot) << "init: window construction failed";
    }
    return nullptr;
}
