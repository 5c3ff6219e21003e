#include "plot/mainwindow.h"

#include "ui_mainwindow.h"

#include "converter/csdconvert.h"
#include "data/datamodel.h"
#include "data/logparam.h"
#include "data/settings.h"
#include "files/fileoperations.h"
#include "plot/itemdelegate.h"
#include "plot/parsbox.h"
#include "plot/plotlayers.h"
#include "plot/programicons.h"
#include "plot/qcplotwidget.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTextStream>

#include <climits>
#include <cmath>

QString appVersion;

namespace {

// Set by the first window that reaches the version read; later windows skip it.
int versionRead = 0;

const QString openedPrefix = QStringLiteral("Файл открыт: ");
const QString notChosen = QStringLiteral("Не выбран");

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    ui = new Ui_MainWindow;
    ui->setupUi(this);
    // The plot queues a replot of itself when it is made; the first show replots it
    // at its real size anyway, so the queued one would only draw everything again.
    QCoreApplication::removePostedEvents(ui->customPlot, QEvent::MetaCall);
    setFormIcons(this);
    updateName = QStringLiteral("VorantixS_64");
    initUi();
    connectSignals();
    readVersionOnce();
}

MainWindow::~MainWindow()
{
    // The converter window has no parent: a close that was accepted released it
    // already; otherwise (a host's window, a test) it goes with this window.
    delete converter;
    // The plot removes its graphs one at a time as it goes, and a legend lays out
    // all its items again after each removal: with thousands of graphs the window
    // would take minutes to close. The legends let go of their items in one step.
    PlotLayers::clearLegends(ui->customPlot);
    delete ui;
    if (autosaveTimerId != 0)
        killTimer(autosaveTimerId);
}

void MainWindow::initUi()
{
    converter = new CsdConvert(nullptr);
    ui->scrollAreaWidgetContents_2->keyTarget = this;

    parsBox = new ParsBox(ui->widget);
    ui->gridLayout->addWidget(parsBox);

    QDir().mkpath(QDir::currentPath() + QStringLiteral("/Dictionaries"));
    QDir().mkpath(QDir::currentPath() + QStringLiteral("/Configs"));

    model = new DataModel(this);
    delegate = new ItemDelegate(ui->tableView);
    fileOps = new FileOperations(this);

    ui->tableView->setModel(model);
    ui->tableView->setItemDelegate(delegate);
    ui->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    setTableWidth();

    QCustomPlot *plot = ui->customPlot;
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iMultiSelect | QCP::iSelectPlottables
                          | QCP::iSelectAxes);

    plot->addLayer(QStringLiteral("selected"), plot->layer(QStringLiteral("main")), QCustomPlot::limAbove);
    plot->addLayer(QStringLiteral("tracers"), plot->layer(QStringLiteral("overlay")), QCustomPlot::limAbove);
    // The three upper layers draw into one buffer with the rest until there are
    // graphs (bufferGraphLayers).
    plot->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);

    plot->plotLayout()->clear();
    plot->plotLayout()->setRowSpacing(10);

    auto *title = new QCPTextElement(plot, QStringLiteral("Точки"));
    xTitle = new QCPTextElement(plot, QStringLiteral("Время, мсек"));
    title->setTextFlags(Qt::AlignCenter);
    xTitle->setTextFlags(Qt::AlignCenter);
    title->setMargins(QMargins(0, 5, 0, 15));
    xTitle->setMargins(QMargins(0, 15, 0, 5));
    plot->plotLayout()->addElement(0, 0, title);
    plot->plotLayout()->addElement(1, 0, xTitle);

    QCPAxisRect *first = createAxisRect();
    // QCustomPlot nulls its default axis pointers when the layout is emptied; take
    // them from the first layer again, so xAxis stays the main time axis.
    plot->xAxis = first->axis(QCPAxis::atBottom);
    plot->yAxis = first->axis(QCPAxis::atLeft);
    plot->xAxis2 = first->axis(QCPAxis::atTop);
    plot->yAxis2 = first->axis(QCPAxis::atRight);
    plot->xAxis2->setTickLabels(true);
    plot->xAxis->setTickLabels(true);
    if (first->insetLayout()->elementCount() > 0) {
        if (QCPLayoutElement *legend = first->insetLayout()->elementAt(0))
            legend->setVisible(true);
    }
    plot->xAxis->grid()->setSubGridVisible(true);
    plot->yAxis->grid()->setSubGridVisible(true);

    createCursorItems();
    createStatusLabels();

    Settings *settings = Settings::instance();
    ui->spinPWM->setValue(settings ? settings->value(Settings::Pwm).toInt() : 1000);
    const int minutes = settings ? settings->value(Settings::IntervalAutosave).toInt() : 5;
    if (minutes != 0)
        autosaveTimerId = startTimer(minutes * 60000, Qt::CoarseTimer);

    hideInactiveAction = new QAction(programIcon(QStringLiteral("hide")),
                                     QStringLiteral("Скрывать не активные"), this);
    hideInactiveAction->setCheckable(true);
    hideInactiveAction->setChecked(false);

    ui->splitter->setStyleSheet(
        QStringLiteral("QSplitter::handle {image: url(:/icons/icons/splitter/handle_v.png);height: 15px;width: 8px;}"));
    ui->splitter_2->setStyleSheet(
        QStringLiteral("QSplitter::handle {image: url(:/icons/icons/splitter/handle_h.png);height: 8px;width: 15px;}"));
    ui->splitter_2->setSizes({INT_MAX, 0});
    // The splitter would weigh its panes by their size hints, and the plot's scroll
    // area hints almost nothing: split by the panes' stretch factors, 2 : 6.
    ui->splitter->setSizes({2 * 200, 6 * 200});

    setWindowTitle(QStringLiteral("Vorantix"));
    resize(1600, 900);
    setFocus();
}

