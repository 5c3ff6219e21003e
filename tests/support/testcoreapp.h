#ifndef VORANTIX_TESTCOREAPP_H
#define VORANTIX_TESTCOREAPP_H

#include "data/settings.h"

#include <QCoreApplication>
#include <QTest>

// The main of a test that needs no widgets: a plain QCoreApplication with the
// program's settings store as its child, where every part looks for it.
#define VORANTIX_CORE_TEST_MAIN(TestObject)                                                \
    int main(int argc, char *argv[])                                                       \
    {                                                                                      \
        QCoreApplication app(argc, argv);                                                  \
        new Settings(&app);                                                                \
        TestObject tc;                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                         \
        return QTest::qExec(&tc, argc, argv);                                              \
    }

#endif
