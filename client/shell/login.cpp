/*
 * Builds the login window and the change-password window. Both send the typed password to the data
 * module's SignIn and act on the wire error code it raises. The login window fills its code list
 * from the server when constructed and, on its first showing, restores the last code for this
 * computer from System/Login.ini. It counts failures of each kind separately and writes the shown
 * code back to that file whenever it closes, whatever the result. The change-password window
 * checks the old password by signing in again, then compares the two new entries before calling
 * ChangePassword.
 */
#include "client/shell/login.h"

#include "client/data/app_state.h"
#include "client/data/common.h"
#include "client/data/datamodule.h"
#include "client/data/messages.h"
#include "client/shell/application.h"
#include "client/shell/main_window.h"
#include "common/inifile.h"
#include "common/text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sylvar::client {

namespace {

const QString kLoginTitle = QStringLiteral("系统登录");
const QString kPasswordTitle = QStringLiteral("更改密码");

QLabel* hint(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: blue;"));
    return label;
}

QLineEdit* passwordBox(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false); // Enter moves between the fields; it does not submit
    return b;
}

QHBoxLayout* buttonRow(QPushButton* ok, QPushButton* cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addStretch();
    return row;
}

} // namespace

void ShowConnectFailure(const std::exception& error) {
    AppMessages().error(ApplicationTitle(), ErrorText(error));
}

// ---- TfrmLogin ----------------------------------------------------------------

