#ifndef VORANTIX_APP_H
#define VORANTIX_APP_H

#include <QApplication>

class Settings;

// The application object; every part reaches the one settings store through it.
class App : public QApplication
{
    Q_OBJECT
public:
    App(int &argc, char **argv);

    Settings *settings = nullptr;
};

#endif
