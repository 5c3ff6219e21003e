#ifndef VORANTIX_ITEMDELEGATE_H
#define VORANTIX_ITEMDELEGATE_H

#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

class QCompleter;
class QFile;

// Item delegate of the parameter table: one editor per column, check boxes toggled
// by a click or Space, a colour dialog for the colour column, names from a
// dictionary while a name is edited, and its own painting of every column.
class ItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ItemDelegate(QObject *parent = nullptr);
    ~ItemDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    QCompleter *completer = nullptr;
    QStringList dictionary;
    QString dictionaryPath;
    // Makes the file object a dictionary is read through (not yet opened); a plain
    // QFile when empty. Tests hand in files whose reads fail part-way.
    std::function<std::unique_ptr<QFile>(const QString &path)> inputFile;

public slots:
    bool setDictionary(QString dictionaryFile);

private:
    // A name the config file cannot hold (';' or a line end) is not stored: a box
    // says why, and the old name stays.
    void refuseName(const QString &name) const;
    mutable bool refusalPending = false;
};

#endif