TfrmLogin::TfrmLogin(TData& module, const QString& programDir, QWidget* parent)
    : basic::TfrmComForm(parent), data_(module), programDir_(programDir) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("用户登录"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    cbCode = new QComboBox(this);
    cbCode->setObjectName(QStringLiteral("cbCode"));
    cbCode->setEditable(true);
    // With NoInsert, a typed code that is not in the list is never added to it; the typed text is
    // still what SignIn receives.
    cbCode->setInsertPolicy(QComboBox::NoInsert);
    cbCode->setMinimumWidth(160);
    edtPassword = passwordBox("edtPassword", this);
    btnOk = button(QStringLiteral("确定(&O)"), "btnOk", this);
    // 确定 stays disabled until a code is typed; the editTextChanged connection and showEvent keep
    // it in step with the text.
    btnOk->setEnabled(false);
    btnCancel = button(QStringLiteral("取消(&C)"), "btnCancel", this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("用户名:"), this), 0, 0);
    grid->addWidget(cbCode, 0, 1);
    grid->addWidget(hint(QStringLiteral("下拉选择用户"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("密 码:"), this), 1, 0);
    grid->addWidget(edtPassword, 1, 1);
    grid->addWidget(hint(QStringLiteral("初始密码为空"), this), 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请选择用户名及输入密码:"), this));
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttonRow(btnOk, btnCancel));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cbCode, &QComboBox::editTextChanged, this,
            [this](const QString& text) { btnOk->setEnabled(!text.isEmpty()); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Ascending by code. A server that cannot be reached leaves the list empty;
    // the error is shown and 确定 tries to connect again.
    try {
        cbCode->addItems(data_.UserCodes());
    } catch (const wire::WireError& e) {
        ShowError(e);
    }
    // addItems selects the first code, so the text is cleared afterwards; showEvent then puts in
    // the remembered code, if there is one.
    cbCode->setEditText(QString());
}

QString TfrmLogin::loginIni() const {
    return QDir(programDir_).filePath(QStringLiteral("System/Login.ini"));
}

void TfrmLogin::showEvent(QShowEvent* event) {
    basic::TfrmComForm::showEvent(event);
    // shown_ limits this to the first showing, so hiding and showing the window again does not
    // overwrite what the user has typed.
    if (shown_)
        return;
    shown_ = true;
    // The computer name is set before any sign-in, because both the ini section and SignIn use it.
    CurrentUser.ComputerName = LocalComputerName();
    cbCode->setEditText(
        IniFile(loginIni()).readString(CurrentUser.ComputerName, QStringLiteral("uCode")));
    btnOk->setEnabled(!cbCode->currentText().isEmpty());
    (cbCode->currentText().isEmpty() ? static_cast<QWidget*>(cbCode) : edtPassword)->setFocus();
}

void TfrmLogin::btnOkClick() {
    try {
        const wire::SignInResult user =
            data_.SignIn(cbCode->currentText(), edtPassword->text(), CurrentUser.ComputerName);
        // CurrentUser is filled only after a successful SignIn, and before WriteAppLog runs.
        CurrentUser.ID = user.userId;
        CurrentUser.Code = user.code;
        CurrentUser.Name = user.name;
        CurrentUser.Group = user.group;
        WriteAppLog(QStringLiteral("进入系统"));
        accept();
        return;
    } catch (const wire::WireError& e) {
        if (e.code() == wire::ErrorCode::UnknownUser) {
            AppMessages().error(kLoginTitle, QStringLiteral("无效的用户代码,请重新输入!"));
            // Each failure kind has its own counter; a wrong code does not reset the password
            // count, or the other way round.
            ++failedCodes_;
            cbCode->setFocus();
        } else if (e.code() == wire::ErrorCode::WrongPassword) {
            AppMessages().error(kLoginTitle, QStringLiteral("无效的密码, 请重新输入!"));
            ++failedPasswords_;
            edtPassword->setFocus();
        } else {
            // The server is not reachable, or refused for another reason: the
            // window stays open for another try, and the try is not counted.
            ShowError(e);
            return;
        }
    }
    // The fifth failure of one kind ends the attempt.
    if (failedCodes_ > 4 || failedPasswords_ > 4)
        reject();
}

void TfrmLogin::done(int result) {
    // Whatever the result, the code shown is remembered for this computer.
    IniFile ini(loginIni());
    // This is written even after a rejection for too many failures, so the next start proposes the
    // last code typed, valid or not.
    ini.writeString(CurrentUser.ComputerName, QStringLiteral("uCode"), cbCode->currentText());
    ini.save();
    // The base done runs only after the file is saved, so the code is on disk before exec returns.
    basic::TfrmComForm::done(result);
}

// ---- TfrmPassword ---------------------------------------------------------------

TfrmPassword::TfrmPassword(TData& module, QWidget* parent) : basic::TfrmComForm(parent), data_(module) {
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(kPasswordTitle);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Edit1 = passwordBox("Edit1", this);
    Edit2 = passwordBox("Edit2", this);
    Edit3 = passwordBox("Edit3", this);
    btnOk = button(QStringLiteral("确定(&O)"), "btnOk", this);
    btnCancel = button(QStringLiteral("取消(&C)"), "btnCancel", this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("原 密 码:"), this), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("新 密 码:"), this), 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("核对密码:"), this), 2, 0);
    grid->addWidget(Edit3, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttonRow(btnOk, btnCancel));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Edit1->setMinimumWidth(180);

    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmPassword::btnOkClick() {
    // The old password is checked first, by the server, as signing in checks it.
    try {
        // The SignIn result is discarded; only its error matters. A wire error other than a wrong
        // code or password propagates to the code that opened the window.
        data_.SignIn(CurrentUser.Code, Edit1->text(), CurrentUser.ComputerName);
    } catch (const wire::WireError& e) {
        if (e.code() != wire::ErrorCode::WrongPassword && e.code() != wire::ErrorCode::UnknownUser)
            throw;
        AppMessages().warning(kPasswordTitle, QStringLiteral("原口令输入错误，不能成功修改！"));
        // A wrong old password closes the window instead of asking again; the user reopens it from
        // the menu.
        reject();
        return;
    }
    // The two new entries are compared on the client only; when both are empty, they match and
    // pass.
    if (Edit2->text() != Edit3->text()) {
        AppMessages().warning(kPasswordTitle, QStringLiteral("口令核对错误，不能成功修改！"));
        reject();
        return;
    }
    // The old password is sent again together with the new one.
    data_.ChangePassword(Edit1->text(), Edit2->text());
    AppMessages().information(kPasswordTitle, QStringLiteral("口令已成功修改，请紧记！"));
    accept();
}

} // namespace sylvar::client
