#ifndef VORANTIX_CONFIGTESTHELPERS_H
#define VORANTIX_CONFIGTESTHELPERS_H

// Helpers of the file layer's config, view and dictionary tests: the core's helpers
// and what the FileOperations members need besides (settings, dialogs).
#include "configtestcore.h"

#include "data/settings.h"
#include "files/fileoperations.h"

#include "dialogscript.h"
#include "testapp.h"

#include <QSignalSpy>

namespace ConfigTest {

inline QString setting(int key)
{
    return Settings::instance()->value(key).toString();
}

} // namespace ConfigTest

#endif
