#ifndef VORANTIX_PARAMLIST_H
#define VORANTIX_PARAMLIST_H

#include <QVector>

#include <memory>

class LogParam;

// The owner of a freshly read list of parameters until it is handed over. The file
// layer keeps its list as a plain heap QVector of pointers (FileOperations::params),
// so `release` gives it in that form; whatever is not released is deleted here, on
// every failure, cancel or exception alike.
class ParamList
{
public:
    ParamList();
    ~ParamList();
    ParamList(ParamList &&other) noexcept;
    ParamList &operator=(ParamList &&other) noexcept;
    ParamList(const ParamList &) = delete;
    ParamList &operator=(const ParamList &) = delete;

    // Takes ownership of the parameter and returns it.
    LogParam *append(std::unique_ptr<LogParam> param);
    void reserve(int size);
    // Deletes every parameter; the list is then empty.
    void clear();

    int size() const { return list ? list->size() : 0; }
    bool isEmpty() const { return size() == 0; }
    LogParam *at(int i) const { return list->at(i); }
    // The parameters, still owned here.
    const QVector<LogParam *> &items() const;
    QVector<LogParam *>::const_iterator begin() const { return items().cbegin(); }
    QVector<LogParam *>::const_iterator end() const { return items().cend(); }

    // Hands the list and its parameters over; the caller deletes both. Null when
    // this owner holds no list (after a release or a move).
    QVector<LogParam *> *release();

private:
    std::unique_ptr<QVector<LogParam *>> list;
};

#endif
