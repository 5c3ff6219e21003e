#include "plot/mainwindow.h"

#include "converter/csdconvert.h"
#include "data/datamodel.h"
#include "data/settings.h"
#include "files/fileoperations.h"
#include "ui_mainwindow.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

int autosaveMinutes()
{
    Settings *settings = Settings::instance();
    return settings ? settings->value(Settings::IntervalAutosave).toInt() : 0;
}

// Beside the last data file; with none yet, in the working directory rather
// than at the root of the file system.
QString autosavePath()
{
    Settings *settings = Settings::instance();
    const QString last = settings ? settings->value(Settings::LastFile).toString() : QString();
    const QString folder = last.isEmpty() ? QDir::currentPath() : QFileInfo(last).path();
    return folder + QStringLiteral("/autosave.csv");
}

// Yes, No or Cancel; a box closed without a button counts as Cancel.
QMessageBox::StandardButton askToSave(const QString &title)
{
    return QMessageBox::question(nullptr, title,
                                 QStringLiteral("Настройки были изменены,\nжелаете сохранить текущие настройки?"),
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoButton);
}

} // namespace

void MainWindow::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != autosaveTimerId)
        return;
    fileOps->exportConfig(autosavePath(), model->getLogData());
}

void MainWindow::on_actionChange_interval_autosave_triggered()
{
    const int old = autosaveMinutes();

    QDialog dialog(nullptr);
    auto *column = new QVBoxLayout(&dialog);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Укажите интервал: "), &dialog));
    auto *minutes = new QSpinBox(&dialog);
    minutes->setRange(0, 60);
    minutes->setValue(old);
    minutes->setSuffix(QStringLiteral(" мин."));
    minutes->setToolTip(QStringLiteral("0 - автосохранение выкл"));
    row->addWidget(minutes);
    column->addLayout(row);
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("Принять"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);

    if (dialog.exec() != QDialog::Accepted)
        return;
    const int chosen = minutes->value();
    if (chosen == old)
        return;
    if (Settings *settings = Settings::instance())
        settings->setValue(Settings::IntervalAutosave, chosen);
    ui->statusbar->showMessage(QStringLiteral("Интервал автосохранения изменен. Новый интервал - %1 мин").arg(chosen),
                               5000);
    if (autosaveTimerId != 0) {
        killTimer(autosaveTimerId);
        autosaveTimerId = 0;
    }
    if (chosen != 0)
        autosaveTimerId = startTimer(chosen * 60000, Qt::CoarseTimer);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (converter && converter->busy) {
        const QMessageBox::StandardButton answer =
            QMessageBox::question(nullptr, QStringLiteral("Конвертор csd"), QStringLiteral("Прервать процесс?"),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        converter->stopRequested = true;
        // The run ends once its current work is done and then announces it; busy is
        // looked at after connecting, so an end in between is not missed.
        QEventLoop wait;
        connect(converter, &CsdConvert::runFinished, &wait, &QEventLoop::quit);
        // A further close while this one waits does not come here again: the
        // toolkit lets only one close of a widget run at a time.
        if (converter->busy)
            wait.exec();
        // The wait can also end because the application is leaving its loops; the
        // run is then still on and the window stays.
        if (converter->busy) {
            event->ignore();
            return;
        }
        converter->close();
    }

    fileOps->exportConfig(autosavePath(), model->getLogData());

    if (savedConfigCrc != calcParamChecksum()) {
        const QMessageBox::StandardButton answer = askToSave(QStringLiteral("Сохранение конфига"));
        if (answer == QMessageBox::Yes) {
            on_actionExport_config_triggered();
        } else if (answer != QMessageBox::No) {
            event->ignore();
            return;
        }
    }
    if (savedLayoutCrc != calcLayoutSettingsChecksum()) {
        const QMessageBox::StandardButton answer = askToSave(QStringLiteral("Сохранение настроек вида"));
        if (answer == QMessageBox::Yes) {
            on_actionExport_layout_triggered();
        } else if (answer != QMessageBox::No) {
            event->ignore();
            return;
        }
    }

    if (converter) {
        converter->close();
        converter->deleteLater();
        converter = nullptr;
    }
    event->accept();
}
