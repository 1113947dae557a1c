#pragma once
// 计算器: the calculator pad F4 (or Alt+Down) opens on a numeric field, and
// the main window's 计算器 without a field. It works left to right as a
// pocket calculator: "=" shows the result and turns into 确认; pressing it
// again (or Enter) stores the number shown into the field and closes.

#include <QDialog>
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;

namespace sylvar::client {

class ClientDataSet;

class TfrmSetCal : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetCal(QWidget* parent = nullptr);

    // Works out a number for the field: prepares the pad, places it next to
    // `box` (the global rectangle of the control that shows the field) and
    // shows it modally. True when 确认 stored a number. A field that takes no
    // input gets nothing: the pad still calculates.
    bool Execute(ClientDataSet& dataSet, const QString& fieldName, const QRect& box);
    // What Execute does before it shows the pad: the target (nullptr: none)
    // and a cleared pad. The field's value is not taken over.
    void Prepare(ClientDataSet* dataSet, const QString& fieldName = {});

    // One key of the pad by its caption: "0" … "9", ".", "+/-", "C", "<-",
    // "/", "*", "-", "+", "=" (also when it reads 确认).
    void Press(const QString& key);
    // The pad as on show: 0, nothing pending.
    void Clear();

    QLabel* DisplayPanel;
    QPushButton* Buttons[10]; // Button0 … Button9
    QPushButton* btnPoint;
    QPushButton* btnSign;
    QPushButton* btnClear;
    QPushButton* btnBack;
    QPushButton* btnDivide;
    QPushButton* btnMultiply;
    QPushButton* btnMinus;
    QPushButton* btnPlus;
    QPushButton* btnEqual; // "=", or "确认" right after a result

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Mode { Ready, Entering, Error };

    void digit(QChar d);
    void point();
    void backspace();
    void operatorKey(QChar key);
    void store();
    void setConfirming(bool confirming);
    void showOperand();
    void fail();

    ClientDataSet* dataSet_ = nullptr;
    QString fieldName_;

    QString operand_;       // digits and the point, without sign
    bool negative_ = false; // applies to the operand at the next operator key
    double accumulator_ = 0;
    QChar pending_;         // * + - / =
    Mode mode_ = Mode::Ready;
    bool confirming_ = false;
};

// The pad of the main window's 计算器: one for the run, without a field,
// shown beside the other windows (not modal) and brought forward on a second
// request. Cleared when it shows again after being closed.
TfrmSetCal* ShowCalculatorPad();

} // namespace sylvar::client
