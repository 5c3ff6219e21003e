#ifndef VORANTIX_MAINWINDOW_H
#define VORANTIX_MAINWINDOW_H

#include <QMainWindow>
#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <QVector>

#include <vector>

class QAction;
class QCloseEvent;
class QKeyEvent;
class QLabel;
class QMouseEvent;
class QTimerEvent;
class QWheelEvent;

class QCPAxis;
class QCPAxisRect;
class QCPItemLine;
class QCPItemText;
class QCPLegend;
class QCPRange;
class QCPTextElement;

class CsdConvert;
class DataModel;
class FileOperations;
class LayerMargins;
class Graph;
class ItemDelegate;
class ParsBox;

class Ui_MainWindow;

// Answer of the change-notes question: 0 install (also when no notes were found),
// 1 declined, 2 the notes did not arrive, 3 the question ended any other way.
enum checkPatchResult : int {
    PatchInstall = 0,
    PatchDeclined = 1,
    PatchNotesFailed = 2,
    PatchOther = 3
};

// The whole text of the version resource (line end included), or "1.0.0"; filled
// by the first main window of the process.
extern QString appVersion;

// The program's main window: parameter table, stacked plot layers, control strip,
// status bar and menus. Its members are spread over plot/mainwindow_<concern>.cpp.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Operations the window's concerns call on each other.
    QCPAxisRect *createAxisRect();
    QCPLegend *setupLegend();
    void switchAxis(QCPAxisRect *layer, bool alternate);
    void expandAxisRange(QCPAxis *axis);
    void setCursorToKey(double x);
    void setTableWidth();
    quint16 calcParamChecksum();
    quint16 calcLayoutSettingsChecksum();

    // The window's data model, in declaration order.
    QString updateName;
    DataModel *model = nullptr;
    ItemDelegate *delegate = nullptr;
    FileOperations *fileOps = nullptr;
    ParsBox *parsBox = nullptr;
    QCPItemLine *cursorLine = nullptr;
    QCPItemText *cursorKeyText = nullptr;
    QCPItemText *cursorIndexText = nullptr;
    QLabel *configFileLabel = nullptr;
    QLabel *dictionaryLabel = nullptr;
    QLabel *logFileLabel = nullptr;
    QAction *hideInactiveAction = nullptr;
    double cursorKey = 0.0;
    int autosaveTimerId = 0;
    int lastLineWidth = 1;
    quint16 savedConfigCrc = 0;
    quint16 savedLayoutCrc = 0;
    CsdConvert *converter = nullptr;
    QCPTextElement *xTitle = nullptr;
    LayerMargins *layerMargins = nullptr;
    Ui_MainWindow *ui = nullptr;

signals:
    void valuesChanged(QVector<double> &values);
    void rangeChanged(int start, int end, int scan);

private:
    void bufferGraphLayers();

private slots:
    void setDataToPlot();
    void updateDataToPlot(QModelIndex start, QModelIndex end);
    void autoRescale();
    void changeRange();
    void changeSelection();
    void restoreLayoutOrder();
    void resetLayout();
    void selectAxes();
    void showContextMenu(QPoint pos);
    void insertGraph();
    void removeGraphs();
    void splitGraph();
    void moveGraphs();
    void showGraphs();
    void hideGraphs();
    void showAllGraphs();
    void hideAllGraphs();
    void on_plotMousePress(QMouseEvent *e);
    void on_plotMouseMove(QMouseEvent *e);
    void on_plotMouseWheel(QWheelEvent *e);
    void on_actionOpen_triggered();
    void on_actionSave_triggered();
    void on_actionExportCSD_triggered();
    void on_actionCsdConvertor_triggered();
    void on_actionCreate_dictionary_triggered();
    void on_actionEdit_dictionary_triggered();
    void on_actionSet_dictionary_triggered();
    void on_actionExport_config_triggered();
    void on_actionImport_config_triggered();
    void on_actionReset_layout_triggered();
    void on_actionRedraw_layout_triggered();
    void on_actionExport_layout_triggered();
    void on_actionImport_layout_triggered();
    void on_checkCursor_clicked(bool on);
    void on_checkHighlight_clicked(bool on);
    void on_actionChange_interval_autosave_triggered();
    void on_spinLineWidth_editingFinished();
    void on_actionAbout_triggered();
    void on_AllOn_pushButton_clicked();
    void on_AllOff_pushButton_clicked();
    void on_Refresh_pushButton_clicked();
    void on_actionCheckUpdate_triggered();
    void CheckUpdate(bool flag);
    checkPatchResult checkPatchNote(QString currentVersion, QUrl versionUrl);
    void on_actionRunUpdate_triggered();
    void on_actionCheckHistory_triggered();
    void onDownloadError(QString errorString);
    void on_selectTimeLine_currentIndexChanged(int index);
    void on_spinMinimalSize_valueChanged(int value);
    void on_checkPlotMinimalSize_stateChanged(int state);
    void changePlotMinSize();

protected:
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void initUi();

    // Shell helpers
    void createCursorItems();
    void createStatusLabels();
    void connectSignals();
    void readVersionOnce();
    void mirrorKeyRange(const QCPRange &range);
    void resetScanStart();
    void syncRangeEditable();
    void showFileStatus(const QString &message, int timeout);
    void showDictionaryFile(const QString &path);
    void showConfigFile(const QString &path);
    void showLogFile(const QString &path);

    // Plot road helpers
    void markLowestLayer();
    void takeLayerOut(QCPAxisRect *layer);
    void putLayerBack(QCPAxisRect *layer);
    void applyLayerRule(int row);
    void finishLayerChange(int startCount);
    void moveGraphToLayer(int row, QCPAxisRect *target);
    // Group k of rows onto layer k, made where missing.
    void stackGroups(const std::vector<QVector<int>> &groups);
    // The graphs of a rebuild onto layers by the rows' layer numbers, in their order,
    // the numbers kept: what the user arranged survives the rebuild.
    void stackByLayerNumbers();
    // Each row's layer number becomes the index of the layer its graph is drawn on.
    void adoptDrawnLayerNumbers();
    void dropGraphs();
    void setDragZoomDirection(bool zoom);
    void placeCursorAtMouse(const QMouseEvent *e);
    void stepCursor(bool right);
    void showCurrentParameter();

    // One user action, one rescale and one replot: announcements inside a hold
    // apply to the graphs at once, the rescale and replot wait for its end.
    void holdPlotUpdates();
    void releasePlotUpdates();
    void requestReplot();
    int plotHoldDepth = 0;
    bool pendingRescale = false;
    bool pendingReplot = false;

    // Table selection helpers
    QVector<int> selectedTableRows() const;
    void selectTableRows(const QVector<int> &rows);
};

#endif
