#include "platform/controls/griddelegate.h"

#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"
#include "platform/controls/gridmodel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

namespace controls {

namespace {

const GridModel* gridModel(const QModelIndex& index) {
    return qobject_cast<const GridModel*>(index.model());
}

// Set on a number cell's editor opened by F2 or a double-click.
constexpr char kFigureAtEnd[] = "figureAtEnd";

// The decimals a display pattern shows ("#.######" six, "###" none).
int patternDecimals(const QString& pattern) {
    const QString first = pattern.section(u';', 0, 0);
    const qsizetype point = first.indexOf(u'.');
    if (point < 0)
        return 0;
    int places = 0;
    for (qsizetype i = point + 1; i < first.size(); ++i)
        if (first[i] == u'0' || first[i] == u'#')
            ++places;
    return places;
}

} // namespace

GridDelegate::GridDelegate(DBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
    const GridModel* model = gridModel(index);
    if (!model)
        return nullptr;
    const Column& col = model->column(index.column());
    QWidget* editor = nullptr;
    switch (col.kind) {
    case ColumnKind::Check:
        return nullptr;
    case ColumnKind::Currency: {
        auto* e = new CurrencyEdit(parent);
        e->setDecimals(col.decimals);
        e->setDisplayFormat(col.displayFormat);
        e->setFieldName(col.caption);
        // F2 and a double-click go on from the figure's end; any other way
        // into the cell has the figure replaced by what is typed.
        e->setGoOnAtEnd(m_goOnAtEnd);
        editor = e;
        break;
    }
    case ColumnKind::Date: {
        auto* e = new DateEdit(parent);
        // Keys reach the inner edit, so the grid's moves are watched there.
        e->edit()->installEventFilter(const_cast<GridDelegate*>(this));
        editor = e;
        break;
    }
    case ColumnKind::PickList: {
        auto* e = new QComboBox(parent);
        e->setEditable(!col.pickOnly);
        e->addItems(col.pickItems);
        editor = e;
        break;
    }
    case ColumnKind::Lookup: {
        auto* e = new LookupEdit(parent);
        if (col.lookupModel)
            e->setLookup(col.lookupModel, col.lookupKeyField, col.lookupListField);
        editor = e;
        break;
    }
    case ColumnKind::Mask:
    case ColumnKind::Button: {
        QLineEdit* e = nullptr;
        if (col.editorHasButton()) {
            auto* b = new ButtonEdit(parent);
            const int column = index.column();
            connect(b, &ButtonEdit::buttonClicked, m_grid,
                    [grid = m_grid, column] { emit grid->buttonClicked(grid->currentRow(), column); });
            e = b;
        } else {
            e = new MaskEdit(parent);
            // A number typed as text keeps to the rules of every figure.
            if (col.inputMask.isEmpty() && !col.displayFormat.isEmpty()) {
                auto* figure =
                    new FigureEntry(e, FigureEntry::amountDigits(), patternDecimals(col.displayFormat));
                figure->setField(col.caption);
                e->setProperty(kFigureAtEnd, m_goOnAtEnd);
            }
        }
        if (!col.inputMask.isEmpty())
            e->setInputMask(col.inputMask);
        if (col.maxLength > 0)
            e->setMaxLength(col.maxLength);
        e->setAlignment(col.alignment);
        editor = e;
        break;
    }
    }
    editor->setAutoFillBackground(true);
    m_editor = editor;
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QVariant raw = index.data(Qt::EditRole);
    if (auto* e = qobject_cast<CurrencyEdit*>(editor)) {
        const auto exact = exactDecimal(raw);
        e->setValue(exact ? Money::fromCents(roundedQuotient(exact->first, 10000)) : Money());
        e->selectAll();
    } else if (auto* e = qobject_cast<DateEdit*>(editor)) {
        e->setDate(raw.toDate());
    } else if (auto* e = qobject_cast<LookupEdit*>(editor)) {
        e->setValue(raw);
    } else if (auto* e = qobject_cast<QComboBox*>(editor)) {
        e->setCurrentText(raw.toString());
    } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
        e->setText(index.data(Qt::DisplayRole).toString());
        if (auto* figure = e->findChild<FigureEntry*>(QString(), Qt::FindDirectChildrenOnly)) {
            // The figure as it is typed, without its grouping.
            e->setText(e->text().remove(u','));
            if (e->property(kFigureAtEnd).toBool())
                QMetaObject::invokeMethod(figure, &FigureEntry::goOnAtEnd, Qt::QueuedConnection);
            else
                figure->replaceWhole();
        }
    }
}

void GridDelegate::setEntryAtEnd(bool atEnd) {
    m_goOnAtEnd = atEnd;
}

QString GridDelegate::editorText(const QWidget* editor) {
    if (auto* e = qobject_cast<const DateEdit*>(editor))
        return e->isEmpty() ? QString() : e->date().toString(QStringLiteral("yyyy-MM-dd"));
    if (auto* e = qobject_cast<const QComboBox*>(editor))
        return e->currentText();
    if (auto* e = qobject_cast<const QLineEdit*>(editor))
        return e->text();
    return {};
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    const GridModel* grid = gridModel(index);
    if (!grid)
        return;
    const QString text = editorText(editor);
    m_refused = !m_grid->validateCell(index.row(), index.column(), text);
    if (m_refused) {
        setEditorData(editor, index);
        return;
    }
    QVariant value;
    if (auto* e = qobject_cast<CurrencyEdit*>(editor)) {
        if (!e->accept()) {
            m_refused = true;
            return;
        }
        value = QVariant::fromValue(e->value());
    } else if (auto* e = qobject_cast<DateEdit*>(editor)) {
        value = e->isEmpty() ? QVariant() : QVariant(e->date());
    } else if (auto* e = qobject_cast<LookupEdit*>(editor)) {
        value = e->value();
    } else {
        value = text;
    }
    if (value != index.data(Qt::EditRole))
        model->setData(index, value, Qt::EditRole);
    m_grid->cellWasEdited(index.row(), index.column(), text);
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

void GridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Row and column colours are for the rows at rest; a selected cell keeps
    // the highlight so the operator sees where the cursor is.
    if (option->state & QStyle::State_Selected)
        option->backgroundBrush = QBrush();
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event) {
    // The date edit's inner field is watched too; its owner is the editor
    // the view knows, for focus changes and Escape as for everything else.
    if (auto* inner = qobject_cast<QWidget*>(object); inner && qobject_cast<DateEdit*>(inner->parentWidget()))
        object = inner->parentWidget();
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The editor's button pressed from the keyboard, the editor kept.
        if (auto* buttonEdit = qobject_cast<ButtonEdit*>(object);
            buttonEdit && ButtonEdit::isButtonKey(key)) {
            emit buttonEdit->buttonClicked();
            return true;
        }
        const int k = key->key();
        const bool move =
            k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Tab || k == Qt::Key_Backtab;
        if (move) {
            if (m_grid->handleKeyHook(key))
                return true;
            QWidget* editor = qobject_cast<QWidget*>(object);
            m_refused = false;
            emit commitData(editor);
            if (m_refused)
                return true; // the old value is back in the editor; stay in it
            emit closeEditor(editor, NoHint);
            const bool back = k == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            const bool tab = k == Qt::Key_Tab || k == Qt::Key_Backtab;
            if (tab && (key->modifiers() & Qt::ControlModifier)) {
                m_grid->leave(!back);
                return true;
            }
            const bool moved = back ? m_grid->stepPrevious() : m_grid->stepNext();
            // Tab from the last cell, where no row can follow, goes on to
            // the window's next field.
            if (!moved && tab)
                m_grid->leave(!back);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace controls
