/*
 * Owns LogParam pointers in a heap vector that a move or release can leave null. So append and
 * reserve create a new vector when there is none, while clear, size and items treat a null vector
 * as empty.
 */
#include "data/paramlist.h"

#include "data/logparam.h"

ParamList::ParamList() : list(new QVector<LogParam *>) {}

ParamList::~ParamList()
{
    clear();
}

ParamList::ParamList(ParamList &&other) noexcept : list(std::move(other.list)) {}

ParamList &ParamList::operator=(ParamList &&other) noexcept
{
    if (this != &other) {
        clear();
        list = std::move(other.list);
    }
    return *this;
}

LogParam *ParamList::append(std::unique_ptr<LogParam> param)
{
    if (!list)
        list.reset(new QVector<LogParam *>);
    list->append(param.get());
    // Released only after the pointer is in the vector: if the append throws, the unique_ptr still
    // deletes the parameter.
    return param.release();
}

void ParamList::reserve(int size)
{
    if (!list)
        list.reset(new QVector<LogParam *>);
    list->reserve(size);
}

void ParamList::clear()
{
    if (!list)
        return;
    qDeleteAll(*list);
    list->clear();
}

const QVector<LogParam *> &ParamList::items() const
{
    static const QVector<LogParam *> none;
    return list ? *list : none;
}

QVector<LogParam *> *ParamList::release()
{
    return list.release();
}
