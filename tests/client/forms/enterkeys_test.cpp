// Enter moves on over a plain form: the one filter every form of the client
// installs.

#include "client/forms/enterkeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace sylvar::client::testing {
namespace {

// A line edit, a check box, an editable combo, a grid and a button, in tab order.
struct PlainForm {
    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);
    QCheckBox* box = new QCheckBox(QStringLiteral("停用"), &window);
    QComboBox* combo = new QComboBox(&window);
    QTableWidget* grid = new QTableWidget(2, 2, &window);
    QPushButton* button = new QPushButton(QStringLiteral("确定"), &window);
    int clicks = 0;

    PlainForm() {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : std::initializer_list<QWidget*>{edit, box, combo, grid, button})
            layout->addWidget(w);
        combo->setEditable(true);
        combo->addItems({QStringLiteral("个"), QStringLiteral("瓶")});
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        EnterMovesOn::Install(&window);
        window.show();
        window.activateWindow();
        QApplication::processEvents();
    }
};

TEST(EnterMovesOn, WalksTheFieldsBothWaysAndPressesAButton) {
    PlainForm form;
    form.edit->setFocus();
    QTest::keyClick(form.edit, Qt::Key_Return);
    EXPECT_TRUE(form.box->hasFocus());
    QTest::keyClick(form.box, Qt::Key_Enter, Qt::KeypadModifier); // the number pad's Enter
    EXPECT_TRUE(form.combo->lineEdit()->hasFocus() || form.combo->hasFocus());
    // Typing in the combo's own edit box moves on all the same.
    QTest::keyClick(form.combo->lineEdit(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(form.box->hasFocus());
    EXPECT_FALSE(form.box->isChecked()); // Enter never toggles

    // On a button Enter presses it; Shift+Enter only goes back.
    form.button->setFocus();
    QTest::keyClick(form.button, Qt::Key_Return);
    EXPECT_EQ(form.clicks, 1);
    EXPECT_TRUE(form.button->hasFocus());
    QTest::keyClick(form.button, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(form.clicks, 1);
    EXPECT_FALSE(form.button->hasFocus());

    // Other modifiers are not Enter-moves-on.
    form.edit->setFocus();
    QTest::keyClick(form.edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(form.edit->hasFocus());
}

TEST(EnterMovesOn, LeavesAGridItsOwnEnterAndFollowsWidgetsAddedLater) {
    PlainForm form;
    form.grid->setFocus();
    form.grid->setCurrentCell(0, 0);
    QTest::keyClick(form.grid, Qt::Key_Return);
    EXPECT_TRUE(form.grid->hasFocus());

    // A field added after the form was set up takes part once the form
    // installs the filter again (as a dialog does when it shows).
    auto* late = new QLineEdit(&form.window);
    form.window.layout()->addWidget(late);
    late->show();
    EXPECT_EQ(EnterMovesOn::Install(&form.window), EnterMovesOn::Install(&form.window));
    late->setFocus();
    QTest::keyClick(late, Qt::Key_Return);
    EXPECT_FALSE(late->hasFocus());
}

} // namespace
} // namespace sylvar::client::testing
