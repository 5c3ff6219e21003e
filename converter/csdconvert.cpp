/*
 * Converter window that gathers per-oscilloscope file sets (one OscilloscopeKit each), an output
 * folder, a name prefix and suffix, and a mode, then starts a run. Start checks the inputs, sets
 * busy, snapshots everything into runInputs, locks the inputs and dispatches by mode: 0 to
 * sequence, 1 to merge, any other index straight to endRun. endRun drops the run's connections,
 * clears busy, unlocks the inputs and emits runFinished. stopRequested is cleared at start and set
 * by the stop button and the destructor.
 */
#include "converter/csdconvert.h"

#include "converter/conversionrecord.h"
#include "converter/csdconvert_sequencerun.h"
#include "ui_csdconvert.h"

#include "converter/listmessagebox.h"
#include "converter/oscilloscopekit.h"
#include "converter/outputnames.h"
#include "files/configfile.h"
#include "plot/programicons.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// One stylesheet shared by both progress bars.
const char *const progressStyle = "QProgressBar { border: none; background-color: #ddd; height: 15px; }"
                                  "QProgressBar::chunk { background-color: #2196f3; }";

} // namespace

CsdConvert::CsdConvert(QWidget *parent) : QWidget(parent), ui(new Ui::CsdConvert)
{
    ui->setupUi(this);
    ui->buttonLoadDictionary->setIcon(programIcon(QStringLiteral("hand")));
    ui->buttonClearDictionary->setIcon(programIcon(QStringLiteral("delete")));
    // The window starts with one kit, numbered 1.
    addKit();
    resetProgressIndicators();
    ui->ConvertProgressBar->setStyleSheet(QString::fromLatin1(progressStyle));
    ui->OscProgressBar->setStyleSheet(QString::fromLatin1(progressStyle));
}

CsdConvert::~CsdConvert()
{
    // The main window releases the window only after a run has ended; should a run
    // still be active, its tasks are told to stop and awaited, since they use the
    // window's inputs and signals.
    stopRequested = true;
    if (mergeWatcher) {
        // Disconnects first, so signals from the finishing tasks no longer reach this
        // half-destroyed window while waitForFinished blocks.
        mergeWatcher->disconnect(this);
        mergeWatcher->waitForFinished();
    }
    if (sequenceRun)
        sequenceRun->abandon();
    delete ui;
}

void CsdConvert::addKit()
{
    // Parented to the scroll contents and also tracked in kits; showNumber gets the 1-based
    // position.
    auto *kit = new OscilloscopeKit(ui->scrollAreaWidgetContents);
    kits.append(kit);
    ui->horizontalLayout_2->addWidget(kit);
    kit->showNumber(static_cast<unsigned>(kits.size()));
}

void CsdConvert::on_numOscilloscopes_valueChanged(int value)
{
    while (kits.size() < value)
        addKit();
    // Removes kits only from the end, so the remaining ones keep their numbers 1..n; the size
    // check stops at zero for any value.
    while (kits.size() > value && kits.size() > 0)
        delete kits.takeLast();
}