void MainWindow::createCursorItems()
{
    QCustomPlot *plot = ui->customPlot;
    const QString overlay = QStringLiteral("overlay");

    QPen cursorPen(QBrush(Qt::black), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    cursorPen.setDashPattern({10, 4});

    cursorLine = new QCPItemLine(plot);
    cursorLine->setLayer(overlay);
    cursorLine->setVisible(false);
    cursorLine->setClipToAxisRect(false);
    cursorLine->setPen(cursorPen);
    cursorLine->start->setTypeY(QCPItemPosition::ptAxisRectRatio);
    cursorLine->end->setTypeY(QCPItemPosition::ptAxisRectRatio);

    auto hangText = [&](QCPItemPosition *anchor, double dy) {
        auto *text = new QCPItemText(plot);
        text->setLayer(overlay);
        text->setVisible(false);
        text->setClipToAxisRect(false);
        text->position->setType(QCPItemPosition::ptAbsolute);
        text->position->setParentAnchor(anchor);
        text->position->setCoords(0, dy);
        text->setTextAlignment(Qt::AlignCenter);
        return text;
    };
    cursorKeyText = hangText(cursorLine->end, 20);
    cursorIndexText = hangText(cursorLine->start, -20);
}

void MainWindow::createStatusLabels()
{
    auto makeLabel = [this](const QString &text) {
        auto *label = new QLabel(text, this);
        label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        ui->statusbar->addPermanentWidget(label, 0);
        return label;
    };
    logFileLabel = makeLabel(QStringLiteral("Лог-файл: Не выбран"));
    dictionaryLabel = makeLabel(QStringLiteral("Файл словаря: Не выбран"));
    configFileLabel = makeLabel(QStringLiteral("Файл настроек: Не выбран"));
}

void MainWindow::connectSignals()
{
    QCustomPlot *plot = ui->customPlot;
    QCPAxis *timeAxis = plot->xAxis;

    connect(timeAxis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged), timeAxis,
            [this](const QCPRange &range) { mirrorKeyRange(range); }, Qt::DirectConnection);
    connect(plot, &QCustomPlot::mouseMove, this, &MainWindow::on_plotMouseMove);
    connect(plot, &QCustomPlot::mousePress, this, &MainWindow::on_plotMousePress);
    connect(plot, &QCustomPlot::mouseWheel, this, &MainWindow::on_plotMouseWheel);
    connect(model, &DataModel::newData, this, &MainWindow::setDataToPlot);
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &start, const QModelIndex &end) { updateDataToPlot(start, end); });
    connect(model, &DataModel::visibilityChanged, this, &MainWindow::restoreLayoutOrder);
    connect(ui->tableView, &QWidget::customContextMenuRequested, this, &MainWindow::showContextMenu);
    connect(ui->spinPWM, &QAbstractSpinBox::editingFinished, model, &DataModel::pwmChanged);
    connect(hideInactiveAction, &QAction::triggered, model, &DataModel::hideNoActive);
    connect(this, &MainWindow::rangeChanged, model, &DataModel::rangeChanged);
    connect(this, &MainWindow::valuesChanged, model, &DataModel::setValues);
    connect(ui->tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::changeSelection);
    connect(ui->checkMarkers, &QAbstractButton::clicked, this, &MainWindow::changeSelection);
    connect(plot, &QCustomPlot::selectionChangedByUser, this, &MainWindow::changeSelection);
    connect(ui->checkAutoscaleX, &QCheckBox::stateChanged, this, &MainWindow::autoRescale);
    connect(ui->checkAutoscaleY, &QCheckBox::stateChanged, this, &MainWindow::autoRescale);
    connect(ui->btnShowAll, &QAbstractButton::clicked, this, &MainWindow::changeRange);
    connect(ui->spinBegin, &QAbstractSpinBox::editingFinished, this, &MainWindow::changeRange);
    connect(ui->spinEnd, &QAbstractSpinBox::editingFinished, this, &MainWindow::changeRange);
    connect(ui->spinScan, &QAbstractSpinBox::editingFinished, model, &DataModel::scanChanged);
    connect(ui->spinScan, &QAbstractSpinBox::editingFinished, ui->spinScan, [this] { syncRangeEditable(); },
            Qt::DirectConnection);
    connect(ui->btnResetScan, &QAbstractButton::clicked, ui->btnResetScan, [this] { resetScanStart(); },
            Qt::DirectConnection);
    connect(fileOps, &FileOperations::newStatus, ui->statusbar,
            [this](const QString &message, int timeout) { showFileStatus(message, timeout); });

    // Without a settings store there is nothing that could announce file changes.
    Settings *settings = Settings::instance();
    if (!settings)
        return;
    connect(settings, &Settings::dictionaryChanged, delegate, &ItemDelegate::setDictionary);
    connect(settings, &Settings::dictionaryChanged, this, [this](const QString &path) { showDictionaryFile(path); });
    connect(settings, &Settings::configChanged, this, [this](const QString &path) { showConfigFile(path); });
    connect(settings, &Settings::fileChanged, this, [this](const QString &path) { showLogFile(path); });
}

