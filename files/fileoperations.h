#ifndef VORANTIX_FILEOPERATIONS_H
#define VORANTIX_FILEOPERATIONS_H

#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QFile;
class QSaveFile;
class QProgressDialog;
class LogParam;
class ProgressPoll;
struct ConfigEntry;
class AdvOpenSettingsDlg;

// The file layer: every log is read and every export, config, view and dictionary
// file is written or read through one object of this class. Its members are spread
// over one .cpp per concern (open and progress, config files, text logs, LeCroy
// merge, binary logs, CSV export, CSDF export); the format work itself is done by
// widget-free cores that these members wrap with dialogs, boxes and settings.
class FileOperations : public QObject
{
    Q_OBJECT
public:
    explicit FileOperations(QObject *parent = nullptr);
    ~FileOperations() override;

    // Open dispatch (fileoperations.cpp)
    QVector<LogParam *> *open(const QString &path, int filterIndex);
    void clearData();

    // Text logs (textlog.cpp, changelog.cpp)
    QString readText(QFile &file, const QString &format);
    QString readPermanentLog(QFile &file, const QString &format);
    QString readChangeLog(QFile &file, const QString &format, AdvOpenSettingsDlg *dialog);

    // LeCroy channel merge (lecroymerge.cpp). Codes: 0 written, 250 an input opens as a LeCroy export without its column line (nothing written; `failure` names the file), 251 a row without a time and a value (nothing written; `failure` names the file and the line), 252 cancelled (flag cleared, nothing written; readText ends with "Отмена"), 253 input unreadable, 254 output not created or written, 255 no inputs.
    int mergeLecroy(const QStringList &inputs, QString &outputPath, QString *failure = nullptr);

    // Binary logs (binlog.cpp)
    QString readBin(QFile &file);

    // CSV data export (csvexport.cpp)
    void save(const QString &path, const QVector<LogParam *> &parameters);

    // CSDF export (csdfexport.cpp)
    void exportCsdf(const QString &suffix, const QVector<LogParam *> &parameters, const QString &sourceName);
    QPair<int, QString> exportCsdfFile(const QString &suffix, const QVector<LogParam *> &parameters,
                                       const QString &name, const QString &path);

    // Config, view and dictionary files (configfiles.cpp)
    void exportConfig(QString path, const QVector<LogParam *> &parameters);
    QVector<ConfigEntry *> *importConfig(const QString &path);
    void exportLayout(QString path, const QVector<LogParam *> &parameters);
    QVector<ConfigEntry *> *importLayout(const QString &path);
    void clearConfig();
    void clearLayout();
    void createDictionary(const QString &path, const QVector<LogParam *> &parameters);
    void editDictionary(const QString &path);

    // A window-modal progress dialog (0..100 %, "Отмена", shown after the progress
    // delay) whose Cancel sets cancelRequested; null in batch mode. The caller deletes it.
    QProgressDialog *createProgressDialog(const QString &label);

    // The file object that a log, a LeCroy channel or a config or view file is read
    // through, and the save file that an export writes (neither opened yet), made by
    // inputFile and outputFile when they are set.
    std::unique_ptr<QFile> openInput(const QString &path) const;
    std::unique_ptr<QSaveFile> openOutput(const QString &path) const;

    // How long a long operation runs before its progress dialog appears (ms).
    // Process-wide; 2000 in the program, tests shorten it to drive Cancel.
    static int progressDelay();
    static void setProgressDelay(int milliseconds);

    QVector<LogParam *> *params = nullptr;
    QVector<ConfigEntry *> *configEntries = nullptr;
    QVector<ConfigEntry *> *layoutEntries = nullptr;
    bool cancelRequested = false;
    bool batchMode = false;
    AdvOpenSettingsDlg *advDialog = nullptr;
    quint32 pointCounter = 0;
    // What the log the main window shows holds and gives back once a newly opened one
    // is in (its samples, points and window rows), set by the window before it opens
    // a log: the memory plan of the open counts it as room for the new graphs.
    qint64 loadedLogBytes = 0;
    // What the chosen filter says about a text log, set by open for the one read it
    // starts: the delimiter the filter names (0: detected from the file) and whether
    // a plain log's time column holds seconds (the oscillogram filters).
    char textDelimiter = 0;
    bool textKeysInSeconds = false;
    // Makes the file objects that inputs are read through, and the save files that
    // the CSDF and CSV exports write through; plain QFile and QSaveFile when empty.
    // Tests hand in devices whose reads or writes fail part-way.
    std::function<std::unique_ptr<QFile>(const QString &path)> inputFile;
    std::function<std::unique_ptr<QSaveFile>(const QString &path)> outputFile;

signals:
    void newStatus(const QString &msg, int timeout);

private:
    void setCancelFlag();

    // Writing an export file and telling of its failure (exportfile.cpp).
    // `write` fills the save file and tells how it ended; with progress, a progress
    // dialog labelled with the target shows it and its Cancel reaches the poll. The
    // old file is replaced only when all was written and committed: a cancelled or
    // failed write leaves it (or its absence) as it was and its temporary file goes.
    // Returns the empty text, or the device's error string; `cancelled`, when given,
    // tells whether the user stopped the write.
    enum class ExportEnd { Written, Cancelled, Failed };
    // How a writer's run ended, from its result (the CSV and the CSDF writer alike).
    template <typename WriterResult>
    static ExportEnd exportEnd(const WriterResult &result)
    {
        return result.writeFailed ? ExportEnd::Failed : result.cancelled ? ExportEnd::Cancelled : ExportEnd::Written;
    }
    using ExportWrite = std::function<ExportEnd(QSaveFile &file, ProgressPoll *progress)>;
    QString writeExport(const QString &target, const ExportWrite &write, bool withProgress,
                        bool *cancelled = nullptr);
    // The box of a failed write, naming the file and the reason; nothing in batch mode.
    void reportSaveFailure(const QString &title, const QString &target, const QString &error) const;
    // A suffix added after a file dialog escapes that dialog's overwrite question:
    // a target that exists and is none of the confirmed paths is asked about here.
    // True when it may be written (always in batch mode).
    bool mayReplace(const QString &target, const QStringList &confirmed) const;

    // The steps that exportConfig and exportLayout share (configfiles.cpp).
    // `refusal`, when given, names why the file cannot hold the parameters (the
    // empty text when it can); a refused file is reported as a failed write.
    void exportSettingsFile(QString path, const QVector<LogParam *> &parameters,
                            QByteArray (*contents)(const QVector<LogParam *> &), int settingKey,
                            const QString &exportedStatus, const QString &autosaveStatus,
                            QString (*refusal)(const QVector<LogParam *> &) = nullptr);

    // The autosave target whose failure was last shown in a box; its next failures
    // go to the status line until it is written or another target is used.
    QString failedAutosave;
};

// Suffixes the automatic filter accepts, in this order: "bin", "csv", "dat".
extern const QStringList logFileSuffixes;
// The file-dialog filter text of log files (nine entries, each followed by ";;").
extern const QString logFileFilter;

#endif
