#pragma once
// A data-set model for an editable grid whose rows are fixed by what was
// read: typing changes a row's values, but no row is added or deleted.

#include "platform/db/dataset_model.h"

class KeptRowsModel : public db::DatasetModel {
public:
    using db::DatasetModel::DatasetModel;
    bool insertRows(int, int, const QModelIndex& = {}) override { return false; }
    bool removeRows(int, int, const QModelIndex& = {}) override { return false; }
};