void CsdConvert::on_selectPathToResult_clicked()
{
    // A cancelled dialog returns an empty string, which clears resultDir; start then refuses to
    // run.
    resultDir = QFileDialog::getExistingDirectory(this, tr("Укажите место сохранения результата"), QString(),
                                                  QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    ui->resultDirLine->setText(resultDir);
}

void CsdConvert::on_buttonLoadDictionary_clicked()
{
    const QString path =
        QFileDialog::getOpenFileName(nullptr, QStringLiteral("Выберите файл"), QString(), QStringLiteral("*.txt"));
    if (!path.isEmpty())
        loadDictionary(path);
}

void CsdConvert::loadDictionary(const QString &path)
{
    // A path equal to the one already loaded is ignored, even if the file changed on disk.
    if (path.isEmpty() || path == dictionaryPath)
        return;
    // inputFile, when set, supplies the QFile; otherwise the path is opened from disk.
    const std::unique_ptr<QFile> file = inputFile ? inputFile(path) : std::make_unique<QFile>(path);
    // A file that cannot be opened or read whole changes nothing.
    QStringList words;
    QString error;
    if (!ConfigFile::loadDictionary(*file, &words, &error)) {
        QMessageBox::warning(nullptr, QStringLiteral("Ошибка открытия файла"), error, QMessageBox::Ok);
        return;
    }
    // An empty dictionary still replaces the stored lines and path, but the kits keep whatever
    // dictionary they had.
    dictionaryLines = words;
    dictionaryPath = path;
    if (dictionaryLines.isEmpty())
        return;
    for (OscilloscopeKit *kit : qAsConst(kits))
        kit->setDictionary(dictionaryLines);
}

void CsdConvert::on_buttonClearDictionary_clicked()
{
    // Clears only the kits; dictionaryLines and dictionaryPath stay as they were.
    for (OscilloscopeKit *kit : qAsConst(kits))
        kit->clearDictionary();
}

void CsdConvert::on_operatingModeBox_currentIndexChanged(int index)
{
    operatingMode = index;
}

void CsdConvert::on_preNameLine_textEdited(const QString &text)
{
    preName = text;
    nameCalc();
}

void CsdConvert::on_postNameLine_textEdited(const QString &text)
{
    postName = text;
    nameCalc();
}

// Preview of the output name: prefix "A" and suffix "B" give "A_XXXX_B.csd", and both empty give
// "XXXX.csd".
void CsdConvert::nameCalc()
{
    QString name;
    if (!preName.isEmpty())
        name += preName + QLatin1Char('_');
    name += QStringLiteral("XXXX");
    if (!postName.isEmpty())
        name += QLatin1Char('_') + postName;
    ui->fileNameLabel->setText(name + QStringLiteral(".csd"));
}

// Copies everything the run needs out of the widgets. Channel names stop at whichever is smaller,
// channelCount or the number of name boxes.
RunInputs CsdConvert::takeInputs() const
{
    RunInputs inputs;
    inputs.resultDir = resultDir;
    inputs.preName = preName;
    inputs.postName = postName;
    for (const OscilloscopeKit *kit : kits) {
        KitInputs k;
        k.files = kit->files;
        k.fileType = kit->fileType;
        k.channelCount = static_cast<int>(kit->channelCount);
        for (int i = 0; i < k.channelCount && i < kit->nameBoxes.size(); ++i)
            k.names.append(kit->nameBoxes[i]->currentText());
        inputs.kits.append(k);
    }
    // Two inputs that would write one output get distinct ones before any task starts.
    if (operatingMode == 1) {
        // Mode 1 names only the first kit's files.
        if (!inputs.kits.isEmpty())
            inputs.kits.first().outputNames = outputNames(inputs.kits.first().files);
    } else {
        QStringList all;
        for (const KitInputs &k : qAsConst(inputs.kits))
            all += k.files;
        // Names for all kits are made in one call, then sliced back by file count. Kits of 2 and 3
        // files get names[0..1] and names[2..4].
        const QStringList names = outputNames(all);
        int next = 0;
        for (KitInputs &k : inputs.kits) {
            k.outputNames = names.mid(next, k.files.size());
            next += k.files.size();
        }
    }
    return inputs;
}

void CsdConvert::setInputsEditable(bool editable)
{
    ui->numOscilloscopes->setEnabled(editable);
    ui->selectPathToResult->setEnabled(editable);
    ui->preNameLine->setEnabled(editable);
    ui->postNameLine->setEnabled(editable);
    ui->operatingModeBox->setEnabled(editable);
    ui->buttonLoadDictionary->setEnabled(editable);
    ui->buttonClearDictionary->setEnabled(editable);
    for (OscilloscopeKit *kit : qAsConst(kits))
        kit->setEditable(editable);
}

void CsdConvert::on_startButton_clicked()
{
    const QString title = QStringLiteral("Ошибка");
    // busy blocks a second start until endRun clears it.
    if (busy) {
        QMessageBox::warning(nullptr, title,
                             QStringLiteral("Выполняется обработка файлов.\nПожалуйста подождите или отмените операцию"),
                             QMessageBox::Ok);
        return;
    }
    if (resultDir.isEmpty()) {
        QMessageBox::warning(nullptr, title, QStringLiteral("Сначала укажите директорию для результата работы конвертора"),
                             QMessageBox::Ok);
        return;
    }
    // Every kit must have at least one file; a single empty kit blocks the run.
    for (const OscilloscopeKit *kit : qAsConst(kits)) {
        if (kit->files.isEmpty()) {
            QMessageBox::warning(nullptr, title, QStringLiteral("Сначала укажите файлы для каждого осциллографа"),
                                 QMessageBox::Ok);
            return;
        }
    }
    // Flags and the input snapshot are set, and the inputs locked, before dispatch, so the run
    // never sees edits made during it.
    busy = true;
    stopRequested = false;
    runInputs = takeInputs();
    setInputsEditable(false);
    if (operatingMode == 0)
        sequence();
    else if (operatingMode == 1)
        merge();
    else
        endRun();
}

void CsdConvert::endRun()
{
    // Dropping the run's connections keeps late signals from one run away from the next.
    for (const QMetaObject::Connection &c : qAsConst(runConnections))
        disconnect(c);
    runConnections.clear();
    busy = false;
    setInputsEditable(true);
    emit runFinished();
}

void CsdConvert::showRunNotes(const QStringList &notes)
{
    if (!notes.isEmpty())
        showListMessage(QMessageBox::Information, QStringLiteral("Замечания по обработке файлов"),
                        notes.join(QLatin1Char('\n')));
}

void CsdConvert::on_stopButton_clicked()
{
    stopRequested = true;
}

void CsdConvert::on_closeButton_clicked()
{
    close();
}

void CsdConvert::onUpdateOscProgress(int currentIndex, int total)
{
    // The maximum is set before the value, because QProgressBar ignores a value outside its
    // current range.
    ui->OscProgressBar->setMaximum(total);
    ui->OscProgressBar->setValue(currentIndex);
    ui->OscProgressLabel->setText(QStringLiteral("Текущий осциллограф: %1 из %2").arg(currentIndex).arg(total));
}

void CsdConvert::onUpdateFileProgress(int processed, int total)
{
    ui->ConvertProgressBar->setMaximum(total);
    ui->ConvertProgressBar->setValue(processed);
    ui->ConvertProgressLabel->setText(QStringLiteral("Обработано файлов: %1 из %2").arg(processed).arg(total));
}

// Back to 0 of 100 with both bars and labels disabled.
void CsdConvert::resetProgressIndicators()
{
    ui->ConvertProgressBar->setMaximum(100);
    ui->ConvertProgressBar->setValue(0);
    ui->ConvertProgressLabel->setText(QStringLiteral("Обработано файлов: 0 из 0"));
    ui->OscProgressBar->setMaximum(100);
    ui->OscProgressBar->setValue(0);
    ui->OscProgressLabel->setText(QStringLiteral("Текущий осциллограф: -"));
    ui->ConvertProgressBar->setEnabled(false);
    ui->ConvertProgressLabel->setEnabled(false);
    ui->OscProgressBar->setEnabled(false);
    ui->OscProgressLabel->setEnabled(false);
}

void CsdConvert::onErrorOccurred(const QString &errorString)
{
    QMessageBox::warning(nullptr, QStringLiteral("Ошибка"), errorString, QMessageBox::Ok);
}

void CsdConvert::onOperationInterrupted()
{
    // Only resets the indicators; busy and the locked inputs are left to endRun.
    resetProgressIndicators();
}
