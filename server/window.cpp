/*
 * Shows the command log in a read-only view and keeps it current. logChanged can come from any
 * thread; it hops onto the window's thread and folds a burst of calls into one refresh 200 ms
 * later. The Clear button empties the shared CommandLog and redraws at once.
 */
#include "server/window.h"

#include "server/command_log.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace sylvar::server {

ServerWindow::ServerWindow(CommandLog& log, QWidget* parent) : QWidget(parent), log_(log) {
    setObjectName(QStringLiteral("frmMains"));
    setWindowTitle(QStringLiteral("进销存管理系统 - 服务器(运行中...勿关) "));
    resize(600, 300);

    memo1_ = new QPlainTextEdit(this);
    memo1_->setObjectName(QStringLiteral("Memo1"));
    memo1_->setReadOnly(true);
    memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo2_ = new QPlainTextEdit(this);
    memo2_->setObjectName(QStringLiteral("Memo2"));
    memo2_->setReadOnly(true);
    memo2_->hide();

    auto* onTop = new QCheckBox(QStringLiteral("置顶"), this);
    auto* clear = new QPushButton(QStringLiteral("删除"), this);
    auto* other = new QPushButton(QStringLiteral("其他消息"), this);
    // In Qt, changing a window flag hides a visible widget, so show() brings the window back after
    // the on-top flag flips.
    connect(onTop, &QCheckBox::toggled, this, [this](bool on) {
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        show();
    });
    // Redraws directly instead of through logChanged, so the view empties without the 200 ms wait.
    connect(clear, &QPushButton::clicked, this, [this] {
        log_.clear();
        refresh();
    });
    connect(other, &QPushButton::clicked, this, [this] { memo2_->setVisible(!memo2_->isVisible()); });

    auto* bar = new QHBoxLayout;
    bar->addWidget(onTop);
    bar->addStretch();
    bar->addWidget(clear);
    bar->addWidget(other);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo1_, 1);
    layout->addWidget(memo2_, 1);
    layout->addLayout(bar);
}

void ServerWindow::logChanged() {
    // Many commands may arrive at once: refresh at most every 200 ms.
    QMetaObject::invokeMethod(this, [this] {
        // pending_ is only touched on the window's thread, in this functor and in the timer, so it
        // needs no lock. Calls made while the timer runs are absorbed.
        if (pending_)
            return;
        pending_ = true;
        QTimer::singleShot(200, this, [this] {
            pending_ = false;
            refresh();
        });
    });
}

void ServerWindow::refresh() {
    memo1_->setPlainText(log_.text());
}

} // namespace sylvar::server
