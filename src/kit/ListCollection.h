#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

// A list that tells its viewers about every change, so a list control that shows it gains and loses rows at
// once. The typed collection below derives from this; views use the untyped interface.
class ListCollectionBase : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual int size() const = 0;
    // The item as a QVariant for views and item renderers.
    virtual QVariant variantAt(int index) const = 0;
    int length() const { return size(); }

signals:
    void itemAdded(int index);
    void itemRemoved(int index);
    void itemReplaced(int index);
    // The whole content changed (set, clear).
    void reset();
    // Anything changed (fires after each of the above).
    void changed();
};

template<class T>
class ListCollection : public ListCollectionBase
{
public:
    using ListCollectionBase::ListCollectionBase;

    int size() const override { return int(m_items.size()); }
    QVariant variantAt(int index) const override
    {
        if (index < 0 || index >= size())
            return {};
        return QVariant::fromValue(m_items.at(index));
    }
    bool isEmpty() const { return m_items.isEmpty(); }
    const T &at(int index) const { return m_items.at(index); }
    T &operator[](int index) { return m_items[index]; }
    bool inRange(int index) const { return index >= 0 && index < size(); }
    const QList<T> &items() const { return m_items; }
    typename QList<T>::const_iterator begin() const { return m_items.cbegin(); }
    typename QList<T>::const_iterator end() const { return m_items.cend(); }

    void append(const T &v)
    {
        m_items.append(v);
        emit itemAdded(size() - 1);
        emit changed();
    }
    void insert(int index, const T &v)
    {
        m_items.insert(index, v);
        emit itemAdded(index);
        emit changed();
    }
    void removeAt(int index)
    {
        m_items.removeAt(index);
        emit itemRemoved(index);
        emit changed();
    }
    void replace(int index, const T &v)
    {
        m_items[index] = v;
        emit itemReplaced(index);
        emit changed();
    }
    // Tells viewers that the item at `index` changed in place.
    void updated(int index)
    {
        emit itemReplaced(index);
        emit changed();
    }
    void setItems(const QList<T> &items)
    {
        m_items = items;
        emit reset();
        emit changed();
    }
    void clear() { setItems({}); }

private:
    QList<T> m_items;
};

// A list of plain values for views that need no typed access.
class VariantListCollection : public ListCollection<QVariant>
{
    Q_OBJECT
public:
    using ListCollection<QVariant>::ListCollection;
    QVariant variantAt(int index) const override { return inRange(index) ? at(index) : QVariant(); }
};
