#include "plot/qcplotwidget.h"

#include <QKeyEvent>

namespace {

// keyPressEvent is protected in QWidget; calling it through a derived class of
// our own reaches the target's override virtually.
class KeyForwarder : public QWidget
{
public:
    static void forward(QWidget *target, QKeyEvent *event)
    {
        (target->*(&KeyForwarder::keyPressEvent))(event);
    }
};

} // namespace

QCPlotWidget::QCPlotWidget(QWidget *parent) : QWidget(parent) {}

void QCPlotWidget::keyPressEvent(QKeyEvent *event)
{
    // The base handler is never called: the event stays accepted and does not
    // travel on to the scroll area.
    if (keyTarget)
        KeyForwarder::forward(keyTarget, event);
}
