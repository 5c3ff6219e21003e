#include "plot/mainwindow.h"

quint16 MainWindow::calcParamChecksum()
{
    return 0;
}

quint16 MainWindow::calcLayoutSettingsChecksum()
{
    return 0;
}
