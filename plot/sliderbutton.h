#ifndef VORANTIX_SLIDERBUTTON_H
#define VORANTIX_SLIDERBUTTON_H

#include <QCheckBox>
#include <QRect>

// A check box drawn as a toggle switch: a rounded track with a round knob, the
// text to its right. Only a left press on the switch itself toggles it.
class SliderButton : public QCheckBox
{
    Q_OBJECT
public:
    explicit SliderButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect switchRect = QRect(0, 0, 32, 16);
};

#endif
