#pragma once
// The settings dialogs: 系统设置 (no settings of its own yet) and 我的设置,
// each user's own display and behaviour choices.

#include "client/data/user_options.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace sylvar::client {

// The frame both dialogs share: pages, 确认(&O), 取消(&C) (also Esc), and
// 默认值 at the bottom left.
class TfrmComUserOption : public QDialog {
    Q_OBJECT
public:
    TfrmComUserOption(const QString& caption, QWidget* parent = nullptr);

    QTabWidget* pages;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnDefault;

protected:
    virtual void saveChoices() {}
    virtual void showDefaults() {}
};

class TfrmSysOption : public TfrmComUserOption {
    Q_OBJECT
public:
    explicit TfrmSysOption(QWidget* parent = nullptr);
};

class TfrmUserOption : public TfrmComUserOption {
    Q_OBJECT
public:
    explicit TfrmUserOption(QWidget* parent = nullptr);

    // The choices shown now.
    UserOptions choices() const;
    void showChoices(const UserOptions& options);

    QCheckBox* cbHorizontal;
    QCheckBox* cbVertical;
    QButtonGroup* layoutGroup;
    QButtonGroup* sortGroup;
    QButtonGroup* tipsGroup;
    QPushButton* btnFont;
    QPushButton* btnColour;

protected:
    void saveChoices() override;
    void showDefaults() override;

private:
    QLabel* fontSample_;
    QLabel* colourSample_;
    QFont font_;
    QColor colour_;
};

void RegisterOptionWindows();

} // namespace sylvar::client
