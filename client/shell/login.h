#pragma once
// The login window (用户登录) and the change-password window (更改密码).
// Passwords go to the server's operations, which check them there; the client
// never sees a stored password.

#include "client/basic/comedit.h"

#include <QDialog>

#include <exception>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace sylvar::client {

class TData;

// Start-up when the data module cannot reach the server: a plain error box
// titled with the application title. The start goes on; the login window
// tries to connect again.
void ShowConnectFailure(const std::exception& error);

class TfrmLogin : public basic::TfrmComForm {
    Q_OBJECT
public:
    // programDir: the folder whose "System/Login.ini" remembers the last code per computer.
    TfrmLogin(TData& data, const QString& programDir, QWidget* parent = nullptr);

    int failedCodes() const { return failedCodes_; }
    int failedPasswords() const { return failedPasswords_; }

    QComboBox* cbCode;
    QLineEdit* edtPassword;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void btnOkClick();
    QString loginIni() const;

    TData& data_;
    QString programDir_;
    int failedCodes_ = 0;
    int failedPasswords_ = 0;
    bool shown_ = false;
};

class TfrmPassword : public basic::TfrmComForm {
    Q_OBJECT
public:
    explicit TfrmPassword(TData& data, QWidget* parent = nullptr);

    QLineEdit* Edit1; // old
    QLineEdit* Edit2; // new
    QLineEdit* Edit3; // confirmation
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void btnOkClick();
    TData& data_;
};

} // namespace sylvar::client
