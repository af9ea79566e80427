/*
 * Keeps a head list's rows as the Head values read from the store, with a bit set per row saying
 * which of the entry text and the three head roles hold a value, and builds each entry's text only
 * when data() is asked for it. setHeads replaces every row in one model reset, while insertRows,
 * setData and removeRows change rows one at a time, as a combo box does when items are added to
 * it. Roles other than the text and the three head roles are kept in a hash per row.
 */
#include "headlistmodel.h"

void HeadListModel::setHeads(QList<HeadListStore::Head> heads, bool longForm)
{
    beginResetModel();
    m_longForm = longForm;
    m_rows.clear();
    m_rows.reserve(heads.size());
    for (HeadListStore::Head &h : heads)
        m_rows.append({std::move(h), QString(), quint8(IcGiven | AkaunIdGiven | NameGiven), {}});
    endResetModel();
}

int HeadListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HeadListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A text set through setData takes the place of the built entry, even when the row also
        // holds a head.
        if (r.given & TextGiven)
            return r.text;
        if (r.given & IcGiven) // a head as read
            return m_longForm ? HeadListStore::longEntry(r.head) : HeadListStore::shortEntry(r.head);
        return {};
    case HeadListStore::IcRole:
        return r.given & IcGiven ? QVariant(r.head.ic) : QVariant();
    case HeadListStore::AkaunIdRole:
        return r.given & AkaunIdGiven ? QVariant(r.head.akaunid) : QVariant();
    case HeadListStore::NameRole:
        return r.given & NameGiven ? QVariant(r.head.nama) : QVariant();
    default:
        // A role never set gives an invalid QVariant.
        return r.other.value(role);
    }
}

bool HeadListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return false;
    Row &r = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        r.text = value.toString();
        r.given |= TextGiven;
        break;
    case HeadListStore::IcRole:
        r.head.ic = value.toString();
        r.given |= IcGiven;
        break;
    case HeadListStore::AkaunIdRole:
        r.head.akaunid = value.toString();
        r.given |= AkaunIdGiven;
        break;
    case HeadListStore::NameRole:
        r.head.nama = value.toString();
        r.given |= NameGiven;
        break;
    default:
        r.other.insert(role, value);
        break;
    }
    emit dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags HeadListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

bool HeadListModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // A row equal to the row count is accepted, so rows can be appended at the end.
    if (parent.isValid() || row < 0 || row > m_rows.size() || count < 1)
        return false;
    beginInsertRows(parent, row, row + count - 1);
    // New rows have no flags set, so they show no text and give invalid values for the head roles
    // until setData fills them.
    m_rows.insert(row, count, Row{});
    endInsertRows();
    return true;
}

bool HeadListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // The whole range must lie inside the list; a range running past the end removes nothing.
    if (parent.isValid() || row < 0 || count < 1 || row + count > m_rows.size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    m_rows.remove(row, count);
    endRemoveRows();
    return true;
}
