/*
 * Reads and writes the INI file named "settings" under numbered keys, each in a group chosen by
 * its number, with a per-key default when the file lacks the key. Unknown key numbers are refused
 * and logged. Writing one of the four path keys emits the matching change signal. The store made
 * as a child of the application object is registered so that instance() finds it, and its
 * destructor unregisters it.
 */
#include "data/settings.h"

#include "data/logcategories.h"

#include <QCoreApplication>
#include <QSettings>

#include <atomic>

const QStringList settingsKeys = {
    QStringLiteral("LAST_FILE"),       QStringLiteral("LAST_CONFIG"),
    QStringLiteral("LAST_DICTIONARY"), QStringLiteral("LAST_VIEW"),
    QStringLiteral("COUNT_PARAMETRS"), QStringLiteral("BYTES_OFFSET"),
    QStringLiteral("PWM"),             QStringLiteral("SIGNED"),
    QStringLiteral("PROCESSOR"),       QStringLiteral("INTERVAL_AUTOSAVE"),
    QStringLiteral("UPDATE_SERVER")};

namespace {

const char *const settingsFileName = "settings";

// The application's own store: the one made as a child of the application object.
std::atomic<Settings *> applicationStore{nullptr};

bool knownKey(int key)
{
    if (key >= 0 && key < Settings::keyCount)
        return true;
    qCDebug(lcData) << "Settings: unknown key number" << key << "refused";
    return false;
}

QVariant defaultValue(int key)
{
    switch (key) {
    case Settings::LastFile:
    case Settings::LastConfig:
    case Settings::LastDictionary:
    case Settings::LastView:
    case Settings::UpdateServer:
        return QString();
    case Settings::CountParametrs:
        return 30;
    case Settings::BytesOffset:
        return 0;
    case Settings::Pwm:
        return 1000;
    case Settings::Signed:
        return true;
    case Settings::Processor:
        return QStringLiteral("TMS");
    case Settings::IntervalAutosave:
        return 5;
    default:
        return 0;
    }
}

} // namespace

Settings::Settings(QObject *parent) : QObject(parent)
{
    // Only a store whose parent is the application registers; a later such store replaces the
    // earlier one.
    if (parent && parent == QCoreApplication::instance())
        applicationStore.store(this);
}

Settings::~Settings()
{
    Settings *self = this;
    // Clears the registration only while it still points here, so destroying some other store
    // leaves the application's store in place.
    applicationStore.compare_exchange_strong(self, nullptr);
}

QString Settings::group(int key) const
{
    // Numbers 0..3 fall in FILES, 4..9 in PARAMETRS and 10 in UPDATE; key 6 (Pwm), for example, is
    // read as PARAMETRS/PWM. Any other number gives an empty group.
    if (key >= 0 && key <= LastView)
        return QStringLiteral("FILES");
    if (key >= CountParametrs && key <= IntervalAutosave)
        return QStringLiteral("PARAMETRS");
    if (key == UpdateServer)
        return QStringLiteral("UPDATE");
    return QString();
}

QVariant Settings::value(int key) const
{
    if (!knownKey(key))
        return QVariant();
    // A QSettings of its own per call: the file name is relative to the working
    // directory of the moment, and the toolkit serialises access per file, so
    // worker threads may call this too.
    QSettings store(QString::fromLatin1(settingsFileName), QSettings::IniFormat);
    store.setIniCodec("UTF-8");
    store.beginGroup(group(key));
    // The fallback comes from defaultValue, so a key absent from the file reads, for example, Pwm
    // as 1000 and Processor as TMS.
    QVariant result = store.value(settingsKeys.at(key), defaultValue(key));
    store.endGroup();
    return result;
}

void Settings::setValue(int key, const QVariant &value)
{
    if (!knownKey(key))
        return;
    QSettings store(QString::fromLatin1(settingsFileName), QSettings::IniFormat);
    store.setIniCodec("UTF-8");
    store.beginGroup(group(key));
    store.setValue(settingsKeys.at(key), value);
    store.endGroup();
    const QString text = value.toString();
    // Keys other than the four paths emit nothing.
    switch (key) {
    case LastFile:
        emit fileChanged(text);
        break;
    case LastConfig:
        emit configChanged(text);
        break;
    case LastDictionary:
        emit dictionaryChanged(text);
        break;
    case LastView:
        emit viewChanged(text);
        break;
    default:
        break;
    }
}

Settings *Settings::instance()
{
    return applicationStore.load();
}
