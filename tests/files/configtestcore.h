#ifndef VORANTIX_CONFIGTESTCORE_H
#define VORANTIX_CONFIGTESTCORE_H

// Fixtures and helpers of the config, view and dictionary file tests that need no
// widgets: the format core's tests use these alone.
#include "data/configentry.h"
#include "data/logparam.h"
#include "files/configfile.h"
#include "platform/codepage.h"
#include "platform/texteditor.h"

#include "ownedlist.h"
#include "paramfactory.h"
#include "testworkdir.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace ConfigTest {

const QString configHeaderText = QStringLiteral("Вкл.;Название;Цвет;iq вкл;iq;Множитель;Альт. ось;Тип данных");
const QString viewHeaderText = QStringLiteral("Вкл;Альт. ось;Номер слоя");

inline QByteArray fixtureBytes(const QString &name)
{
    return TestWorkDir::read(TestWorkDir::fixture(QStringLiteral("files/data/") + name));
}

inline QVector<ConfigEntry *> readConfigBytes(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return ConfigFile::readConfig(buffer);
}

inline bool readLayoutBytes(const QByteArray &bytes, QVector<ConfigEntry *> *entries)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return ConfigFile::readLayout(buffer, entries);
}

// Owns the parameters of a test.
struct Params
{
    QVector<LogParam *> list;
    ~Params() { qDeleteAll(list); }
    LogParam *add(const QString &name)
    {
        LogParam *p = ParamFactory::make(name, {1, 2, 3});
        list.append(p);
        return p;
    }
};

// Three parameters with every config field set.
inline void fillSample(Params &params)
{
    LogParam *a = params.add(QStringLiteral("Напряжение U1"));
    a->enabled = true;
    a->colour = QColor(QStringLiteral("#FF0000"));
    a->iqEnabled = false;
    a->iq = 3;
    a->multiplier = 0.5;
    a->altAxis = false;
    a->layer = 0;
    a->dataType = QStringLiteral("Double");
    LogParam *b = params.add(QStringLiteral("Ток I2"));
    b->enabled = false;
    b->colour = QColor(0, 255, 0);
    b->iqEnabled = true;
    b->iq = 0;
    b->multiplier = 1234567.0;
    b->altAxis = true;
    b->layer = 2;
    b->dataType = QStringLiteral("Hex");
    LogParam *c = params.add(QString());
    c->enabled = true;
    c->colour = QColor(0, 0, 255);
    c->iqEnabled = true;
    c->iq = 15;
    c->multiplier = 1.0;
    c->altAxis = false;
    c->layer = 1;
    c->dataType = QStringLiteral("Bits");
}


// Lowers the process's file-size limit for as long as it lives: a write beyond it
// fails with EFBIG even for root (SIGXFSZ ignored meanwhile).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, oldHandler);
    }
    bool active = false;

private:
    rlimit previous{};
    void (*oldHandler)(int) = nullptr;
};

} // namespace ConfigTest

using namespace ConfigTest;

#endif
