#ifndef VORANTIX_TESTAPP_H
#define VORANTIX_TESTAPP_H

#include "data/app.h"
#include "data/settings.h"

#include <QTest>

// Like QTEST_MAIN, but the application object is the program's own App with its
// Settings, as main() makes it, so every part finds the settings store.
#define VORANTIX_TEST_MAIN(TestObject)                                                     \
    int main(int argc, char *argv[])                                                       \
    {                                                                                      \
        Q_INIT_RESOURCE(resources);                                                        \
        App app(argc, argv);                                                               \
        app.settings = new Settings(&app);                                                 \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                           \
        TestObject tc;                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                         \
        return QTest::qExec(&tc, argc, argv);                                              \
    }

#endif
