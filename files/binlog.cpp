/*
 * Reads a binary log into the file operations' parameter list. The options come from the stored
 * settings in batch mode, or otherwise from the open dialog, whose choices are then saved. The
 * reader returns one sample column per parameter, and each column is wrapped in a new LogParam
 * with the stored PWM rate. Outside batch mode, the rows of the chosen config are applied to the
 * parameters in order, and the file's path is stored as the last file once the read succeeds.
 */
#include "files/fileoperations.h"

#include "data/configentry.h"
#include "data/logparam.h"
#include "data/paramlist.h"
#include "data/settings.h"
#include "files/binlogreader.h"
#include "files/openbindialog.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

QString FileOperations::readBin(QFile &file)
{
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();

    Settings *settings = Settings::instance();
    BinLogReader::Options options;
    QString configPath;
    if (batchMode) {
        // No user on a worker thread: the options last chosen, no config, and no
        // setting written but the file's path.
        options.bytesOffset = settings->value(Settings::BytesOffset).toLongLong();
        options.countParams = settings->value(Settings::CountParametrs).toInt();
        options.tms = settings->value(Settings::Processor).toString() == QLatin1String("TMS");
        options.isSigned = settings->value(Settings::Signed).toBool();
    } else {
        OpenBinDialog dialog(QFileInfo(file.fileName()).path());
        if (dialog.exec() != QDialog::Accepted)
            return QStringLiteral("Отмена");
        options.bytesOffset = dialog.bytesOffset();
        options.countParams = dialog.countParams();
        options.tms = dialog.isTms();
        options.isSigned = dialog.isSigned();
        configPath = dialog.config();
        settings->setValue(Settings::Signed, options.isSigned);
        settings->setValue(Settings::Processor, options.tms ? QStringLiteral("TMS") : QStringLiteral("INTEL"));
        settings->setValue(Settings::CountParametrs, options.countParams);
        settings->setValue(Settings::BytesOffset, options.bytesOffset);
        settings->setValue(Settings::LastConfig, configPath);
        settings->setValue(Settings::LastDictionary, dialog.dictionary());
    }

    // Outside batch mode the log goes to the main window, which draws every column.
    options.drawn = !batchMode;
    options.loadedLogBytes = batchMode ? 0 : loadedLogBytes;
    BinLogReader::Result data = BinLogReader::read(file, options);
    if (!data.error.isEmpty())
        return data.error;

    // Restarts the default colours, so the first column of each file takes the first colour.
    graphColourIndex = 0;
    const int pwm = settings->value(Settings::Pwm).toInt();
    ParamList read;
    read.reserve(options.countParams);
    for (std::vector<double> &column : data.columns) {
        LogParam *p = read.append(std::make_unique<LogParam>());
        p->setPwmRate(pwm);
        // The samples come sized exactly.
        p->setSamples(std::move(column));
    }
    // Ownership passes to params here; before this line, an exception deletes the parameters made
    // so far through read.
    QVector<LogParam *> *list = read.release();
    params = list;

    if (!batchMode) {
        const QVector<ConfigEntry *> *entries = importConfig(configPath);
        // Only as many rows as both lists hold are applied: 20 config rows on 30 parameters leave
        // the last 10 with their defaults, and no config applies none.
        const int rows = entries ? qMin(entries->size(), list->size()) : 0;
        for (int i = 0; i < rows; ++i)
            list->at(i)->applyConfig(*entries->at(i));
    }

    file.close();
    settings->setValue(Settings::LastFile, file.fileName());
    return QString();
}
