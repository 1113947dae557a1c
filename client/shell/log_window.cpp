/*
 * Shows the operation log in the shared list window and replaces its delete action with a panel
 * that deletes every log row up to a chosen date. The constructor binds the grid to the "sAppLog"
 * source, blocks new and modify, and builds the panel hidden. aDelExecute centres and shows the
 * panel. Its 是 button runs deleteUpTo, which deletes through the data layer, refreshes the data
 * set and hides the panel again.
 */
#include "client/shell/log_window.h"

#include "client/data/app_tables.h"
#include "client/data/datamodule.h"
#include "client/data/messages.h"
#include "client/forms/windows.h"
#include "client/tools/dbgrid.h"

#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sylvar::client {

TfrmLog::TfrmLog(QWidget* parent) : TfrmComJbzl(parent) {
    setObjectName(QStringLiteral("frmLog"));
    SetCaption(QStringLiteral("操作日志"));
    DBGrid1->SetDataSource(&TData::Instance().Source(QStringLiteral("sAppLog")));
    DBGrid1->AddColumn(QStringLiteral("uName"), QStringLiteral("用户名称"), 100);
    DBGrid1->AddColumn(QStringLiteral("cName"), QStringLiteral("工作站名称"), 120);
    DBGrid1->AddColumn(QStringLiteral("CZ"), QStringLiteral("操作"), 200);
    DBGrid1->AddColumn(QStringLiteral("RQ"), QStringLiteral("日期"), 90);
    DBGrid1->AddColumn(QStringLiteral("SJ"), QStringLiteral("时间"), 60);
    // Log rows are written by events only: adding and changing them never is.
    SetTag(aNew, 1);
    SetTag(aModify, 1);

    pnlDel = new QFrame(this);
    pnlDel->setObjectName(QStringLiteral("pnlDel"));
    pnlDel->setFrameShape(QFrame::Panel);
    pnlDel->setFrameShadow(QFrame::Raised);
    pnlDel->setAutoFillBackground(true);
    // The fixed size gives aDelExecute a known width and height to centre the panel with, before
    // any layout pass.
    pnlDel->setFixedSize(415, 151);
    auto* title = new QLabel(QStringLiteral(" 资料删除"), pnlDel);
    title->setAutoFillBackground(true);
    QPalette strip = title->palette();
    strip.setColor(QPalette::Window, strip.color(QPalette::Highlight));
    strip.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(strip);
    // The proposed date is yesterday, so accepting it unchanged deletes yesterday's rows and all
    // earlier ones and keeps today's.
    dtpRqa = new QDateEdit(QDate::currentDate().addDays(-1), pnlDel);
    dtpRqa->setObjectName(QStringLiteral("dtpRqa"));
    dtpRqa->setCalendarPopup(true);
    dtpRqa->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    btnDelOk = new QPushButton(QStringLiteral("是(&Y)"), pnlDel);
    btnDelOk->setObjectName(QStringLiteral("btnDelOk"));
    btnDelCalcel = new QPushButton(QStringLiteral("否(&N)"), pnlDel);
    btnDelCalcel->setObjectName(QStringLiteral("btnDelCalcel"));
    auto* sentence = new QHBoxLayout;
    sentence->addWidget(new QLabel(QStringLiteral("确定要删除"), pnlDel));
    sentence->addWidget(dtpRqa);
    sentence->addWidget(new QLabel(QStringLiteral("及之前的日志资料吗?"), pnlDel));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnDelOk);
    buttons->addWidget(btnDelCalcel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(pnlDel);
    layout->setContentsMargins(2, 2, 2, 8);
    layout->addWidget(title);
    layout->addStretch();
    layout->addLayout(sentence);
    layout->addStretch();
    layout->addLayout(buttons);
    pnlDel->hide();

    connect(btnDelOk, &QPushButton::clicked, this, [this] { deleteUpTo(); });
    // 否 only hides the panel: nothing is deleted, and the chosen date stays in the picker for the
    // next time.
    connect(btnDelCalcel, &QPushButton::clicked, pnlDel, &QWidget::hide);
}

void TfrmLog::OpenDataSet() {
    MainDataSet->CommandText.clear(); // newest date first, then user and time
    TfrmComJbzl::OpenDataSet();
}

void TfrmLog::aDelExecute() {
    // The action can be disabled; a direct call then does nothing.
    if (!aDel->isEnabled())
        return;
    // Centres the panel over the window: a 1015×551 window puts the 415×151 panel at (300, 200).
    pnlDel->move((width() - pnlDel->width()) / 2, (height() - pnlDel->height()) / 2);
    pnlDel->raise();
    pnlDel->show();
    dtpRqa->setFocus();
}

void TfrmLog::deleteUpTo() {
    // The date is read once, so the deletion and the message name the same day.
    const QDate upTo = dtpRqa->date();
    {
        // The wait cursor's scope ends before the message box, so the box appears with the normal
        // cursor.
        WaitCursor wait;
        DeleteLogUpTo(upTo);
        MainDataSet->Refresh();
    }
    AppMessages().information(QStringLiteral("资料删除"), QStringLiteral("已删除 ") +
                                                          upTo.toString(QStringLiteral("yyyy-MM-dd")) +
                                                          QStringLiteral(" 及之前的日志资料!"));
    pnlDel->hide();
    // SetButton runs after the refresh and the hide, so it sees the list as it is after the
    // deletion.
    SetButton();
}

void RegisterLogWindow() {
    RegisterWindow(QStringLiteral("frmLog"), [](QWidget* parent) { return new TfrmLog(parent); });
}

} // namespace sylvar::client
