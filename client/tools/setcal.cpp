/*
 * A pocket-calculator dialog that works left to right and can write its result into a dataset
 * field. Press turns each key caption into a digit, point, backspace, sign, clear or operator
 * step; these edit the typed operand and the pending operator, then showOperand redraws the
 * display. The first "=" that gives a result turns the equal button into 确认 when a field is set,
 * and the next "=" stores the shown number and accepts the dialog. Division by zero or an
 * over-long result puts the pad into an error state that only Clear leaves. Keyboard keys click
 * the matching buttons, so typed and clicked input take the same path.
 */
#include "client/tools/setcal.h"

#include "client/data/dataset.h"
#include "client/data/format.h"
#include "client/forms/fieldtools.h"
#include "common/values.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace sylvar::client {

namespace {

// An operand holds at most this many characters (digits and the point).
constexpr int kOperandLength = 15;

const QString kEqual = QStringLiteral("=");
const QString kConfirm = QStringLiteral("确认");
const QString kError = QStringLiteral("Errore");

const QColor kDigitColour(0, 0, 128); // navy
const QColor kOperatorColour(Qt::blue);
const QColor kClearColour(Qt::red);

// A number rounded to three decimals as the pad shows it.
double roundShown(double value) {
    // The value goes through the three-decimal display format and is parsed back, so later steps
    // and the accumulator use the number the pad shows; for example 2/3 becomes 0.667.
    return FormatFloat(QStringLiteral("0.###"), value).toDouble();
}

// The number in general notation with fifteen significant digits, the
// exponent written as "E15": a result whose text is 16 characters or more is
// too long for the pad.
QString generalText(double value) {
    // QString::number writes the exponent as "e+15" or "e-05"; the next lines replace it with "E"
    // plus the bare integer, so 1234567890123456 becomes "1.23456789012346E15" (19 characters).
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(u'e');
    if (e >= 0)
        text = text.left(e) + u'E' + QString::number(text.mid(e + 1).toInt());
    return text;
}

} // namespace

TfrmSetCal::TfrmSetCal(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSetCal"));
    setWindowTitle(QStringLiteral("计算器"));

    DisplayPanel = new QLabel(QStringLiteral("0"), this);
    DisplayPanel->setObjectName(QStringLiteral("DisplayPanel"));
    DisplayPanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DisplayPanel->setFrameShape(QFrame::Panel);
    DisplayPanel->setFrameShadow(QFrame::Sunken);
    DisplayPanel->setAutoFillBackground(true);
    DisplayPanel->setBackgroundRole(QPalette::Base);
    DisplayPanel->setMargin(3);
    QFont bold = DisplayPanel->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    DisplayPanel->setFont(bold);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(DisplayPanel, 0, 0, 1, 4);

    // Builds one coloured, bold, unfocusable button in the grid and wires its click to Press with
    // the button's caption.
    const auto button = [this, layout](const QString& caption, const QString& name, const QColor& colour, int row,
                                       int column, int columns = 1) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setFocusPolicy(Qt::NoFocus); // the pad takes the keys itself
        b->setAutoDefault(false);
        // Each column is 44 pixels wide and the layout spacing between columns is 4 pixels, so the
        // two-column "=" button is 44*2+4 = 92 pixels and lines up with the keys above it.
        b->setFixedSize(44 * columns + 4 * (columns - 1), 30);
        QPalette palette = b->palette();
        palette.setColor(QPalette::ButtonText, colour);
        b->setPalette(palette);
        QFont font = b->font();
        font.setBold(true);
        b->setFont(font);
        layout->addWidget(b, row, column, 1, columns);
        // btnEqual is compared when the click happens, after it has been assigned. The equal
        // button always sends "=", even while it reads 确认, so operatorKey decides between giving a
        // result and storing it.
        connect(b, &QPushButton::clicked, this, [this, b] { Press(b == btnEqual ? kEqual : b->text()); });
        return b;
    };
    // A null cell leaves that grid place to a key added below: the point and the sign take row 4
    // beside "0".
    const char* const pad[4][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"0", nullptr, nullptr}};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (!pad[row][column])
                continue;
            // The digit is read from the caption's first character, so Buttons[d] holds the key
            // for digit d.
            const int d = pad[row][column][0] - '0';
            Buttons[d] = button(QString::number(d), QStringLiteral("Button%1").arg(d), kDigitColour, row + 1, column);
        }
    }
    btnPoint = button(QStringLiteral("."), QStringLiteral("btnPoint"), kDigitColour, 4, 1);
    btnSign = button(QStringLiteral("+/-"), QStringLiteral("btnSign"), kOperatorColour, 4, 2);
    btnDivide = button(QStringLiteral("/"), QStringLiteral("btnDivide"), kOperatorColour, 1, 3);
    btnMultiply = button(QStringLiteral("*"), QStringLiteral("btnMultiply"), kOperatorColour, 2, 3);
    btnMinus = button(QStringLiteral("-"), QStringLiteral("btnMinus"), kOperatorColour, 3, 3);
    btnPlus = button(QStringLiteral("+"), QStringLiteral("btnPlus"), kOperatorColour, 4, 3);
    btnClear = button(QStringLiteral("C"), QStringLiteral("btnClear"), kClearColour, 5, 0);
    // The backspace key uses the dialog's ordinary button text colour rather than one of the pad
    // colours.
    btnBack = button(QStringLiteral("<-"), QStringLiteral("btnBack"), palette().color(QPalette::ButtonText), 5, 1);
    btnEqual = button(kEqual, QStringLiteral("btnEqual"), kOperatorColour, 5, 2, 2);
    // A fixed-size constraint keeps the dialog exactly as large as the buttons and the display
    // need.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Clear();
}

