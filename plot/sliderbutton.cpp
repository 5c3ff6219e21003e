#include "plot/sliderbutton.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

SliderButton::SliderButton(QWidget *parent) : QCheckBox(parent) {}

QSize SliderButton::sizeHint() const
{
    // Measured on this widget's device, so that the hint matches what paintEvent
    // draws even where the screen's DPI differs from the default one.
    const int textWidth = QFontMetrics(QApplication::font(), this).horizontalAdvance(text());
    return QSize(textWidth != 0 ? textWidth + 40 : 32, 16);
}

void SliderButton::mousePressEvent(QMouseEvent *event)
{
    // The base class would toggle on a press anywhere, text included; the switch
    // reacts to its own area only and emits no pressed/released.
    if (event->button() != Qt::LeftButton || !switchRect.contains(event->pos()))
        return;
    setChecked(!isChecked());
    emit clicked(isChecked());
}

void SliderButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);

    const bool on = isChecked();
    painter.setPen(QPen(QBrush(Qt::white), 0.1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(on ? QColor(0, 207, 0) : QColor(Qt::lightGray));
    painter.drawRoundedRect(switchRect, 8, 8, Qt::AbsoluteSize);

    painter.setBrush(Qt::white);
    painter.drawEllipse(on ? QRect(QPoint(17, 1), QPoint(30, 14)) : QRect(QPoint(1, 1), QPoint(14, 14)));

    if (!text().isEmpty()) {
        painter.setPen(Qt::black);
        const int textWidth = painter.fontMetrics().horizontalAdvance(text());
        painter.drawText(QRect(QPoint(40, 0), QPoint(40 + textWidth - 1, 15)), Qt::AlignCenter, text());
    }
}
