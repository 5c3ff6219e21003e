#ifndef VORANTIX_CSDCONVERT_H
#define VORANTIX_CSDCONVERT_H

#include <QWidget>

// The oscillogram batch converter's window. The main window creates it hidden,
// shows it from its menu, and at its own closing stops a run and releases it.
class CsdConvert : public QWidget
{
    Q_OBJECT
public:
    explicit CsdConvert(QWidget *parent = nullptr);
    ~CsdConvert() override;

    bool busy = false;
    bool stopRequested = false;
};

#endif
