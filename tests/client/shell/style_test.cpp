// The program's look: passwords show "*", tooltips come and go at once.
#include "client/shell/application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QStyle>

using namespace sylvar::client;

// Installs the style on the running application, then checks the password character through the
// line edit's own style and both tooltip delays through the application style.
TEST(SylvarStyle, MasksPasswordsWithStarsAndShowsTooltipsAtOnce) {
    InstallSylvarStyle(*qApp);
    QLineEdit edit;
    edit.setEchoMode(QLineEdit::Password);
    EXPECT_EQ(edit.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &edit), int('*'));
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 5);
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_FallAsleepDelay), 5);
}
