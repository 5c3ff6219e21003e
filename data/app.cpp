/*
 * Passes the command line straight to QApplication; settings starts null.
 */
#include "data/app.h"

App::App(int &argc, char **argv) : QApplication(argc, argv) {}
