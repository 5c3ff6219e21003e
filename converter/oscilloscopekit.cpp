/*
 * One panel of the converter: the input files chosen with their filter index, a channel count, and
 * eight channel-name boxes. Changing the channel count and calling setEditable both pass through
 * applyRows, so a box is enabled only when its row is within the count and the panel is editable.
 * setDictionary and clearDictionary swap the completer behind the boxes' lists and keep the texts
 * the user typed. The file count button opens a list of the chosen files; double-clicking an entry
 * shows it in the file manager.
 */
#include "converter/oscilloscopekit.h"

#include "ui_oscilloscopekit.h"

#include "converter/listmessagebox.h"
#include "converter/panelfiledialog.h"
#include "plot/programicons.h"
#include "platform/filemanager.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

OscilloscopeKit::OscilloscopeKit(QWidget *parent) : QWidget(parent), ui(new Ui::OscilloscopeKit)
{
    ui->setupUi(this);
    ui->selectFiles->setIcon(programIcon(QStringLiteral("open")));
    ui->clearSelectedFiles->setIcon(programIcon(QStringLiteral("delete")));
    nameLabels = {ui->label_nameCh_1, ui->label_nameCh_2, ui->label_nameCh_3, ui->label_nameCh_4,
                  ui->label_nameCh_5, ui->label_nameCh_6, ui->label_nameCh_7, ui->label_nameCh_8};
    nameBoxes = {ui->nameCh_1, ui->nameCh_2, ui->nameCh_3, ui->nameCh_4,
                 ui->nameCh_5, ui->nameCh_6, ui->nameCh_7, ui->nameCh_8};
    ui->numFilesButton->setStyleSheet(QStringLiteral("QPushButton { text-decoration: underline; }"));
    for (QComboBox *box : qAsConst(nameBoxes))
        box->lineEdit()->setPlaceholderText(QStringLiteral("<Use original title>"));
    // Applied once here so that the rows past the fourth start out disabled.
    on_numChannels_valueChanged(4);
}

OscilloscopeKit::~OscilloscopeKit()
{
    delete ui;
}

void OscilloscopeKit::showNumber(unsigned number)
{
    ui->gridGroupBox->setTitle(tr("Oscilloscope#%1").arg(number));
}

void OscilloscopeKit::on_numChannels_valueChanged(int value)
{
    channelCount = static_cast<unsigned int>(value);
    applyRows();
}

void OscilloscopeKit::applyRows()
{
    for (int a = 0; a < nameBoxes.size(); ++a) {
        // With channelCount 3, rows 0 to 2 are active and rows 3 to 7 are disabled; a label
        // follows only the count, a box also needs editable.
        const bool active = a < static_cast<int>(channelCount);
        nameBoxes[a]->setEnabled(active && editable);
        nameLabels[a]->setEnabled(active);
    }
}

void OscilloscopeKit::setEditable(bool on)
{
    editable = on;
    ui->selectFiles->setEnabled(on);
    ui->clearSelectedFiles->setEnabled(on);
    ui->numChannels->setEnabled(on);
    applyRows();
}

void OscilloscopeKit::on_selectFiles_clicked()
{
    const PanelFileChoice chosen = choosePanelFiles(QStringLiteral("Выберите файлы"));
    // A cancelled or empty choice keeps the previous selection; the refused names are still
    // reported below.
    if (!chosen.files.isEmpty()) {
        files = chosen.files;
        // The dialog's filter index is kept as the file type that the readers are given for this
        // panel.
        fileType = chosen.filterIndex;
        ui->numFilesButton->setText(tr("%1 files").arg(files.size()));
    }
    if (!chosen.refused.isEmpty())
        showListMessage(QMessageBox::Warning, QStringLiteral("Выбор файлов"),
                        QStringLiteral("Эти файлы не найдены и не добавлены:\n") +
                            chosen.refused.join(QLatin1Char('\n')));
}

void OscilloscopeKit::on_clearSelectedFiles_clicked()
{
    files.clear();
    fileType = 0;
    ui->numFilesButton->setText(QStringLiteral("0 files"));
}

void OscilloscopeKit::on_numFilesButton_clicked()
{
    if (files.isEmpty()) {
        QMessageBox::information(this, QStringLiteral("Информация"), QStringLiteral("Нет выбранных файлов."),
                                 QMessageBox::Ok);
        return;
    }
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Выбранные файлы"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *list = new QListWidget(&dialog);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->addItems(files);
    layout->addWidget(list);
    auto *close = new QPushButton(QStringLiteral("Закрыть"), &dialog);
    layout->addWidget(close);
    connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    // The dialog lives on the stack for exec(), so this connection lasts only while the list is
    // shown.
    connect(list, &QListWidget::itemDoubleClicked, this, &OscilloscopeKit::openFileInExplorer);
    dialog.exec();
}

void OscilloscopeKit::openFileInExplorer(QListWidgetItem *item)
{
    if (!item)
        return;
    // The path goes to the file manager as data (a file URL), never through a shell.
    showInFileManager(item->text());
}

QStringList OscilloscopeKit::boxTexts() const
{
    QStringList texts;
    for (const QComboBox *box : nameBoxes)
        texts.append(box->currentText());
    return texts;
}

void OscilloscopeKit::installCompleters(const QStringList &texts, QCompleter *shared, QCompleter *replaced)
{
    // Bounded both by nameRowCount and by the number of boxes, so a larger count never indexes
    // past the eight boxes.
    for (int i = 0; i < nameRowCount && i < nameBoxes.size(); ++i) {
        QComboBox *box = nameBoxes[i];
        // The line edit deletes a completer of its own when it gets another one.
        QPointer<QCompleter> previous = box->completer();
        // Without a shared dictionary, each box gets its own empty completer owned by the panel,
        // so its drop-down list is empty.
        QCompleter *next = shared ? shared : new QCompleter(QStringList(), this);
        box->setModel(next->model());
        box->setCompleter(next);
        // Changing the list makes its first word current; an empty box stays empty so
        // that the reader's name is kept.
        box->setCurrentIndex(-1);
        box->setEditText(texts.value(i));
        // Only a per-box completer owned by this panel is deleted here. The shared one being
        // installed is kept, and the old shared one is left for the caller. The QPointer is null
        // when the line edit has already deleted its own completer.
        if (previous && previous != next && previous != replaced && previous->parent() == this)
            delete previous;
    }
}

void OscilloscopeKit::setDictionary(const QStringList &words)
{
    // The texts are noted first: deleting the old completer takes the boxes' list
    // model with it, which empties the boxes.
    const QStringList texts = boxTexts();
    // The old completer stays alive until every box has switched to the new one, since its model
    // still backs their lists.
    QCompleter *old = completer;
    completer = new QCompleter(words, this);
    installCompleters(texts, completer, old);
    delete old;
}

void OscilloscopeKit::clearDictionary()
{
    const QStringList texts = boxTexts();
    QCompleter *old = completer;
    completer = nullptr;
    installCompleters(texts, nullptr, old);
    delete old;
}
