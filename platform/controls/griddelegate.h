#pragma once
// Paints and edits the cells of DBGrid by the kind of their column, and
// turns Enter and Tab inside an editor into the grid's own moves.

#include <QPointer>
#include <QStyledItemDelegate>

namespace controls {

class DBGrid;

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(DBGrid* grid);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    QWidget* openEditor() const { return m_editor; }
    // Whether the editor opened next goes on from the end of its figure
    // (F2, a double-click) rather than having it replaced.
    void setEntryAtEnd(bool atEnd);

    // The text the operator sees in an editor.
    static QString editorText(const QWidget* editor);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    DBGrid* m_grid;
    mutable bool m_refused = false;
    bool m_goOnAtEnd = false;
    mutable QPointer<QWidget> m_editor;
};

} // namespace controls