bool TfrmSetCal::Execute(ClientDataSet& dataSet, const QString& fieldName, const QRect& box) {
    // A field that takes no input gets no target, so the pad only calculates and "=" never turns
    // into 确认.
    Prepare(FieldTakesInput(dataSet, fieldName) ? &dataSet : nullptr, fieldName);
    // The size is settled first so that PlaceToolWindow can place the dialog by its real size.
    adjustSize();
    PlaceToolWindow(this, box);
    return exec() == QDialog::Accepted;
}

void TfrmSetCal::Prepare(ClientDataSet* dataSet, const QString& fieldName) {
    dataSet_ = dataSet;
    // Without a dataset the field name is dropped as well, so store never looks up a field by
    // itself.
    fieldName_ = dataSet ? fieldName : QString();
    Clear();
}

void TfrmSetCal::Clear() {
    setConfirming(false);
    mode_ = Mode::Ready;
    accumulator_ = 0;
    // A pending "=" makes the next operator key take the typed operand as it stands, with no
    // arithmetic.
    pending_ = u'=';
    negative_ = false;
    operand_ = QStringLiteral("0");
    DisplayPanel->setText(QStringLiteral("0"));
}

void TfrmSetCal::Press(const QString& key) {
    // Keys are matched by caption; any other text falls through every branch and does nothing.
    if (key.size() == 1 && key[0].isDigit())
        digit(key[0]);
    else if (key == QStringLiteral("."))
        point();
    else if (key == QStringLiteral("<-"))
        backspace();
    else if (key == QStringLiteral("+/-")) {
        if (mode_ == Mode::Error)
            return;
        // The sign also flips a result shown in Ready mode; the next operator key then takes that
        // negated number.
        negative_ = !negative_;
        showOperand();
    } else if (key == QStringLiteral("C"))
        Clear();
    else if (key == kConfirm)
        operatorKey(u'=');
    else if (key.size() == 1 && QStringLiteral("/*-+=").contains(key[0]))
        operatorKey(key[0]);
}

void TfrmSetCal::digit(QChar d) {
    if (mode_ == Mode::Error)
        return;
    // The first digit after a result or a clear starts a fresh positive operand instead of
    // appending.
    if (mode_ == Mode::Ready) {
        mode_ = Mode::Entering;
        negative_ = false;
        operand_ = d;
    } else if (operand_.size() < kOperandLength) {
        // A lone "0" is replaced, so typing 0 then 5 gives "5", not "05"; "0." is not a lone zero
        // and keeps its digits.
        if (operand_ == QStringLiteral("0"))
            operand_ = d;
        else
            operand_ += d;
    }
    showOperand();
}

void TfrmSetCal::point() {
    if (mode_ == Mode::Error)
        return;
    // A point typed first starts the operand as "0.", for example "." then "5" gives "0.5".
    if (mode_ == Mode::Ready) {
        mode_ = Mode::Entering;
        negative_ = false;
        operand_ = QStringLiteral("0");
    }
    // A second point is ignored, as is a point once the operand is already 15 characters long.
    if (!operand_.contains(u'.') && operand_.size() < kOperandLength)
        operand_ += u'.';
    showOperand();
}

void TfrmSetCal::backspace() {
    if (mode_ == Mode::Error)
        return;
    // Only a number being typed can be shortened; a shown result is just redrawn. Removing the
    // last character leaves "0", while negative_ keeps its value.
    if (mode_ == Mode::Entering) {
        operand_.chop(1);
        if (operand_.isEmpty())
            operand_ = QStringLiteral("0");
    }
    showOperand();
}