void MainWindow::readVersionOnce()
{
    if (versionRead)
        return;
    versionRead = 1;
    QFile file(QStringLiteral(":/text/text/version.txt"));
    if (file.open(QIODevice::ReadOnly)) {
        QTextStream stream(&file);
        appVersion = stream.readAll();
        file.close();
    } else {
        appVersion = QStringLiteral("1.0.0");
    }
    // The resource ends with CR LF; a title carries no line break.
    setWindowTitle(QStringLiteral("Vorantix. ") + appVersion.trimmed());
    CheckUpdate(false);
}

void MainWindow::mirrorKeyRange(const QCPRange &range)
{
    QCPAxis *top = ui->customPlot->xAxis2;
    if (!top)
        return;
    const QVector<LogParam *> &params = model->getLogData();
    if (model->rowCount() == 0 || params.isEmpty()) {
        top->setRange(range);
        return;
    }
    const LogParam *p = params.first();
    // A zero or non-finite step would give an infinite or NaN axis range.
    if (p->keyStep == 0.0 || !std::isfinite(p->keyStep) || !std::isfinite(p->keyOffset)) {
        top->setRange(range);
        return;
    }
    top->setRange((range.lower - p->keyOffset) / p->keyStep, (range.upper - p->keyOffset) / p->keyStep);
}

void MainWindow::resetScanStart()
{
    ui->spinScan->setValue(ui->spinBegin->value());
    emit ui->spinScan->editingFinished();
}

void MainWindow::syncRangeEditable()
{
    const bool editable = ui->spinScan->value() == ui->spinBegin->value();
    ui->spinBegin->setEnabled(editable);
    ui->spinEnd->setEnabled(editable);
}

void MainWindow::showFileStatus(const QString &message, int timeout)
{
    // Every status of the file layer stays for the same time, whatever it asks for.
    Q_UNUSED(timeout);
    ui->statusbar->showMessage(message, 5000);
    if (!message.contains(openedPrefix))
        return;
    const QStringList parts = message.split(openedPrefix, Qt::KeepEmptyParts);
    setWindowTitle(QFileInfo(parts.value(1)).fileName() + QStringLiteral(" - ") + appVersion.trimmed());
}

void MainWindow::showDictionaryFile(const QString &path)
{
    dictionaryLabel->setText(
        QStringLiteral("Файл словаря: %1").arg(path.isEmpty() ? notChosen : QFileInfo(path).fileName()));
}

void MainWindow::showConfigFile(const QString &path)
{
    configFileLabel->setText(
        QStringLiteral("Файл настроек: %1").arg(path.isEmpty() ? notChosen : QFileInfo(path).fileName()));
}

void MainWindow::showLogFile(const QString &path)
{
    logFileLabel->setText(QStringLiteral("Лог-файл: %1").arg(path.isEmpty() ? notChosen : path));
}
