/*
 * Decides what a signed-in user may write, and lets a rights editor change a group's rights.
 * UserRights loads a user's group, granted commands and withheld window actions in one query; an
 * administrator skips the load and holds everything. providerGuards ties each guarded provider to
 * the command, windows and role (record, document header or document lines) that its writes answer
 * to. checkApplyRights walks a request's batches against these guards and lets lines ride on a
 * header inserted or deleted in the same request. scratchRule governs free statements by table,
 * and changeRights validates a change and applies it through RightsWriter inside one transaction,
 * rolled back on any exception.
 */
#include "server/rights.h"

#include "common/menu_catalogue.h"
#include "common/text.h"
#include "store/documents.h"

#include <QHash>

#include <sqlite3.h>

namespace sylvar::server {

// ---- UserRights ---------------------------------------------------------------

UserRights UserRights::administrator() {
    UserRights r;
    r.administrator_ = true;
    return r;
}

UserRights UserRights::load(Executor& exec, qint64 userId, bool administrator) {
    UserRights r;
    r.administrator_ = administrator;
    // An administrator returns without querying, so its command set and withheld list stay empty.
    if (administrator)
        return r;
    // One statement: it runs before every write a user makes.
    const QList<QVariantMap> rows = exec.Rows(
        QStringLiteral("WITH G AS (SELECT gName FROM AppUser WHERE ID = ?1) "
                       "SELECT G.gName AS g, NULL AS m, NULL AS f, NULL AS a FROM G "
                       "UNION ALL SELECT NULL, M.mName, NULL, NULL FROM AppGroupMenu M, G WHERE M.gName = G.gName "
                       "UNION ALL SELECT NULL, A.mName, A.fName, A.aName FROM AppGroupAction A, G WHERE A.gName = G.gName"),
        {userId});
    // The union's rows are told apart by which columns are null: the group row has no m, a granted
    // command has m but no a, and a withheld action has m, f and a.
    for (const QVariantMap& row : rows) {
        const QString menu = row.value(QStringLiteral("m")).toString();
        if (menu.isEmpty())
            r.group_ = row.value(QStringLiteral("g")).toString();
        else if (row.value(QStringLiteral("a")).isNull())
            r.commands_.insert(menu);
        else
            r.withheld_.append(Action{menu, row.value(QStringLiteral("f")).toString(), row.value(QStringLiteral("a")).toString()});
    }
    if (r.group_.isEmpty()) { // no user, or a user in no group: no rights
        r.commands_.clear();
        r.withheld_.clear();
    }
    return r;
}

bool UserRights::holdsCommand(const QString& command) const {
    // Administrators hold every command; anyone else holds only the names loaded from their group,
    // matched exactly.
    return administrator_ || commands_.contains(command);
}

// A withheld action matches on command, window and action exactly and case-sensitively;
// administrators never have one.
bool UserRights::withholds(const QString& command, const QString& window, const QString& action) const {
    if (administrator_)
        return false;
    for (const Action& a : withheld_)
        if (a.command == command && a.window == window && a.action == action)
            return true;
    return false;
}

bool UserRights::holdsAction(const QString& command, const QString& window, const QString& action) const {
    return holdsCommand(command) && !withholds(command, window, action);
}

// ---- the rights map ---------------------------------------------------------------

namespace {

// Master data: each command's window writes these providers.
struct RecordGuard {
    const char* command;
    std::initializer_list<const char*> providers;
};
// Each provider named here becomes a Record guard under its command, checked in that command's
// menu window; one command may guard several providers.
const RecordGuard kRecords[] = {
    {"mnuDq", {"pDq"}},
    {"mnuKh", {"pKh"}},
    {"mnuGys", {"pGys"}},
    {"mnuZh", {"pZh"}},
    {"mnuSfkfs", {"pSfkfs"}},
    {"mnuSrzclb", {"pSrzclb"}},
    {"mnuCk", {"pCk"}},
    {"mnuHplb", {"pHplb"}},
    {"mnuSjzlZl", {"pSjzl"}},
    {"mnuHphsfs", {"pHphsff"}},
    // the goods dialog also writes stock, prices and the list of units
    {"mnuHp", {"pHp", "pHpkc", "pHpsj", "pCyjsdw"}},
    {"mnuQtkcbdlx", {"pQtkcbdlx"}},
    {"mnuBm", {"pBm"}},
    {"mnuYglb", {"pYglb"}},
    {"mnuYg", {"pYg"}},
    {"mnuUser", {"pAppUser"}},
    {"mnuPopedom", {"pAppUserGroup"}},
    {"mnuDesktop", {"pAppGroupDesktopClass"}},
    {"mnuLog", {"pAppLog"}},
};

// Written by every signed-in user: the pick lists of text fields are shared.
const char* const kOpen[] = {"pAppSelect"};

// The window a command opens, from the menu.
QStringList windowsOf(const QString& command) {
    // Throws logic_error for a command the menu lacks or one that opens no window. Because guards
    // are built in a static initialiser, a bad entry makes the first call to providerGuards throw.
    const MenuItem* item = findMenuItem(command);
    if (!item || item->window.isEmpty())
        throw std::logic_error("a rights guard names a command without a window: " + command.toStdString());
    return {item->window};
}

// A document's list window and its own window, where its actions may be withheld.
QStringList windowsOf(const store::DocumentKind& kind) {
    // The command's own window stays first, then the list window and the document window, skipping
    // empty and repeated names; refusal treats the first as the command's window.
    QStringList windows = windowsOf(kind.command);
    for (const QString& w : {kind.listWindow, kind.window})
        if (!w.isEmpty() && !windows.contains(w))
            windows.append(w);
    return windows;
}

QList<ProviderGuard> buildGuards() {
    QList<ProviderGuard> guards;
    for (const RecordGuard& g : kRecords) {
        const QString command = QString::fromLatin1(g.command);
        for (const char* p : g.providers)
            guards.append(ProviderGuard{QString::fromLatin1(p), command, GuardRole::Record, windowsOf(command), {}});
    }
    // These guards carry no command, so checkApplyRights lets every signed-in user write them.
    for (const char* p : kOpen)
        guards.append(ProviderGuard{QString::fromLatin1(p), {}, GuardRole::Record, {}, {}});
    // Documents under the command of their kind: a header carries its lines
    // (and the goods given back against them) when it is inserted or deleted.
    for (const store::DocumentKind& kind : store::documentKinds()) {
        const QStringList windows = windowsOf(kind);
        if (!kind.hasLines()) {
            guards.append(ProviderGuard{kind.headerProvider, kind.command, GuardRole::Record, windows, {}});
            continue;
        }
        // A kind with lines gets a Header guard plus Lines guards for its line provider and its
        // give-back provider, each naming the header provider so a line can be matched to its
        // header's ID.
        guards.append(ProviderGuard{kind.headerProvider, kind.command, GuardRole::Header, windows, {}});
        for (const QString& lines : {kind.lineProvider, kind.giveBack.provider})
            if (!lines.isEmpty())
                guards.append(ProviderGuard{lines, kind.command, GuardRole::Lines, windows, kind.headerProvider});
    }
    return guards;
}

const QString kNew = QStringLiteral("aNew");
const QString kModify = QStringLiteral("aModify");
const QString kDel = QStringLiteral("aDel");

// Captions of the actions a row needs, as the list windows show them when
// the rights catalogue does not name them.
QString standardCaption(const QString& action) {
    // Anything but the three row actions falls back to the action name itself.
    if (action == kNew)
        return QStringLiteral("增加");
    if (action == kModify)
        return QStringLiteral("修改");
    if (action == kDel)
        return QStringLiteral("删除");
    return action;
}

// Takes the caption the rights catalogue gives this command, window and action; an empty or
// missing one falls back to the standard caption.
QString actionCaption(Executor& exec, const QString& command, const QString& window, const QString& action) {
    const QString caption =
        exec.ScalarOf(QStringLiteral("SELECT aCaption FROM AppAction WHERE mName = ? AND fName = ? AND aName = ?"),
                      {command, window, action})
            .toString();
    return caption.isEmpty() ? standardCaption(action) : caption;
}

QString refusal(Executor& exec, const ProviderGuard& guard, const UserRights& rights, const QString& action) {
    // Names the last window that withholds the action, or the command's own window when none does
    // (e.g. the command itself is not held), so the message points at where the block is.
    QString window = guard.windows.value(0);
    for (const QString& w : guard.windows)
        if (rights.withholds(guard.command, w, action))
            window = w;
    QString caption = actionCaption(exec, guard.command, window, action);
    // A document window names its own: 新单 and 删单.
    if (window != guard.windows.value(0) && caption == standardCaption(action))
        caption = action == kNew ? QStringLiteral("新单") : action == kDel ? QStringLiteral("删单") : caption;
    // The message joins the command's menu caption, with its accelerator stripped, and the
    // action's caption.
    return QStringLiteral("没有此权限: %1 - %2").arg(commandCaption(guard.command), caption);
}

// The action is allowed in every window of the command.
bool allowed(const UserRights& rights, const ProviderGuard& guard, const QString& action) {
    // Holding the command is not enough: the action withheld in any one of the guard's windows
    // blocks the write.
    if (!rights.holdsCommand(guard.command))
        return false;
    for (const QString& w : guard.windows)
        if (rights.withholds(guard.command, w, action))
            return false;
    return true;
}

// A missing value keys as the empty string.
QString keyText(const QVariant* v) {
    return v ? v->toString() : QString();
}

// What a row of a guarded provider needs, or an empty text when its
// header's insert or delete in the same request already answers for it.
QString neededAction(const ProviderGuard& guard, const RowChange& row, const Provider& provider,
                     const QHash<QString, QSet<QString>>& insertedHeaders,
                     const QHash<QString, QSet<QString>>& deletedHeaders) {
    // A line inserted under a header the same request inserts, or deleted with its header, needs
    // nothing of its own. E.g. for a new document whose header has ID 7, lines with ZBID 7 are
    // covered by aNew on the header. A line added to or removed from an existing document needs
    // aModify.
    switch (row.kind) {
    case ChangeKind::Insert:
        if (guard.role == GuardRole::Lines)
            return insertedHeaders.value(guard.header).contains(keyText(rowValue(row.newValues, QStringLiteral("ZBID"))))
                       ? QString()
                       : kModify;
        return kNew;
    case ChangeKind::Delete:
        if (guard.role == GuardRole::Lines)
            return deletedHeaders.value(guard.header).contains(keyText(rowValue(row.oldValues, QStringLiteral("ZBID"))))
                       ? QString()
                       : kModify;
        return kDel;
    // A Record row whose only changed column is ITMP yields the marker ITMP, which the caller
    // accepts with either aNew or aModify; any other change needs aModify.
    case ChangeKind::Modify:
        // Re-reading the balances the server keeps bumps ITMP alone; the
        // dialog does it right after adding a record too.
        if (guard.role == GuardRole::Record && modifiedColumns(provider, row) == QStringList{QStringLiteral("ITMP")})
            return QStringLiteral("ITMP");
        return kModify;
    }
    // Reached only for a change kind the switch does not list.
    return kModify;
}

const QString kSysModify = QStringLiteral("不能修改 'SYS - 管理员' 的资料!");
const QString kSysDelete = QStringLiteral("不能删除 'SYS - 管理员' 的资料!");

// The rules of users that hold for every editor, and the groups an editor
// other than SYS may assign.
std::optional<QString> userRowRefusal(Executor& exec, const UserRights& rights, const RowChange& row) {
    // Editing or deleting the administrator's row is refused for every editor, administrators
    // included; the code is read from the stored row by the old ID, not taken from the request.
    if (row.kind != ChangeKind::Insert) {
        const QVariant* id = rowValue(row.oldValues, QStringLiteral("ID"));
        const QString code =
            exec.ScalarOf(QStringLiteral("SELECT uCode FROM AppUser WHERE ID = ?"), {id ? *id : QVariant()}).toString();
        if (isAdministratorCode(code))
            return row.kind == ChangeKind::Delete ? kSysDelete : kSysModify;
    }
    if (row.kind == ChangeKind::Delete)
        return std::nullopt;
    // No inserted or modified row may take the administrator's code.
    if (const QVariant* code = rowValue(row.newValues, QStringLiteral("uCode")); code && isAdministratorCode(code->toString()))
        return QStringLiteral("The row would create duplicate values in the key (uCode %1: the administrator's code)")
            .arg(code->toString());
    if (rights.isAdministrator())
        return std::nullopt;
    // A non-administrator may leave the group empty or unchanged; only a newly set group goes
    // through mayAssignGroup.
    const QVariant* group = rowValue(row.newValues, QStringLiteral("gName"));
    if (!group || group->toString().isEmpty())
        return std::nullopt;
    if (row.kind == ChangeKind::Modify) {
        const QVariant* old = rowValue(row.oldValues, QStringLiteral("gName"));
        if (old && old->toString() == group->toString())
            return std::nullopt;
    }
    if (!mayAssignGroup(exec, rights, group->toString()))
        return kNoRightToAssign;
    return std::nullopt;
}

} // namespace

// Built on the first call and kept for the process; if building throws, the next call tries again.
const QList<ProviderGuard>& providerGuards() {
    static const QList<ProviderGuard> guards = buildGuards();
    return guards;
}

// Compares names case-insensitively and returns the first guard; e.g. "pkh" finds the guard of
// pKh.
const ProviderGuard* findProviderGuard(const QString& provider) {
    for (const ProviderGuard& g : providerGuards())
        if (g.provider.compare(provider, Qt::CaseInsensitive) == 0)
            return &g;
    return nullptr;
}

QString commandCaption(const QString& command) {
    const MenuItem* item = findMenuItem(command);
    return item ? StripAccelerator(item->caption) : command;
}

// Returns the first refused row as its batch and row index, or nothing when every row passes. The
// first pass gathers the IDs of headers the request inserts or deletes, so lines are let through
// whatever the order of batches.
std::optional<ApplyError> checkApplyRights(Executor& exec, const UserRights& rights, const QList<ApplyBatch>& batches) {
    // Headers a request inserts or deletes carry their lines with them.
    QHash<QString, QSet<QString>> inserted, deleted;
    for (const ApplyBatch& batch : batches) {
        const ProviderGuard* guard = findProviderGuard(batch.provider->name);
        if (!guard || guard->role != GuardRole::Header)
            continue;
        for (const RowChange& row : batch.rows) {
            if (row.kind == ChangeKind::Insert)
                inserted[guard->provider].insert(keyText(rowValue(row.newValues, QStringLiteral("ID"))));
            else if (row.kind == ChangeKind::Delete)
                deleted[guard->provider].insert(keyText(rowValue(row.oldValues, QStringLiteral("ID"))));
        }
    }

    for (int b = 0; b < batches.size(); ++b) {
        const Provider& provider = *batches[b].provider;
        const bool users = provider.name.compare(QStringLiteral("pAppUser"), Qt::CaseInsensitive) == 0;
        const ProviderGuard* guard = findProviderGuard(provider.name);
        // An unguarded provider is for administrators only; an empty batch changes nothing and
        // passes, and the refusal points at row 0.
        if (!guard && !rights.isAdministrator() && !batches[b].rows.isEmpty())
            return ApplyError{b, 0, QStringLiteral("没有此权限: %1 只能由管理员修改").arg(provider.name)};
        for (int r = 0; r < batches[b].rows.size(); ++r) {
            const RowChange& row = batches[b].rows[r];
            // The user-table rules run before the administrator shortcut, so they bind
            // administrators too.
            if (users) {
                if (std::optional<QString> refused = userRowRefusal(exec, rights, row))
                    return ApplyError{b, r, *refused};
            }
            // Administrators, and guards without a command, skip the action check; for an
            // administrator the guard may be null here.
            if (rights.isAdministrator() || guard->command.isEmpty())
                continue;
            const QString action = neededAction(*guard, row, provider, inserted, deleted);
            if (action.isEmpty())
                continue;
            if (action == QLatin1String("ITMP")) {
                // Either the right to add or the right to modify lets a user bump ITMP; with
                // neither, the refusal names aModify.
                if (!allowed(rights, *guard, kNew) && !allowed(rights, *guard, kModify))
                    return ApplyError{b, r, refusal(exec, *guard, rights, kModify)};
                continue;
            }
            if (!allowed(rights, *guard, action))
                return ApplyError{b, r, refusal(exec, *guard, rights, action)};
        }
    }
    return std::nullopt;
}

// The editor must hold every command the group holds, and for those commands the group must
// already withhold each action the editor withholds. E.g. if the editor withholds aDel in mnuKh, a
// group holding mnuKh without that withheld row cannot be assigned. A group with no commands is
// always assignable.
bool mayAssignGroup(Executor& exec, const UserRights& editor, const QString& group) {
    if (editor.isAdministrator())
        return true;
    QSet<QString> commands;
    for (const QVariantMap& row : exec.Rows(QStringLiteral("SELECT mName FROM AppGroupMenu WHERE gName = ?"), {group}))
        commands.insert(row.value(QStringLiteral("mName")).toString());
    for (const QString& c : commands)
        if (!editor.holdsCommand(c))
            return false;
    // An action the editor's group withholds must be withheld from X as well.
    for (const UserRights::Action& a : editor.withheld()) {
        if (!commands.contains(a.command))
            continue;
        if (!exec.HasRows(QStringLiteral("SELECT gName FROM AppGroupAction WHERE gName = ? AND mName = ? AND fName = ? "
                                         "AND aName = ?"),
                          {group, a.command, a.window, a.action}))
            return false;
    }
    return true;
}

// ---- scratch statements ---------------------------------------------------------

ScratchRule scratchRule(sql::StatementKind kind, const QString& table, const QStringList& writtenColumns,
                        bool insertsFromQuery) {
    // Table names compare case-insensitively.
    const auto is = [&](const char* name) { return table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    ScratchRule rule;
    // Queries are allowed on any table.
    if (kind == sql::StatementKind::Select) {
        rule.allowed = true;
        return rule;
    }
    if (is("AppLog")) {
        // An INSERT from a query into the log is refused, and other inserts are stamped; a delete
        // needs mnuLog; any other kind returns the rule as constructed.
        if (kind == sql::StatementKind::Insert) {
            rule.allowed = !insertsFromQuery;
            rule.stampLog = true;
        } else if (kind == sql::StatementKind::Delete) {
            rule.allowed = true;
            rule.command = QStringLiteral("mnuLog");
        }
        return rule;
    }
    // The shared pick lists accept every statement kind.
    if (is("AppSelect")) {
        rule.allowed = true;
        return rule;
    }
    // The goods given back against a document carry the price of its line and
    // follow it when the line's price changes in the document's window: a
    // user of the kind's command may set that price, and nothing else of them.
    for (const store::DocumentKind& k : store::documentKinds()) {
        // The first kind whose give-back table matches decides. Anything but an update of DJ alone
        // returns the rule as constructed; e.g. an UPDATE setting DJ and another column is not
        // allowed.
        if (k.giveBack.table.isEmpty() || table.compare(k.giveBack.table, Qt::CaseInsensitive) != 0)
            continue;
        const bool priceOnly = writtenColumns.size() == 1 &&
                               writtenColumns.front().compare(QLatin1String("DJ"), Qt::CaseInsensitive) == 0;
        if (kind == sql::StatementKind::Update && priceOnly) {
            rule.allowed = true;
            rule.command = k.command;
        }
        return rule;
    }
    static const std::pair<const char*, const char*> owned[] = {
        {"AppInCommonUse", "uID"}, {"AppSort", "uID"}, {"AppFilter", "uID"}, {"AppDate", "uId"}, {"AppUserOption", "uID"},
    };
    // In per-user tables every statement is allowed except an update that writes the owner column;
    // ownerColumn names the column that ties a row to its user, with its spelling as listed.
    for (const auto& [name, owner] : owned) {
        if (!is(name))
            continue;
        const QString column = QString::fromLatin1(owner);
        // A row moved to another user would leave through the owner column.
        const bool movesRows = kind == sql::StatementKind::Update &&
                               writtenColumns.contains(column, Qt::CaseInsensitive);
        rule.allowed = !movesRows;
        rule.ownerColumn = column;
        return rule;
    }
    // Any other table returns the rule as constructed.
    return rule;
}

// ---- the rights operation ---------------------------------------------------

namespace {

// Every command a group can be granted: the commands without sub-items of
// the rights catalogue, or of the menu while the catalogue is still empty.
QStringList grantableCommands(Executor& exec) {
    // The rights catalogue's leaf commands, in menu order, come first; the built-in menu is used
    // only when that query returns none.
    QStringList commands;
    for (const QVariantMap& row :
         exec.Rows(QStringLiteral("SELECT mName FROM AppMenu WHERE mIsParent = 0 OR mIsParent IS NULL ORDER BY mIndex")))
        commands.append(row.value(QStringLiteral("mName")).toString());
    if (!commands.isEmpty())
        return commands;
    const QStringList& always = alwaysVisibleMenuItems();
    QString menu; // the top-level menu the items belong to
    // A level-0 item sets the top menu for the items after it. Items under mnuWindow,
    // always-visible items, submenus, separators and unnamed items are not grantable.
    for (const MenuItem& item : mainMenuCatalogue()) {
        if (item.level == 0)
            menu = item.name;
        else if (!item.name.isEmpty() && item.opens != MenuOpens::Submenu && item.opens != MenuOpens::Separator &&
                 !always.contains(item.name) && menu != QLatin1String("mnuWindow"))
            commands.append(item.name);
    }
    return commands;
}

bool knownCommand(Executor& exec, const QString& command) {
    // A command is known if the built-in menu has it or the rights catalogue lists it.
    return findMenuItem(command) != nullptr ||
           exec.HasRows(QStringLiteral("SELECT mName FROM AppMenu WHERE mName = ?"), {command});
}

class RightsWriter {
public:
    RightsWriter(Executor& exec, const UserRights& editor, QString group)
        : exec_(exec), editor_(editor), group_(std::move(group)) {}

    // Deleting before inserting keeps one AppGroupMenu row per group and command, however often it
    // is granted.
    void grant(const QString& command) {
        exec_.ExecSql(QStringLiteral("DELETE FROM AppGroupMenu WHERE gName = ? AND mName = ?"), {group_, command});
        exec_.ExecSql(QStringLiteral("INSERT INTO AppGroupMenu (gName, mName) VALUES (?, ?)"), {group_, command});
        // A command granted by an editor other than SYS comes with the
        // editor's own limits in it, so the group gets no more than its editor.
        for (const UserRights::Action& a : editor_.withheld())
            if (a.command == command)
                withhold(a.command, a.window, a.action);
    }
    void revoke(const QString& command) {
        exec_.ExecSql(QStringLiteral("DELETE FROM AppGroupMenu WHERE gName = ? AND mName = ?"), {group_, command});
    }
    void withhold(const QString& command, const QString& window, const QString& action) {
        // Clearing first keeps each withheld action to one row. The INSERT lists aName before
        // fName, so the values go action, then window.
        allow(command, window, action);
        exec_.ExecSql(QStringLiteral("INSERT INTO AppGroupAction (gName, mName, aName, fName) VALUES (?, ?, ?, ?)"),
                      {group_, command, action, window});
    }
    void allow(const QString& command, const QString& window, const QString& action) {
        exec_.ExecSql(
            QStringLiteral("DELETE FROM AppGroupAction WHERE gName = ? AND mName = ? AND aName = ? AND fName = ?"),
            {group_, command, action, window});
    }
    // Removes the command and every action withheld in it.
    void clearCommand(const QString& command) {
        // Revokes the command, then drops every withheld action under it, so a following grant
        // starts clean.
        revoke(command);
        exec_.ExecSql(QStringLiteral("DELETE FROM AppGroupAction WHERE gName = ? AND mName = ?"), {group_, command});
    }
    void clearAll() {
        exec_.ExecSql(QStringLiteral("DELETE FROM AppGroupMenu WHERE gName = ?"), {group_});
        exec_.ExecSql(QStringLiteral("DELETE FROM AppGroupAction WHERE gName = ?"), {group_});
    }

private:
    Executor& exec_;
    const UserRights& editor_;
    QString group_;
};

void requireCommand(const UserRights& editor, const QString& command) {
    if (!editor.holdsCommand(command))
        throw RightsRefused(kNoRightToAssign);
}

void requireAction(const UserRights& editor, const QString& command, const QString& window, const QString& action) {
    if (!editor.holdsAction(command, window, action))
        throw RightsRefused(kNoRightToAssign);
}

// Each single change checks the editor against the command or action it touches, so an editor
// works only within its own rights.
void apply(Executor& exec, const UserRights& editor, const RightsChange& change) {
    RightsWriter w(exec, editor, change.group);
    switch (change.kind) {
    case RightsChangeKind::Grant:
        requireCommand(editor, change.command);
        w.grant(change.command);
        return;
    case RightsChangeKind::Revoke:
        requireCommand(editor, change.command);
        w.revoke(change.command);
        return;
    case RightsChangeKind::Withhold:
        requireAction(editor, change.command, change.window, change.action);
        w.withhold(change.command, change.window, change.action);
        return;
    case RightsChangeKind::Allow:
        requireAction(editor, change.command, change.window, change.action);
        w.allow(change.command, change.window, change.action);
        return;
    case RightsChangeKind::All:
        // An editor other than SYS hands out only the commands it holds and
        // leaves the group's other commands as they are.
        if (editor.isAdministrator())
            w.clearAll();
        // clearCommand before grant drops the group's old withheld actions, so each command the
        // editor grants carries only the editor's own limits.
        for (const QString& command : grantableCommands(exec)) {
            if (!editor.holdsCommand(command))
                continue;
            w.clearCommand(command);
            w.grant(command);
        }
        return;
    case RightsChangeKind::Clear:
        // A non-administrator clears only the commands it holds, with their withheld actions; the
        // group's other commands stay.
        if (editor.isAdministrator()) {
            w.clearAll();
            return;
        }
        for (const QString& command : editor.commands())
            w.clearCommand(command);
        return;
    case RightsChangeKind::Copy: {
        // The source group's rights are read before anything is cleared.
        QSet<QString> commands;
        for (const QVariantMap& row :
             exec.Rows(QStringLiteral("SELECT mName FROM AppGroupMenu WHERE gName = ?"), {change.fromGroup}))
            commands.insert(row.value(QStringLiteral("mName")).toString());
        const QList<QVariantMap> actions = exec.Rows(
            QStringLiteral("SELECT mName, fName, aName FROM AppGroupAction WHERE gName = ?"), {change.fromGroup});
        // Copying replaces: the group ends with the other group's rights
        // (within what the editor holds), not a mixture.
        QSet<QString> touched;
        // A non-administrator clears only its own commands and records them as touched, so only
        // those take the source's withheld actions.
        if (editor.isAdministrator()) {
            w.clearAll();
        } else {
            for (const QString& command : editor.commands()) {
                w.clearCommand(command);
                touched.insert(command);
            }
        }
        // Each source command the editor holds is granted with the editor's own limits. The
        // source's withheld actions then follow, so e.g. an editor withholding aDel and a source
        // withholding aNew in one command leaves the group withholding both.
        for (const QString& command : commands)
            if (editor.holdsCommand(command))
                w.grant(command);
        for (const QVariantMap& a : actions) {
            const QString command = a.value(QStringLiteral("mName")).toString();
            if (editor.isAdministrator() || touched.contains(command))
                w.withhold(command, a.value(QStringLiteral("fName")).toString(), a.value(QStringLiteral("aName")).toString());
        }
        return;
    }
    }
}

} // namespace

void changeRights(Executor& exec, const UserRights& editor, const RightsChange& change) {
    // Only holders of mnuPopedom may change rights at all.
    if (!editor.holdsCommand(QStringLiteral("mnuPopedom")))
        throw RightsRefused(kNoRightToAssign);
    store::Database& db = exec.database();
    // All checks and writes run in one transaction, so a refusal partway through leaves the
    // group's rights as they were.
    db.begin();
    try {
        if (!exec.HasRows(QStringLiteral("SELECT gName FROM AppUserGroup WHERE gName = ?"), {change.group}))
            throw RightsRefused(QStringLiteral("没有用户组别 '%1'!").arg(change.group));
        switch (change.kind) {
        case RightsChangeKind::Grant:
        case RightsChangeKind::Revoke:
        case RightsChangeKind::Withhold:
        case RightsChangeKind::Allow:
            // A single-command change needs a known command; withhold and allow also need both a
            // window and an action.
            if (!knownCommand(exec, change.command))
                throw RightsRefused(QStringLiteral("没有功能 '%1'!").arg(change.command));
            if ((change.kind == RightsChangeKind::Withhold || change.kind == RightsChangeKind::Allow) &&
                (change.window.isEmpty() || change.action.isEmpty()))
                throw RightsRefused(QStringLiteral("请指定窗口和功能!"));
            break;
        case RightsChangeKind::Copy:
            // Copying a group onto itself is refused with the same message as a missing source
            // group.
            if (change.fromGroup == change.group ||
                !exec.HasRows(QStringLiteral("SELECT gName FROM AppUserGroup WHERE gName = ?"), {change.fromGroup}))
                throw RightsRefused(QStringLiteral("没有用户组别 '%1'!").arg(change.fromGroup));
            break;
        case RightsChangeKind::All:
        case RightsChangeKind::Clear:
            break;
        }
        apply(exec, editor, change);
        db.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // Rolls back only while a transaction is still open, then rethrows the original exception
        // unchanged.
        if (db.inTransaction())
            db.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

} // namespace sylvar::server
