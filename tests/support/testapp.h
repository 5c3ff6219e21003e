#ifndef VORANTIX_TESTAPP_H
#define VORANTIX_TESTAPP_H

#include "data/app.h"
#include "data/settings.h"

#include <QTest>

// The body of a test's main(): the application object is the program's own App with
// its Settings, as main() makes it, so every part finds the settings store. A main()
// that must do something first (set the environment, run as a child process) ends
// with it; every other test uses VORANTIX_TEST_MAIN.
#define VORANTIX_TEST_RUN(TestObject)                                                      \
    Q_INIT_RESOURCE(resources);                                                            \
    App app(argc, argv);                                                                   \
    app.settings = new Settings(&app);                                                     \
    app.setAttribute(Qt::AA_Use96Dpi, true);                                               \
    TestObject tc;                                                                         \
    QTEST_SET_MAIN_SOURCE_PATH                                                             \
    return QTest::qExec(&tc, argc, argv);

// Like QTEST_MAIN, with the program's App (see VORANTIX_TEST_RUN).
#define VORANTIX_TEST_MAIN(TestObject)                                                     \
    int main(int argc, char *argv[])                                                       \
    {                                                                                      \
        VORANTIX_TEST_RUN(TestObject)                                                      \
    }

#endif
