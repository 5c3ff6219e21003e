#ifndef VORANTIX_OSCILLOSCOPEKIT_H
#define VORANTIX_OSCILLOSCOPEKIT_H

#include <QStringList>
#include <QVector>
#include <QWidget>

class QComboBox;
class QCompleter;
class QLabel;
class QListWidgetItem;
namespace Ui {
class OscilloscopeKit;
}

// One oscilloscope of the converter window: its oscillogram files, the filter they
// are read with, the number of channels every file must have and an optional name
// for each channel. The runs take copies of these on the GUI thread at Start.
class OscilloscopeKit : public QWidget
{
    Q_OBJECT
public:
    explicit OscilloscopeKit(QWidget *parent = nullptr);
    ~OscilloscopeKit() override;

    void showNumber(unsigned number);
    void setDictionary(const QStringList &words);
    void clearDictionary();
    // While a run is busy the controls that change the panel's files, channel count
    // and names are disabled; the file list stays open to look at.
    void setEditable(bool editable);

    QCompleter *completer = nullptr;
    int nameRowCount = 8;
    unsigned int channelCount = 4;
    QVector<QComboBox *> nameBoxes;
    QVector<QLabel *> nameLabels;
    QStringList files;
    int fileType = 0;

private slots:
    void on_numChannels_valueChanged(int value);
    void on_selectFiles_clicked();
    void on_clearSelectedFiles_clicked();
    void on_numFilesButton_clicked();
    void openFileInExplorer(QListWidgetItem *item);

private:
    void applyRows();
    // Gives every box the shared completer (its model as the box's list), or an empty
    // one of its own when `shared` is null, keeping the texts the boxes showed; the
    // box's own earlier completers are freed, `replaced` is left to the caller.
    void installCompleters(const QStringList &texts, QCompleter *shared, QCompleter *replaced);
    QStringList boxTexts() const;

    Ui::OscilloscopeKit *ui;
    bool editable = true;
};

#endif
