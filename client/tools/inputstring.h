#pragma once
// 资料录入: asks for one line of text (the name of a print layout, …). The
// caller sets the caption, the prompt and the proposed text; an empty text is
// not taken.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace sylvar::client {

class TfrmInputString : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInputString(QWidget* parent = nullptr);

    // 确认: an empty box is refused with the prompt and "不能为空, 请重输入!"
    // (titled with the caption) and keeps the focus; any other text becomes
    // the result and the dialog closes.
    void btnOkClick();
    // The text confirmed; empty after 取消 or when closed otherwise.
    const QString& Result() const { return result_; }

    QLabel* labPrompt; // "名称:" until the caller sets it
    QLineEdit* edtInput;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString result_;
};

// Shows the dialog modally with the caption, prompt and proposed text; the
// text confirmed, or empty when cancelled.
QString InputString(const QString& caption, const QString& prompt, const QString& proposed,
                    QWidget* parent = nullptr);

} // namespace sylvar::client
