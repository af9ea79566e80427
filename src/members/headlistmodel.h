#pragma once

#include "members/headliststore.h"

#include <QAbstractListModel>
#include <QHash>

// The rows of a head list, held as the heads read: an entry's text is made when the list asks
// for it, so that filling a list with every head costs little more than reading them. Rows can
// also be added, changed and removed one by one, as in any combo box.
class HeadListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Every row replaced by the heads, in short or long entries.
    void setHeads(QList<HeadListStore::Head> heads, bool longForm);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

private:
    struct Row {
        HeadListStore::Head head;
        QString text;     // the entry as set, when set
        quint8 given = 0; // which of the text and the three roles hold a value
        QHash<int, QVariant> other;
    };
    enum Given : quint8 { TextGiven = 1, IcGiven = 2, AkaunIdGiven = 4, NameGiven = 8 };

    QList<Row> m_rows;
    bool m_longForm = false;
};