void TfrmSetCal::operatorKey(QChar key) {
    // A second "=" while 确认 is showing stores the result instead of calculating again.
    if (key == u'=' && confirming_) {
        store();
        return;
    }
    // Any other key withdraws 确认, so Enter stores only right after "=".
    setConfirming(false);
    if (mode_ == Mode::Error)
        return;
    double value = operand_.toDouble();
    if (negative_)
        value = -value;
    // Example: 12, "+", 3, "=" adds: the second key finds pending "+" and accumulator 12 and gives
    // 15. The result is then stored as accumulator 15, pending "=" and operand "15.00", and the
    // display shows "15".
    if (mode_ == Mode::Entering) {
        mode_ = Mode::Ready;
        switch (pending_.unicode()) {
        case u'*':
            value = accumulator_ * value;
            break;
        case u'+':
            value = accumulator_ + value;
            break;
        case u'-':
            value = accumulator_ - value;
            break;
        case u'/':
            // Dividing by zero puts the pad in Error mode, and the accumulator keeps its previous
            // value.
            if (value == 0) {
                fail();
                return;
            }
            value = accumulator_ / value;
            break;
        default: // "=": the value as typed
            break;
        }
    }
    // Right after another operator key no arithmetic is done: this key
    // replaces the pending one.
    value = roundShown(value);
    // The accumulator keeps the signed value, while the operand keeps only its magnitude with the
    // sign in negative_, as while typing.
    accumulator_ = value;
    pending_ = key;
    negative_ = value < 0;
    // A result whose general-notation text is 16 characters or longer, such as 1234567890123456,
    // puts the pad in Error mode instead of being shown.
    if (generalText(std::fabs(value)).size() >= 16) {
        fail();
        return;
    }
    // Two decimals, halves away from zero as every amount of the system.
    operand_ = FormatFloat(QStringLiteral("0.00"), std::fabs(value));
    showOperand();
    // Without a field there is nothing to confirm: "=" stays "=".
    if (key == u'=' && dataSet_)
        setConfirming(true);
}

void TfrmSetCal::store() {
    // The field is checked again when the number is stored; if it no longer takes input, nothing
    // is written but the dialog is still accepted.
    if (dataSet_ && FieldTakesInput(*dataSet_, fieldName_)) {
        // The stored value is parsed from the display text, so the field gets exactly the number
        // shown.
        const double shown = DisplayPanel->text().toDouble();
        dataSet_->Edit();
        dataSet_->FieldByName(fieldName_).SetValue(shown);
    }
    accept();
}

void TfrmSetCal::setConfirming(bool confirming) {
    confirming_ = confirming;
    btnEqual->setText(confirming ? kConfirm : kEqual);
}

void TfrmSetCal::showOperand() {
    // While typing, the operand is shown character for character, so a trailing point or trailing
    // zeros stay visible.
    if (mode_ == Mode::Entering) {
        // The sign shows while the number is typed, though it only counts at
        // the next operator key.
        DisplayPanel->setText(negative_ ? QStringLiteral("-") + operand_ : operand_);
        return;
    }
    // A result (or nothing) is shown as the number it stands for.
    const double value = operand_.toDouble();
    // A zero is never shown with a minus sign: operand "0.00" with negative_ set displays "0".
    DisplayPanel->setText(FormatFloat(QStringLiteral("0.###"), negative_ && value != 0 ? -value : value));
}

void TfrmSetCal::fail() {
    mode_ = Mode::Error;
    // 确认 is withdrawn so that Enter cannot store while the error text is showing.
    setConfirming(false);
    DisplayPanel->setText(kError);
}

void TfrmSetCal::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    // Enter clicks the equal button, so it gives a result or stores it exactly as a click would.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        btnEqual->click();
        return;
    case Qt::Key_Backspace:
        btnBack->click();
        return;
    case Qt::Key_Escape:
        // Escape closes the pad without storing anything, and exec returns false.
        reject();
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (text.size() == 1) {
        const QChar c = text[0];
        QPushButton* pressed = nullptr;
        // A digit key finds its button by its object name, "Button" followed by the digit.
        if (c >= u'0' && c <= u'9')
            pressed = findChild<QPushButton*>(QStringLiteral("Button") + c); // Button0 … Button9
        else if (c == u'.' || QString(c) == QLocale().decimalPoint())
            pressed = btnPoint;
        else if (c == u'_')
            pressed = btnSign;
        else if (c == u'C' || c == u'c')
            pressed = btnClear;
        else if (c == u'/')
            pressed = btnDivide;
        else if (c == u'*')
            pressed = btnMultiply;
        else if (c == u'-')
            pressed = btnMinus;
        else if (c == u'+')
            pressed = btnPlus;
        else if (c == u'=')
            pressed = btnEqual;
        if (pressed) {
            pressed->click();
            return;
        }
    }
    // Keys the pad does not use go on to the dialog's own handling.
    QDialog::keyPressEvent(event);
}

TfrmSetCal* ShowCalculatorPad() {
    // The QPointer becomes null if the pad is deleted, so a later call creates a new one.
    static QPointer<TfrmSetCal> pad;
    if (!pad) {
        pad = new TfrmSetCal;
        pad->setAttribute(Qt::WA_QuitOnClose, false); // closing the main window still ends the program
        // The pad has no parent, so it is deleted when the application shuts down.
        qAddPostRoutine([] { delete pad.data(); });
        pad->adjustSize();
        // The pad is centred on the primary screen only when it is created; after that it keeps
        // wherever the user moved it.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            pad->move(screen->availableGeometry().center() - pad->rect().center());
    }
    // A pad that is already open keeps its calculation; only a hidden pad is cleared and detached
    // from any field.
    if (!pad->isVisible()) {
        pad->Prepare(nullptr);
        pad->show();
    }
    pad->raise();
    pad->activateWindow();
    return pad;
}

} // namespace sylvar::client
