#pragma once
// The desk calculator: one non-modal window that stays on top, with a keypad,
// its display, copy and paste of the display value.

#include <QMainWindow>

class QAction;
class QLineEdit;
class QPushButton;

// The calculator's arithmetic, keyed like the keypad: digits, '.', the four
// operators, '=', '%', 'n' (sign), 'r' (square root), 'i' (reciprocal), 'C'
// (clear all), 'E' (clear entry), 'B' (back space).
class CalcEngine {
public:
    // False when the key was refused (an input error: division by zero, a
    // root of a negative number, an unknown key).
    bool press(QChar key);
    QString display() const { return m_display; }
    // Puts a number into the display as if typed; false (and nothing
    // changed) when the text is not a number.
    bool paste(const QString& text);

private:
    double entryValue() const;
    bool apply(double right);
    void showValue(double v);

    QString m_display = QStringLiteral("0");
    double m_acc = 0;
    QChar m_pending;
    bool m_newEntry = true;
    bool m_error = false;
};

class Tcalcu : public QMainWindow {
    Q_OBJECT
public:
    explicit Tcalcu(QWidget* parent = nullptr);

    QLineEdit* dxCalcDisplay1 = nullptr;
    QPushButton* key(QChar k) const;
    QAction* action(const QString& name) const;
    CalcEngine& engine() { return m_engine; }

    void copyValue();
    // Pastes the clipboard text when it is a number; anything else changes nothing.
    void pasteValue();
    void press(QChar k);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Style { Standard, Flat, UltraFlat };
    void setButtonStyle(Style style);
    void applyLook();

    CalcEngine m_engine;
    QList<QPushButton*> m_keys;
    Style m_style = Style::Standard;
    bool m_frames = true;
    bool m_focusRect = false;
    bool m_beep = true;
};
