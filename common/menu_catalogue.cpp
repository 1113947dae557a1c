/*
 * Builds the main menu's item table once and hands it out as a function-local static. Small
 * factory helpers fill each MenuItem field in declaration order: name, caption, level, shortcut,
 * opens, window, dialog and checked. The list is laid out depth first. A level 0 entry opens a top
 * menu and the level 1 entries after it belong to it. A level 1 `sub` entry owns the level 2
 * entries that follow it, up to the next level 1 or 0 entry. findMenuItem scans this same table,
 * while alwaysVisibleMenuItems is a separate fixed list of names.
 */
#include "common/menu_catalogue.h"

namespace sylvar {

namespace {

using O = MenuOpens;

// A top-level menu: level 0, opens Submenu, no window, dialog or shortcut. The name is read as
// Latin-1 and the caption as UTF-8, so only captions may carry Chinese text.
MenuItem menu(const char* name, const char* caption) {
    return MenuItem{QString::fromLatin1(name), QString::fromUtf8(caption), 0, {}, O::Submenu, {}, {}, false};
}
// Like menu() but at level 1. It makes a sub-menu inside the current top menu, and the level 2
// items listed right after it are its entries.
MenuItem sub(const char* name, const char* caption) {
    return MenuItem{QString::fromLatin1(name), QString::fromUtf8(caption), 1, {}, O::Submenu, {}, {}, false};
}
// General builder behind window(), report() and modalReport(). The empty defaults give empty
// window and dialog texts. The shortcut stays empty and the item unchecked unless withShortcut or
// checkedItem wrap it.
MenuItem item(int level, const char* name, const char* caption, O opens, const char* window = "",
              const char* dialog = "") {
    return MenuItem{QString::fromLatin1(name), QString::fromUtf8(caption), level, {}, opens,
                    QString::fromLatin1(window), QString::fromLatin1(dialog), false};
}
// A level 1 item that opens the child window named by form, with no parameter dialog.
MenuItem window(const char* name, const char* caption, const char* form) {
    return item(1, name, caption, O::Window, form);
}
// The dialog argument is the parameter dialog shown first and form is the report window. Level
// defaults to 1; entries under a sub() pass 2.
MenuItem report(const char* name, const char* caption, const char* dialog, const char* form, int level = 1) {
    return item(level, name, caption, O::Report, form, dialog);
}
// Same fields as report() but opens ReportModal, so the report is shown modally after its dialog.
MenuItem modalReport(const char* name, const char* caption, const char* dialog, const char* form, int level = 1) {
    return item(level, name, caption, O::ReportModal, form, dialog);
}
// Caption is always "-". An unnamed separator has an empty name. A named one keeps that name while
// being a Separator, so code looking the name up finds a separator rather than a command.
MenuItem separator(int level, const char* name = "") {
    return MenuItem{QString::fromLatin1(name), QStringLiteral("-"), level, {}, O::Separator, {}, {}, false};
}
// Takes the item by value and returns the altered copy, so it can wrap any builder call inline, as
// with mnuExit and mnuCalculator.
MenuItem withShortcut(MenuItem m, const char* key) {
    m.shortcut = QString::fromLatin1(key);
    return m;
}
// Same wrapping pattern as withShortcut; marks a check item that starts switched on, used for the
// tool bar and status bar toggles.
MenuItem checkedItem(MenuItem m) {
    m.checked = true;
    return m;
}

// Order is meaningful. Each level 2 entry must follow a level 1 sub() of the same menu.
// findMenuItem returns the first match, so unnamed separators all share the empty name and a
// lookup of "" finds the first one, under mnuFile. Some Command items also carry a window name
// (frmDesktop, frmWnl) and mnuFckcb opens Nothing.
QList<MenuItem> build() {
    return {
        menu("mnuFile", "文件(&F)"),
        item(1, "mnuRestore", "数据恢复(&R)", O::Command),
        item(1, "mnuSjzl", "数据整理(&C)", O::Command),
        separator(1),
        // Items the main window inherits and turns into separators; tidying removes them.
        separator(1, "mnuBackup"),
        separator(1, "mmuPrintSet"),
        separator(1, "mnuChangUser"),
        withShortcut(item(1, "mnuExit", "退出系统(&X)", O::Command), "Esc"),

        menu("mnuZlGl", "资料(&L)"),
        window("mnuDq", "地区资料（必填）", "frmDq"),
        window("mnuKh", "客户资料（必填）", "frmKh"),
        window("mnuGys", "供应商资料", "frmGys"),
        separator(1),
        window("mnuZh", "帐户资料", "frmZh"),
        window("mnuSfkfs", "收付款方式", "frmSfkfs"),
        window("mnuSrzclb", "收入支出类别", "frmSrzclb"),
        separator(1),
        window("mnuCk", "仓库资料（必填）", "frmCk"),
        window("mnuHplb", "货品类别（必填）", "frmHplb"),
        window("mnuSjzlZl", "售价种类", "frmSjzlZl"),
        window("mnuHphsfs", "货品核算方式", "frmHphsff"),
        window("mnuHp", "货品资料（必填）", "frmHp"),
        window("mnuQtkcbdlx", "其它库存变动类型", "frmQtkcbdlx"),
        separator(1),
        window("mnuBm", "部门资料", "frmBm"),
        window("mnuYglb", "员工类别", "frmYglb"),
        window("mnuYg", "员工资料", "frmYg"),

        menu("mnuXsGl", "销售(&X)"),
        window("mnuXsdd", "销售订单", "frmXsddzb"),
        window("mnuXskd", "销售开单", "frmXskdzb"),
        window("mnuXssk", "销售收款", "frmXsskzb"),
        window("mnuXsth", "销售退货", "frmXsthzb"),
        separator(1),
        report("mnuBbKhLsz", "客户流水帐", "KhRqd", "frmBbKhLsz"),
        report("mnuBbXsMlAdjs", "销售毛利按单计算", "Rqdsz", "frmBbXsMlAdjs"),
        report("mnuBbXsddQk", "销售订单执行情况表", "Rqdsz", "frmBbXsddQk"),
        report("mnuBbXsMsdj", "销售未收单据", "Rqdsz", "frmBbXsMsdj"),
        window("mnuCqYsk", "超期应收款", "frmBbCqYsk"),
        report("mnuJdqYsk", "将到期应收款", "JdqSz", "frmBbJdqYsk"),

        menu("mnuCgGl", "采购(&C)"),
        window("mnuCgdd", "采购订单", "frmCgddzb"),
        window("mnuCgsh", "采购收货", "frmCgshzb"),
        window("mnuCgfk", "采购付款", "frmCgfkzb"),
        window("mnuCgth", "采购退货", "frmCgthzb"),
        separator(1),
        report("mnuBbGysLsz", "供应商流水帐", "GysRqd", "frmBbGysLsz"),
        report("mnuBbCgddQk", "采购订单执行情况表", "Rqdsz", "frmBbCgddQk"),
        report("mnuBbCgMfdj", "采购未付单据", "Rqdsz", "frmBbCgMfdj"),
        window("mnuCqYfk", "超期应付款", "frmBbCqYfk"),
        report("mnuJdqYfk", "将到期应付款", "JdqSz", "frmBbJdqYfk"),

        menu("mnuCkGl", "仓库(&K)"),
        window("mnuLl", "领料", "frmLlzb"),
        window("mnuTl", "退料", "frmTlzb"),
        window("mnuCpjc", "产品进仓", "frmCpjczb"),
        window("mnuKcpd", "库存盘点", "frmKcpdzb"),
        window("mnuChtj", "存货调价", "frmChtjzb"),
        window("mnuCkdb", "仓库调拨", "frmCkdbzb"),
        window("mnuQtkcbd", "其它库存变动", "frmQtkcbdzb"),
        separator(1),
        report("mnuBbCkLsz", "仓库流水帐", "CkRqd", "frmBbCkLsz"),
        window("mnuBbKcCwb", "货品仓位表", "frmBbHpCwb"),
        item(1, "mnuFckcb", "分仓库存表", O::Nothing),

        menu("mnuSzGl", "收支(&S)"),
        window("mnuFykz", "费用开支", "frmFykzzb"),
        window("mnuQtsr", "其它收入", "frmQtsrzb"),
        window("mnuYhckqk", "银行存款/取款", "frmYhckqk"),
        separator(1),
        report("mnuBbSzLsz", "收支流水帐", "Rqdsz", "frmBbSzLsz"),

        menu("mnuZbGl", "帐薄(&Z)"),
        report("mnuBbCkkcHz", "库存总帐", "CkRqd", "frmBbCkkcHz"),
        modalReport("mnuBbCkkcMx", "库存明细帐", "CkHpRqd", "frmBbCkkcMx"),
        separator(1),
        report("mnuBbYskZb", "应收款总帐", "Rqdsz", "frmBbYskZb"),
        modalReport("mnuBbYskMx", "应收款明细帐", "KhRqd", "frmBbYskMx"),
        separator(1),
        report("mnuBbYfkZb", "应付款总帐", "Rqdsz", "frmBbYfkZb"),
        modalReport("mnuBbYfkMx", "应付款明细帐", "GysRqd", "frmBbYfkMx"),
        separator(1),
        report("mnuBbXjyhHz", "现金银行总帐", "Rqdsz", "frmBbXjyhHz"),
        separator(1, "mnuBbXjyhMx"),

        menu("mnuBbGl", "报表(&R)"),
        window("mnuBbzx", "报表中心", "frmBbzx"),
        sub("mnuXsBb", "销售报表"),
        report("mnuBbKhXsHz", "客户销售汇总表", "Rqdsz", "frmBbKhXsHz", 2),
        modalReport("mnuBbKhXsMx", "客户销售明细表", "KhRqd", "frmBbKhXsMx", 2),
        separator(2),
        report("mnuBbHpXsHz", "货品销售汇总表", "Rqdsz", "frmBbHpXsHz", 2),
        modalReport("mnuBbHpXsMx", "货品销售明细表", "HpRqd", "frmBbHpXsMx", 2),
        separator(2),
        report("mnuBbDqXsHz", "地区销售汇总表", "Rqdsz", "frmBbDqXsHz", 2),
        modalReport("mnuBbDqXsMx", "地区销售明细表", "DqRqd", "frmBbDqXsMx", 2),
        separator(2),
        report("mnuBbHplbXsHz", "货品类别销售汇总表", "Rqdsz", "frmBbHplbXsHz", 2),
        modalReport("mnuBbHplbXsMx", "货品类别销售明细表", "HplbRqd", "frmBbHplbXsMx", 2),
        separator(2),
        report("mnuBbYwyXsHz", "业务业销售汇总表", "Rqdsz", "frmBbYwyXsHz", 2),
        modalReport("mnuBbYwyXsMx", "业务员销售明细表", "YwyRqd", "frmBbYwyXsMx", 2),
        report("mnuBbYwyYjtj", "业务员业绩统计", "Rqdsz", "frmBbYwyYjtj", 2),
        separator(2),
        report("mnuBbHpXsMlHz", "销售毛利汇总表", "Rqdsz", "frmBbHpXsMlHz", 2),
        modalReport("mnuBbHpXsMlMx", "销售毛利明细表", "HpRqd", "frmBbHpXsMlMx", 2),
        report("mnuBbXsNb", "销售毛利年报表", "Ndsz", "frmBbXsMlNb", 2),
        sub("mnuCgBb", "采购报表"),
        report("mnuBbGysGhHz", "供应商供货汇总表", "Rqdsz", "frmBbGysGhHz", 2),
        modalReport("mnuBbGysGhMx", "供应商供货明细表", "GysRqd", "frmBbGysGhMx", 2),
        separator(2),
        report("mnuBbHpCgHz", "货品采购汇总表", "Rqdsz", "frmBbHpCgHz", 2),
        modalReport("mnuBbHpCgMx", "货品采购明细表", "HpRqd", "frmBbHpCgMx", 2),
        separator(2),
        report("mnuBbYwyCgHz", "业务员采购汇总表", "Rqdsz", "frmBbYwyCgHz", 2),
        modalReport("mnuBbYwyCgMx", "业务员采购明细表", "YwyRqd", "frmBbYwyCgMx", 2),
        sub("mnuZlfxBb", "帐龄分析"),
        report("mnuBbYskZlfx", "应收款帐龄分析", "ZlfxSz", "frmBbYskZlfx", 2),
        modalReport("mnuBbYskZlMx", "应收款帐龄明细", "ZlfxKhSz", "frmBbYskZlMx", 2),
        separator(2),
        report("mnuBbYfkZlfx", "应付款帐龄分析", "ZlfxSz", "frmBbYfkZlfx", 2),
        modalReport("mnuBbYfkZlMx", "应付款帐龄明细", "ZlfxGysSz", "frmBbYfkZlMx", 2),
        sub("mnuSzBb", "收支报表"),
        report("mnuBbSzHz", "费用开支及其它收入汇总表", "Rqdsz", "frmBbSzHz", 2),
        modalReport("mnuBbSzMx", "费用开支及其它收入明细表", "SzlbRqd", "frmBbSzMx", 2),
        separator(1),
        report("mnuYyLrb", "营业利润一览表", "Ndsz", "frmBbYyLrb"),
        report("mnuBbRqLsz", "日期流水帐", "Rqdsz", "frmBbRqLsz"),

        menu("mnuWindow", "窗口(&W)"),
        checkedItem(item(1, "mnuToolBar", "工具条", O::Command)),
        checkedItem(item(1, "mnuStatusBar", "状态条", O::Command)),
        separator(1),
        item(1, "mnuCascade", "层叠(&C)", O::Command),
        item(1, "mnuHorizontally", "平铺(&T)", O::Command),
        separator(1),
        item(1, "mnuMinAll", "全部最小(&A)", O::Command),
        item(1, "mnuCloseAll", "全部关闭(&M)", O::Command),

        menu("mnuTools", "工具(&T)"),
        window("mnuPopedom", "权限分配", "frmPopedom"),
        window("mnuUser", "用户管理(&U)", "frmUser"),
        item(1, "mnuPassword", "更改密码(&P)", O::Modal, "frmPassword"),
        separator(1),
        window("mnuLog", "操作日志", "frmLog"),
        separator(1),
        item(1, "mnuSetIcon", "图标设置", O::Modal, "frmSetIcon"),
        item(1, "mnuDesktop", "桌面布局", O::Command, "frmDesktop"),
        separator(1),
        item(1, "mnuCalendar", "万年历(&C)", O::Command, "frmWnl"),
        withShortcut(item(1, "mnuCalculator", "计算器(&A)", O::Command), "F11"),
        separator(1),
        item(1, "mnuOption", "系统设置(&S)", O::Modal, "frmSysOption"),
        item(1, "mnuUserOption", "我的设置(&M)", O::Modal, "frmUserOption"),

        menu("mnuHelp", "帮助(&H)"),
        item(1, "mnuAbout", "关于系统(&A)...", O::Modal, "frmAbout"),
    };
}

} // namespace

// The table is built on the first call only; C++ makes this one-time initialisation thread-safe.
// It lives until program exit, so the reference returned here and the pointers from findMenuItem
// stay valid throughout.
const QList<MenuItem>& mainMenuCatalogue() {
    static const QList<MenuItem> all = build();
    return all;
}

// Names only, matched against item names with their spelling as it stands. mmuPrintSet and
// mnuChangUser are among them although build() lists both as named separators.
const QStringList& alwaysVisibleMenuItems() {
    static const QStringList names = {
        QStringLiteral("mmuPrintSet"),  QStringLiteral("mnuChangUser"), QStringLiteral("mnuExit"),
        QStringLiteral("mnuToolBar"),   QStringLiteral("mnuStatusBar"), QStringLiteral("mnuCascade"),
        QStringLiteral("mnuHorizontally"), QStringLiteral("mnuMinAll"), QStringLiteral("mnuCloseAll"),
        QStringLiteral("mnuCalendar"),  QStringLiteral("mnuCalculator"), QStringLiteral("mnuAbout"),
    };
    return names;
}

// Linear scan with exact, case-sensitive comparison; the first match wins. The pointer refers into
// the static table, so callers must not free it.
const MenuItem* findMenuItem(const QString& name) {
    for (const MenuItem& m : mainMenuCatalogue())
        if (m.name == name)
            return &m;
    return nullptr;
}

} // namespace sylvar
