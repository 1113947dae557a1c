#pragma once
// Backing up the database at exit (备份数据) and restoring a backup (数据库还原).
// Both go through the server: it takes a consistent snapshot of the live
// database, and checks a backup before it replaces the database with it.

#include <QDialog>

#include <functional>

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace sylvar::wire {
class Connection;
}

namespace sylvar::client {

// Reads a snapshot of the server's database into the file (written whole or
// not at all); progress gets the bytes done and the total. Raises on failure.
void BackupDatabase(wire::Connection& connection, const QString& file,
                    const std::function<void(qint64, qint64)>& progress = {});
// Sends the file to the server, which checks it and restores it. Raises on
// failure, the database then unchanged.
void RestoreDatabase(wire::Connection& connection, const QString& file,
                     const std::function<void(qint64, qint64)>& progress = {});

// The backup window the exit sequence shows. Accepted: the program ends (after
// a backup or without one); rejected (its close box): the exit goes on without a copy.
class TDatabackform : public QDialog {
    Q_OBJECT
public:
    explicit TDatabackform(wire::Connection& connection, QWidget* parent = nullptr);

    // Asks for the file name, given the proposed one; replaceable in tests.
    std::function<QString(const QString& proposed)> chooseFile;
    // The file the last backup was written to.
    QString writtenFile() const { return written_; }

    QPushButton* btnBackup;
    QPushButton* btnExit;

private:
    void backupAndExit();

    wire::Connection& connection_;
    QString written_;
};

class TDatareForm : public QDialog {
    Q_OBJECT
public:
    TDatareForm(wire::Connection& connection, const QString& target, QWidget* parent = nullptr);

    std::function<QString()> chooseFile; // the browse dialog; replaceable in tests

    QLineEdit* Edit1;
    QLineEdit* edtBakPath;
    QProgressBar* progress;
    QPushButton* btnStart;
    QPushButton* btnBrowse;
    QPushButton* btnClose;

private:
    void start();

    wire::Connection& connection_;
    QString last_; // the name last chosen with 浏览
};

// The name the exit backup proposes: "数据备份" and today's date.
QString ProposedBackupName();

// Registers both windows for the main window.
void RegisterBackupWindows();

} // namespace sylvar::client
