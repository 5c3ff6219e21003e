#ifndef VORANTIX_QCPLOTWIDGET_H
#define VORANTIX_QCPLOTWIDGET_H

#include <QWidget>

// The widget around the plot inside its scroll area. It hands every key press to
// its key target (the main window), so the arrow keys move the scanner cursor
// instead of scrolling the plot area.
class QCPlotWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QCPlotWidget(QWidget *parent = nullptr);

    QWidget *keyTarget = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

#endif
