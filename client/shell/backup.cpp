/*
 * Copies the server database to a local file, and sends a local file back to restore it, in 1 MiB
 * pieces over the connection; both sit behind dialogs registered by window name. A backup keeps
 * requesting with the transfer id the server returned until it reports eof. It writes through a
 * save file that replaces the target only once everything has arrived. A restore sends pieces
 * tagged with the id each answer returns, marking the last one, until the server answers id 0. The
 * backup dialog accepts on success or on 直接退出; the restore dialog reports its outcome in a message
 * box.
 */
#include "client/shell/backup.h"

#include "client/data/datamodule.h"
#include "client/data/messages.h"
#include "client/forms/windows.h"
#include "client/shell/application.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace sylvar::client {

namespace {

// 1 << 20 = 1048576 bytes are requested or sent per call.
constexpr qint64 kPiece = 1 << 20;
const QString kRestoreTitle = QStringLiteral("Orvane软件");

} // namespace

QString ProposedBackupName() {
    // No extension here: backupAndExit adds ".bak" to this or to the chosen name.
    return QStringLiteral("数据备份") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

void BackupDatabase(wire::Connection& connection, const QString& file,
                    const std::function<void(qint64, qint64)>& progress) {
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error(out.errorString().toStdString());
    // Transfer id 0 opens a new transfer; every later call passes the id the server gave back.
    wire::BackupReadResult r = connection.call(wire::BackupReadRequest{0, kPiece});
    qint64 done = 0;
    for (;;) {
        // A short write throws; the QSaveFile is then destroyed uncommitted, so an existing file
        // of that name stays as it was.
        if (out.write(r.bytes) != r.bytes.size())
            throw std::runtime_error(out.errorString().toStdString());
        done += r.bytes.size();
        // progress is optional; it receives the bytes written so far and the server's total.
        if (progress)
            progress(done, r.totalBytes);
        if (r.eof)
            break;
        r = connection.call(wire::BackupReadRequest{r.transferId, kPiece});
    }
    if (!out.commit())
        throw std::runtime_error(out.errorString().toStdString());
}

void RestoreDatabase(wire::Connection& connection, const QString& file,
                     const std::function<void(qint64, qint64)>& progress) {
    // The file is opened before anything is sent: an unreadable one changes nothing.
    QFile in(file);
    if (file.isEmpty() || !in.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read %1").arg(file).toStdString());
    const qint64 total = in.size();
    qint64 id = 0;
    qint64 done = 0;
    do {
        // An empty or finished file yields an empty piece. atEnd marks the piece that ends the
        // file, so an empty file still goes out as one final, empty piece.
        const QByteArray piece = in.read(kPiece);
        done += piece.size();
        // The server's answer chains the pieces: its id tags the next piece, and id 0 ends the
        // loop.
        id = connection.call(wire::RestoreWriteRequest{id, piece, in.atEnd()}).transferId;
        if (progress)
            progress(done, total);
    } while (id != 0);
}

// ---- TDatabackform ----------------------------------------------------------------

TDatabackform::TDatabackform(wire::Connection& connection, QWidget* parent)
    : QDialog(parent), connection_(connection) {
    setObjectName(QStringLiteral("Databackform"));
    setWindowTitle(QStringLiteral("备份数据"));
    auto* box = new QGroupBox(QStringLiteral("备份提示"), this);
    auto* lines = new QVBoxLayout(box);
    for (const char* line : {"推荐退出此系统时备份当前", "数据,以防出现意外情况时,导致", "数据或 账套被破坏或丢失,造成",
                             "不可弥补的损失."})
        lines->addWidget(new QLabel(QString::fromUtf8(line), box));
    btnBackup = new QPushButton(QStringLiteral("备份退出"), this);
    btnBackup->setObjectName(QStringLiteral("btnBackup"));
    btnExit = new QPushButton(QStringLiteral("直接退出"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnBackup);
    buttons->addWidget(btnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    chooseFile = [this](const QString& proposed) {
        // No filter, no default extension; a cancelled dialog leaves the proposed name.
        const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("备份数据"), proposed);
        return chosen.isEmpty() ? proposed : chosen;
    };
    connect(btnBackup, &QPushButton::clicked, this, [this] {
        try {
            backupAndExit();
        } catch (const std::exception& e) {
            ShowError(e); // the window stays: try again or leave without a copy
        }
    });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);
}

void TDatabackform::backupAndExit() {
    // The suffix is always appended: a chosen "a.bak" becomes "a.bak.bak", and a cancelled dialog
    // writes the proposed name plus ".bak".
    const QString file = chooseFile(ProposedBackupName()) + QStringLiteral(".bak");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        BackupDatabase(connection_, file);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    written_ = file;
    accept();
}

// ---- TDatareForm --------------------------------------------------------------------

TDatareForm::TDatareForm(wire::Connection& connection, const QString& target, QWidget* parent)
    : QDialog(parent), connection_(connection) {
    setObjectName(QStringLiteral("Datareform"));
    setWindowTitle(QStringLiteral("数据库还原"));
    auto* heading = new QLabel(QStringLiteral("数据库还原"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    heading->setFont(bold);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(320);
    btnBrowse = new QPushButton(QStringLiteral("浏览"), this);
    edtBakPath = new QLineEdit(target, this);
    edtBakPath->setObjectName(QStringLiteral("edtBakPath"));
    edtBakPath->setReadOnly(true);
    progress = new QProgressBar(this);
    progress->setTextVisible(false);
    btnStart = new QPushButton(QStringLiteral("开始还原"), this);
    btnClose = new QPushButton(QStringLiteral("退出还原"), this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("待还原的备份文件："), this), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(btnBrowse, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("还原到："), this), 1, 0);
    grid->addWidget(edtBakPath, 1, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnStart);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    layout->addLayout(grid);
    layout->addWidget(progress);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    chooseFile = [this] { return QFileDialog::getOpenFileName(this, QStringLiteral("数据库还原")); };
    connect(btnBrowse, &QPushButton::clicked, this, [this] {
        // A cancelled dialog returns an empty name, so last_ keeps the previous choice and Edit1
        // is reset to it, replacing any typed path.
        const QString chosen = chooseFile();
        if (!chosen.isEmpty())
            last_ = chosen;
        Edit1->setText(last_);
    });
    connect(btnStart, &QPushButton::clicked, this, [this] { start(); });
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

void TDatareForm::start() {
    progress->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool done = false;
    try {
        // Edit1's text is used as it stands; an empty or unreadable path throws before anything is
        // sent.
        RestoreDatabase(connection_, Edit1->text(), [this](qint64 sent, qint64 total) {
            // The bar counts KiB with a maximum of at least 1: for a 3 MiB file the maximum is
            // 3072, and after the first piece the value is 1024.
            progress->setMaximum(int(std::max<qint64>(1, total / 1024)));
            progress->setValue(int(sent / 1024));
        });
        done = true;
    } catch (const std::exception&) {
        done = false;
    }
    QApplication::restoreOverrideCursor();
    AppMessages().information(kRestoreTitle, done ? QStringLiteral("数据库还原完成，请重新登录本软件！")
                                                  : QStringLiteral("数据库还原失败！"));
}

void RegisterBackupWindows() {
    RegisterWindow(QStringLiteral("Databackform"),
                   [](QWidget* parent) { return new TDatabackform(TData::Instance().Cn(), parent); });
    RegisterWindow(QStringLiteral("Datareform"), [](QWidget* parent) {
        // The target line only names the server whose address is read from the application's
        // directory; the restore itself goes over the connection TData already holds.
        const ServerAddress address = ReadServerAddress(QCoreApplication::applicationDirPath());
        auto* w = new TDatareForm(TData::Instance().Cn(),
                                  QStringLiteral("服务器 %1:%2 的数据库").arg(address.host).arg(address.port), parent);
        // Only the restore window is deleted on close; the backup window gets no such attribute.
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
}

} // namespace sylvar::client
