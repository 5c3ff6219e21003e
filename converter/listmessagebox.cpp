#include "converter/listmessagebox.h"

#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

namespace {

// What the box needs besides its text: the button row, the margins and a title bar,
// with room to spare for the window frame.
constexpr int boxChrome = 200;

QScreen *boxScreen()
{
    // A box without parent opens on the screen under the mouse.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}

// Makes `box` fit the available area of its screen; see showListMessage.
void fitListToScreen(QMessageBox &box)
{
    QScreen *screen = boxScreen();
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!screen || !label || !grid)
        return;
    const QRect area = screen->availableGeometry();
    box.ensurePolished();
    label->ensurePolished();

    // The message box wraps a wide text at about half the screen's width (500 pixels
    // at most) and never grows beyond the screen's width less 480 (1000 pixels at
    // most; the whole width on screens up to 1024). The text's height is reckoned at
    // the narrowest of these, so that a box kept as it is fits.
    const int screenWidth = area.width();
    const int widest = screenWidth <= 1024 ? screenWidth : qMin(screenWidth - 480, 1000);
    const int narrowest = qMin(screenWidth / 2, 500);
    const auto *icon = box.findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label"));
    const int besideText = (icon ? icon->sizeHint().width() : 0) + 80;

    const bool wrapped = label->wordWrap();
    label->setWordWrap(false);
    const QSize natural = label->sizeHint();
    label->setWordWrap(true);
    const int wrapWidth = qMax(100, narrowest - besideText);
    const int height = natural.width() <= wrapWidth ? natural.height() : label->heightForWidth(wrapWidth);
    if (height + boxChrome <= area.height()) {
        label->setWordWrap(wrapped);
        return;
    }

    // The text goes into a scrolling area as wide as its lines (within the box's
    // widest) and as high as the text, or as the screen leaves; a line too long for
    // the box scrolls sideways.
    const int index = grid->indexOf(label);
    if (index < 0) {
        label->setWordWrap(wrapped);
        return;
    }
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(label);
    auto *scroll = new QScrollArea(&box);
    scroll->setObjectName(QStringLiteral("listScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(label);
    scroll->viewport()->setAutoFillBackground(false);
    label->setAutoFillBackground(false);
    const int scrollBar = box.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    const int textWidth = qMin(natural.width(), widest - besideText);
    const int width = textWidth + scrollBar + 4;
    const int scrollHeight = qMin(label->heightForWidth(textWidth) + 4, qMax(100, area.height() - boxChrome));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setMinimumSize(width, scrollHeight);
    scroll->setMaximumHeight(scrollHeight);
    grid->addWidget(scroll, row, column, rowSpan, columnSpan);
}

} // namespace

void showListMessage(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok);
    fitListToScreen(box);
    box.exec();
}
