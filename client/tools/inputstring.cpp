/*
 * A modal prompt with one line edit. InputString sets its caption, prompt and proposed text, runs
 * it, and returns Result(). 确认 refuses an empty entry with a message built from the prompt and
 * keeps the dialog open; otherwise it stores the text and accepts. Any rejection clears the stored
 * text.
 */
#include "client/tools/inputstring.h"

#include "client/data/messages.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace sylvar::client {

TfrmInputString::TfrmInputString(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmInputString"));
    setWindowTitle(QStringLiteral("资料录入"));
    labPrompt = new QLabel(QStringLiteral("名称:"), this);
    labPrompt->setObjectName(QStringLiteral("labPrompt"));
    edtInput = new QLineEdit(this);
    edtInput->setObjectName(QStringLiteral("edtInput"));
    edtInput->setMinimumWidth(240);
    labPrompt->setBuddy(edtInput);
    btnOk = new QPushButton(QStringLiteral("确认"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* line = new QHBoxLayout;
    line->addWidget(labPrompt);
    line->addWidget(edtInput, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 14, 12, 10);
    layout->setSpacing(14);
    layout->addLayout(line);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Cancel, Esc or closing the window all emit rejected, so a cancelled dialog leaves result_
    // empty.
    connect(this, &QDialog::rejected, this, [this] { result_.clear(); });
}

void TfrmInputString::btnOkClick() {
    const QString text = edtInput->text();
    // Only a fully empty entry is refused; spaces are kept as typed. The message adds to the
    // prompt text, for example "名称:" followed by 不能为空.
    if (text.isEmpty()) {
        AppMessages().information(windowTitle(), labPrompt->text() + QStringLiteral("不能为空, 请重输入!"));
        edtInput->setFocus();
        return;
    }
    result_ = text;
    accept();
}

void TfrmInputString::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen, whoever opened it.
    if (QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    edtInput->setFocus();
    // The proposed text is selected, so typing replaces it.
    edtInput->selectAll();
}

QString InputString(const QString& caption, const QString& prompt, const QString& proposed, QWidget* parent) {
    // The dialog lives only for this call; exec blocks until it closes.
    TfrmInputString dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.labPrompt->setText(prompt);
    dialog.edtInput->setText(proposed);
    dialog.exec();
    return dialog.Result();
}

} // namespace sylvar::client
