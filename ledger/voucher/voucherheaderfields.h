#pragma once
// The voucher form's header and footer: the title, the voucher's number, date
// and attachments above the lines, the preparer, reviewer and poster below
// them. What is typed into the header goes straight into the voucher (a new
// voucher's number following its date into the current period); show() puts
// the voucher's header back into the fields without that, take() reads the
// fields as they stand, a half-typed figure included.

#include "ledger/rules/voucher.h"

#include <QObject>

class QHBoxLayout;
class QLabel;
class QSpinBox;
class QWidget;

namespace controls {
class DateEdit;
}

namespace ledger {

class VoucherHeaderFields : public QObject {
    Q_OBJECT
public:
    // The fields are made on `window`, in the order the keyboard walks them.
    VoucherHeaderFields(Voucher& voucher, QWidget* window);

    QLabel* title() const { return m_title; }
    // Number, date and attachments in one row.
    QHBoxLayout* fieldsRow() const { return m_fields; }
    // Poster, reviewer and preparer in one row, made on `window` (below the
    // lines, so made after them).
    QHBoxLayout* makePeopleRow(QWidget* window);

    QSpinBox* number() const { return m_number; }
    controls::DateEdit* date() const { return m_date; }
    QSpinBox* attachments() const { return m_attachments; }
    QLabel* preparer() const { return m_preparer; }
    QLabel* reviewer() const { return m_reviewer; }
    QLabel* poster() const { return m_poster; }

    // The voucher's header into the fields.
    void show();
    // The fields into the voucher's header.
    void take();
    void showPeople(const QString& preparer, const QString& reviewer, const QString& poster);
    // The people of a stored voucher's first line, nobody for none.
    void showPeopleOf(const VoucherLine* first);

private:
    Voucher& m_voucher;
    QLabel* m_title;
    QHBoxLayout* m_fields;
    QSpinBox* m_number;
    controls::DateEdit* m_date;
    QSpinBox* m_attachments;
    QLabel* m_preparer = nullptr;
    QLabel* m_reviewer = nullptr;
    QLabel* m_poster = nullptr;
    // Set while the fields are filled from the voucher.
    bool m_guard = false;
};

} // namespace ledger
