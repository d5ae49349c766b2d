#pragma once
// Stand-alone editors of the windows; the grid uses the same ones in its cells.

#include "platform/money/money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>

#include <optional>

class QAbstractItemModel;
class QAction;
class QKeyEvent;
class QLabel;
class QDateEdit;
class QToolButton;

namespace controls {

// A spin box whose value changes only by its arrows (and the arrow keys);
// typed digits become the value when they are accepted (Enter or leaving it).
class SpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);
    // The range of the year pickers.
    static constexpr int kFirstYear = 1900;
    static constexpr int kLastYear = 2050;
    void setYearRange() { setRange(kFirstYear, kLastYear); }
};

// A date that may also be empty, with a button that sets today. A date is
// typed as "2024-03-15" (or 20240315), also into an empty one, and taken
// whole however the field was entered (Tab, a click, Ctrl+A): the first digit
// typed starts it from the year. Arrows, Home and End choose a part to type
// into alone. Tab goes on to the next field.
class DateEdit : public QWidget {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    // An invalid date when empty.
    QDate date() const;
    void setDate(const QDate& date);
    bool isEmpty() const { return !date().isValid(); }
    void clear() { setDate(QDate()); }

    QDateEdit* edit() const { return m_edit; }
    QToolButton* todayButton() const { return m_today; }

public slots:
    void setToday();

signals:
    void dateChanged(const QDate& date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDateEdit* m_edit;
    QToolButton* m_today;
    // The part of the date the last digit was typed into, -1 after any other key.
    int m_digitSection = -1;
    // Entered (by the keyboard or a click) or selected whole, and not typed
    // into since: the next digit starts the date from its year.
    bool m_fresh = true;
};

// How a figure (an amount, a count) is typed, the same in every field and
// grid cell that holds one, as in a spreadsheet. A figure the operator has
// not begun typing into stands selected whole: a key replaces it, and a
// click on it leaves it selected whole. F2 or a double-click goes on from the
// figure's end. A key that would give the figure more digits before the
// point, or more decimals, than the field keeps is not taken, and a note at
// the field says so, naming it. It watches the line edit it is made for.
class FigureEntry : public QObject {
    Q_OBJECT
public:
    // Up to `digits` digits before the point and `decimals` after it.
    FigureEntry(QLineEdit* edit, int digits, int decimals);

    void setLimits(int digits, int decimals);
    int digits() const { return m_digits; }
    int decimals() const { return m_decimals; }
    // The field's name in the note ("基本工资"); unset, the text of the
    // label that names the edit (its buddy), without the colon.
    void setField(const QString& name) { m_field = name; }
    QString field() const;
    // An editor that draws no caret (the voucher's digit cells): a click
    // never puts the caret inside the figure.
    void setCaretHidden(bool hidden) { m_caretHidden = hidden; }

    // The figure selected whole: the next key replaces it.
    void replaceWhole();
    // The caret after the figure's last character, nothing selected.
    void goOnAtEnd();
    // Whether the operator has not begun typing into the figure.
    bool isFresh() const { return m_fresh; }

    // Whether `text` may stand in the field while it is typed.
    bool fits(const QString& text) const;
    // The note shown when a key is not taken.
    QString note() const;
    // Shows `note` at the field for a while, until the field is left or
    // a key is taken.
    void tell(const QString& note);
    // The note shown now at any field; empty when none is.
    static QString shownNote();

    // The digits before the point of the range of every stored amount
    // (Money::amountLimit()).
    static int amountDigits();
    // An amount as it is typed: no grouping, no trailing zero decimals
    // ("8000", "400.5", "-3"); empty for zero when `zeroEmpty`.
    static QString plainText(Money value, bool zeroEmpty = false);

signals:
    // A key was not taken, or a value refused; `note` was shown.
    void refused(const QString& note);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Validator;
    void hideNote();

