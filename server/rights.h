#pragma once
// Rights on the server. A group may use a menu command when the command is
// granted to it (AppGroupMenu) and an action of that command's windows unless
// the action is withheld (AppGroupAction); the user "SYS" (any letter case)
// holds everything. The server checks every write a client sends against
// these rows: a provider is guarded by the command whose windows write it,
// each change by the window action that makes it.

#include "server/apply.h"
#include "server/sql/translator.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace sylvar::server {

inline bool isAdministratorCode(const QString& code) {
    return code.compare(QStringLiteral("SYS"), Qt::CaseInsensitive) == 0;
}

class UserRights {
public:
    static UserRights administrator();
    // The rights of the user with that ID, read now: its group by AppUser,
    // the group's commands and withheld actions. A user without a row, or
    // without a group, holds nothing.
    static UserRights load(Executor& exec, qint64 userId, bool administrator);

    bool isAdministrator() const { return administrator_; }
    const QString& group() const { return group_; }
    bool holdsCommand(const QString& command) const;
    bool withholds(const QString& command, const QString& window, const QString& action) const;
    // Granted and not withheld.
    bool holdsAction(const QString& command, const QString& window, const QString& action) const;

    struct Action {
        QString command, window, action;
    };
    const QSet<QString>& commands() const { return commands_; }
    const QList<Action>& withheld() const { return withheld_; }

private:
    bool administrator_ = false;
    QString group_;
    QSet<QString> commands_;
    QList<Action> withheld_;
};

// ---- the rights map: which command guards which provider -------------------

enum class GuardRole {
    Record, // one row per record: insert aNew, modify aModify, delete aDel
    Header, // a document header: as Record, and its inserts and deletes carry its lines
    Lines,  // lines of a document: covered by their header's insert or delete, else aModify
};

struct ProviderGuard {
    QString provider;  // "pCgsh"
    QString command;   // "mnuCgsh"; empty: every signed-in user writes it
    GuardRole role = GuardRole::Record;
    QStringList windows; // where its actions may be withheld: the command's window, a document's own window
    QString header;      // Lines: the provider of their header
};

// The guard of a provider, or nullptr: a provider without one is written by
// the administrator only.
const ProviderGuard* findProviderGuard(const QString& provider);
const QList<ProviderGuard>& providerGuards();

// The caption of a command as its menu shows it, without the accelerator.
QString commandCaption(const QString& command);

// Refuses a request that the user may not make: the first refused row with
// its message ("没有此权限: 客户资料（必填） - 删除"), or nullopt when every row is
// allowed. Also applies the rules of users and groups (the SYS row, the code
// "SYS", groups an editor may assign). Runs inside the request's transaction.
std::optional<ApplyError> checkApplyRights(Executor& exec, const UserRights& rights, const QList<ApplyBatch>& batches);

// Whether an editor may put users into group X: X holds no command the
// editor lacks and allows no action the editor's group withholds.
bool mayAssignGroup(Executor& exec, const UserRights& editor, const QString& group);

// ---- statements sent to the scratch providers ------------------------------

// What a user other than SYS may write with a statement of its own: its own
// rows of the per-user tables, the log (deleting needs 操作日志), the pick lists,
// the price of goods given back (with the command of their document's kind).
struct ScratchRule {
    bool allowed = false;
    QString command;     // a command the user must hold as well
    QString ownerColumn; // per-user rows: every row written must hold the user's ID here
    bool stampLog = false; // a new log row: the server writes the user and computer (for SYS too)
};
ScratchRule scratchRule(sql::StatementKind kind, const QString& table, const QStringList& writtenColumns,
                        bool insertsFromQuery);

// ---- the rights operation -------------------------------------------------

enum class RightsChangeKind { Grant, Revoke, Withhold, Allow, All, Clear, Copy };

struct RightsChange {
    QString group;
    RightsChangeKind kind = RightsChangeKind::Grant;
    QString command;   // Grant, Revoke, Withhold, Allow
    QString window;    // Withhold, Allow
    QString action;    // Withhold, Allow
    QString fromGroup; // Copy
};

// Raised when the editor may not make a change of rights.
class RightsRefused : public std::runtime_error {
public:
    explicit RightsRefused(const QString& message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

// Changes a group's rights in one transaction. The editor needs 权限分配
// (mnuPopedom); an editor other than SYS changes only commands and actions it
// holds itself, and a command it grants carries the editor's own withheld
// actions of that command, so no group gets more than its editor has.
void changeRights(Executor& exec, const UserRights& editor, const RightsChange& change);

inline const QString kNoRightToAssign = QStringLiteral("没有此权限, 不能分配!");

} // namespace sylvar::server
