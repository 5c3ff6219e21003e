#ifndef VORANTIX_OWNEDLIST_H
#define VORANTIX_OWNEDLIST_H

#include <QVector>

#include <initializer_list>
#include <memory>
#include <utility>

// A list of heap objects (parameters, config rows) that a test made or was handed:
// whatever it holds is deleted when it goes out of scope, also when a failed
// QCOMPARE or QVERIFY leaves the test function early. It is a QVector of the
// pointers, so it goes wherever such a list is read.
template <typename T>
class OwnedList : public QVector<T *>
{
public:
    OwnedList() = default;
    OwnedList(QVector<T *> items) : QVector<T *>(std::move(items)) {}
    OwnedList(std::initializer_list<T *> items) : QVector<T *>(items) {}
    OwnedList(const OwnedList &) = delete;
    OwnedList &operator=(const OwnedList &) = delete;
    OwnedList &operator=(QVector<T *> items)
    {
        qDeleteAll(*this);
        QVector<T *>::operator=(std::move(items));
        return *this;
    }
    ~OwnedList() { qDeleteAll(*this); }
};

// Deletes a heap list and the entries still in it (entries taken out are null).
struct DeleteListAndEntries
{
    template <typename T>
    void operator()(QVector<T *> *list) const
    {
        qDeleteAll(*list);
        delete list;
    }
};

// A heap list as the file layer hands it out and DataModel::setParameters takes it.
template <typename T>
using OwnedListPtr = std::unique_ptr<QVector<T *>, DeleteListAndEntries>;

#endif