    QLineEdit* m_edit;
    Validator* m_validator;
    QPointer<QLabel> m_note;
    QPointer<QTimer> m_noteTimer;
    QString m_field;
    int m_digits = 10;
    int m_decimals = 2;
    bool m_fresh = true;
    bool m_caretHidden = false;
    // A press on a fresh figure, eaten until its release.
    bool m_pressEaten = false;
};

// An amount with a fixed number of decimals (0..2), typed by the rules of
// FigureEntry. It never holds an empty value: clearing it gives 0. While it
// has the focus it shows the plain figure; otherwise the display format.
// Text that is no number, or an amount beyond the maximum either way, is
// refused, the operator told and the former value kept.
class CurrencyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CurrencyEdit(QWidget* parent = nullptr);

    Money value() const { return m_value; }
    void setValue(Money value);

    void setDecimals(int decimals);
    int decimals() const { return m_decimals; }
    void setDisplayFormat(const QString& format);
    QString displayFormat() const { return m_format; }
    // The largest amount either way; unset, the range of every stored
    // amount (Money::amountLimit()). Its digits are those that can be typed.
    void setMaximum(std::optional<Money> maximum);
    Money maximum() const { return m_maximum; }
    // The field's name in the notes of refused keys and values.
    void setFieldName(const QString& name);
    FigureEntry* entry() const { return m_entry; }
    // How the next focus shows the figure: selected whole (the default) or
    // with the caret at its end (F2 or a double-click on a grid cell).
    void setGoOnAtEnd(bool atEnd) { m_atEnd = atEnd; }

    // Takes the typed text; false (the operator told, and the former value
    // back) when refused.
    bool accept();

signals:
    void valueChanged(Money value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showValue();
    std::optional<Money> parseText() const;

    Money m_value;
    int m_decimals = 2;
    QString m_format;
    Money m_maximum = Money::amountLimit();
    FigureEntry* m_entry;
    bool m_atEnd = false;
};

// A line edit with a button at its right end.
class ButtonEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ButtonEdit(QWidget* parent = nullptr);
    QAction* buttonAction() const { return m_button; }

    // The key that presses the button from the keyboard: Ctrl+Enter or F4.
    static bool isButtonKey(const QKeyEvent* event);

signals:
    void buttonClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* m_button;
};

// A check box whose value is 1 or 0.
class CheckEdit : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckEdit(QWidget* parent = nullptr);
    int value() const { return isChecked() ? 1 : 0; }
    // 1, "1", true and "true" check it; anything else clears it.
    void setValue(const QVariant& value);
    static bool isOn(const QVariant& value);

signals:
    void valueChanged(int value);
};

// Picks a row of another model: shows its list field, carries its key field.
class LookupEdit : public QComboBox {
    Q_OBJECT
public:
    explicit LookupEdit(QWidget* parent = nullptr);
    void setLookup(QAbstractItemModel* model, const QString& keyField, const QString& listField);

    // The key of the chosen row, invalid when none.
    QVariant value() const;
    // Chooses the row with that key; none when no row has it.
    void setValue(const QVariant& key);
    // The list text of a key, empty when no row has it.
    static QString listText(const QAbstractItemModel* model, const QString& keyField,
                            const QString& listField, const QVariant& key);

signals:
    void valueChanged(const QVariant& key);

protected:
    // Typed letters choose the next row whose shown text starts with them,
    // as in any list (Qt's own search reads the model's first column only).
    void keyPressEvent(QKeyEvent* event) override;

private:
    int rowOfKey(const QVariant& key) const;
    QPointer<QAbstractItemModel> m_model;
    int m_keyColumn = -1;
    QString m_typed;
    QElapsedTimer m_sinceTyped;
};

// Caret positions are counted in characters, so a character outside the
// basic plane counts once, as the user sees it.
int characterIndex(const QString& text, int utf16Index);
int utf16Index(const QString& text, int characterIndex);

class MaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskEdit(QWidget* parent = nullptr);
    int caretPosition() const { return characterIndex(text(), cursorPosition()); }
    void setCaretPosition(int position) { setCursorPosition(utf16Index(text(), position)); }
};

class MemoEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MemoEdit(QWidget* parent = nullptr);
    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }
    int caretPosition() const;
    void setCaretPosition(int position);
};

} // namespace controls
