/*
 * Builds the fixed list of document kinds (purchases, sales, stock and cash) from a table of
 * designated-initializer rows and answers lookups over it. build copies each row's written fields
 * and derives the stem, provider names and party column from them. documentKinds runs build once,
 * on first use; every lookup scans that static list in order and returns a pointer into it that
 * stays valid for the program's life. Lookup by table matches a header, line or give-back table
 * without regard to case, and lookup by caption goes through windowFor, so the first matching row
 * wins.
 */
#include "store/documents.h"

namespace sylvar::store {

namespace {

using R = DocumentRole;
using A = LineAmount;

// "CGSHZB" -> "Cgshzb": providers, datasets and windows spell a table's name
// in mixed case.
QString mixedCase(const QString& table) {
    // An empty name gives an empty result, since both left(1) and mid(1) are empty.
    return table.left(1).toUpper() + table.mid(1).toLower();
}

// One row of the table below, as written; build() derives the rest.
struct Row {
    // Every field has a default, so a row names only what it has; the bank transfer row, for
    // example, writes no prefix, lines table or party.
    DocumentRole role = DocumentRole::Stock;
    const char* caption = "";
    const char* title = "";
    const char* header = "";
    const char* lines = "";
    const char* prefix = "";
    Party party = Party::None;
    // Stock legs as written, e.g. {"CKID", -1} for a sales delivery; the warehouse transfer has
    // two, out of DCCID and into DRCID.
    QList<StockLeg> stock = {};
    const char* direction = "";
    // The rows below use -1, 0 or 1; rows that leave it out, such as orders and the stock
    // documents, keep 0.
    int money = 0;
    LineAmount amount = LineAmount::None;
    QStringList captions = {};
    const char* viewMessage = "";
    const char* command = "";
    const char* listWindow = "";
    const char* window = "";
    // Left empty in every row except the other stock change, which also routes THGC captions to
    // its give-back window.
    GiveBack giveBack = {};
    const char* noun = "";
    const char* plural = "";
};

QList<DocumentKind> build() {
    const Party supplier = Party::Supplier;
    const Party customer = Party::Customer;
    // The order of this array becomes the order of documentKinds, which the lookups depend on when
    // more than one kind could match.
    const Row rows[] = {
        // ---- purchases
        {.role = R::Order, .caption = "采购订单", .title = "采购订单", .header = "CGDDZB", .lines = "CGDD",
         .prefix = "CD", .party = supplier, .amount = A::Priced, .captions = {"采购订单"},
         .viewMessage = "要查看采购订单，请在“采购订单”状态下查询",
         .command = "mnuCgdd", .listWindow = "frmCgddzb", .window = "frmCgdd",
         .noun = "purchase order", .plural = "purchase orders"},
        {.role = R::Goods, .caption = "采购收货", .title = "采购收货单", .header = "CGSHZB", .lines = "CGSH",
         .prefix = "CS", .party = supplier, .stock = {{"CKID", 1}}, .money = -1, .amount = A::Priced,
         .captions = {"采购收货", "现金采购", "挂帐采购"},
         .viewMessage = "要查看采购收货单，请在“采购收货开单”状态下查询",
         .command = "mnuCgsh", .listWindow = "frmCgshzb", .window = "frmCgsh",
         .noun = "purchase receipt", .plural = "purchase receipts"},
        {.role = R::Return, .caption = "采购退货", .title = "采购退货单", .header = "CGTHZB", .lines = "CGTH",
         .prefix = "CT", .party = supplier, .stock = {{"CKID", -1}}, .money = 1, .amount = A::Priced,
         .captions = {"采购退货"}, .viewMessage = "要查看采购单，请在“采购收货”状态下查询",
         .command = "mnuCgth", .listWindow = "frmCgthzb", .window = "frmCgth",
         .noun = "purchase return", .plural = "purchase returns"},
        {.role = R::Settlement, .caption = "采购付款", .title = "采购付款单", .header = "CGFKZB",
         .lines = "CGFK", .prefix = "CF", .party = supplier, .money = -1, .captions = {"采购付款"},
         .viewMessage = "要查看采购付款单，请在“采购付款”状态下查询",
         .command = "mnuCgfk", .listWindow = "frmCgfkzb", .window = "frmCgfk",
         .noun = "payment to a supplier", .plural = "payments to suppliers"},

        // ---- sales; orders and deliveries share a prefix and number apart
        {.role = R::Order, .caption = "销售订单", .title = "销售订单", .header = "XSDDZB", .lines = "XSDD",
         .prefix = "XD", .party = customer, .amount = A::Priced, .captions = {"销售订单"},
         .viewMessage = "要查看销售订单，请在“销售订单”状态下查询",
         .command = "mnuXsdd", .listWindow = "frmXsddzb", .window = "frmXsdd",
         .noun = "sales order", .plural = "sales orders"},
        {.role = R::Goods, .caption = "销售开单", .title = "销售开单", .header = "XSKDZB", .lines = "XSKD",
         .prefix = "XD", .party = customer, .stock = {{"CKID", -1}}, .money = 1, .amount = A::Priced,
         .captions = {"销售开单", "现金销售", "挂帐销售"},
         .viewMessage = "要查看销售单，请在“销售开单”状态下查询",
         .command = "mnuXskd", .listWindow = "frmXskdzb", .window = "frmXskd",
         .noun = "sales delivery", .plural = "sales deliveries"},
        {.role = R::Return, .caption = "销售退货", .title = "销售退货单", .header = "XSTHZB", .lines = "XSTH",
         .prefix = "XT", .party = customer, .stock = {{"CKID", 1}}, .money = -1, .amount = A::Priced,
         .captions = {"销售退货"}, .viewMessage = "要查看退货单，请在“销售退货”状态下查询",
         .command = "mnuXsth", .listWindow = "frmXsthzb", .window = "frmXsth",
         .noun = "sales return", .plural = "sales returns"},
        {.role = R::Settlement, .caption = "销售收款", .title = "销售收款单", .header = "XSSKZB",
         .lines = "XSSK", .prefix = "XS", .party = customer, .money = 1, .captions = {"销售收款"},
         .viewMessage = "要查看收款单，请在“销售收款”状态下查询",
         .command = "mnuXssk", .listWindow = "frmXsskzb", .window = "frmXssk",
         .noun = "receipt from a customer", .plural = "receipts from customers"},

        // ---- stock
        {.role = R::Stock, .caption = "领料", .title = "领料单", .header = "LLZB", .lines = "LL",
         .prefix = "LL", .stock = {{"CKID", -1}}, .amount = A::Costed, .captions = {"领料"},
         .viewMessage = "要查看领料单，请在“领料”状态下查询",
         .command = "mnuLl", .listWindow = "frmLlzb", .window = "frmLl",
         .noun = "material issue", .plural = "material issues"},
        {.role = R::Stock, .caption = "退料", .title = "退料单", .header = "TLZB", .lines = "TL",
         .prefix = "TL", .stock = {{"CKID", 1}}, .amount = A::Costed, .captions = {"退料"},
         .viewMessage = "要查看退料单，请在“退料”状态下查询",
         .command = "mnuTl", .listWindow = "frmTlzb", .window = "frmTl",
         .noun = "material return", .plural = "material returns"},
        {.role = R::Stock, .caption = "产品进仓", .title = "产品进仓单", .header = "CPJCZB", .lines = "CPJC",
         .prefix = "CJ", .stock = {{"CKID", 1}}, .amount = A::Costed, .captions = {"产品进仓"},
         .viewMessage = "要查看产品进仓单，请在“产品进仓开单”状态下查询",
         .command = "mnuCpjc", .listWindow = "frmCpjczb", .window = "frmCpjc",
         .noun = "finished-goods receipt", .plural = "finished-goods receipts"},
        // A count line's SL is the signed difference, so one leg in serves gains and losses.
        {.role = R::Stock, .caption = "库存盘点", .title = "库存盘点单", .header = "KCPDZB", .lines = "KCPD",
         .prefix = "CP", .stock = {{"CKID", 1}}, .amount = A::Costed, .captions = {"库存盘点"},
         .viewMessage = "要查看库存盘点单，请在“库存盘点”状态下查询",
         .command = "mnuKcpd", .listWindow = "frmKcpdzb", .window = "frmKcpd",
         .noun = "stock count", .plural = "stock counts"},
        {.role = R::Revaluation, .caption = "存货调价", .title = "存货调价单", .header = "CHTJZB",
         .lines = "CHTJ", .prefix = "TJ", .amount = A::Revalued,
         .command = "mnuChtj", .listWindow = "frmChtjzb", .window = "frmChtj",
         .noun = "cost adjustment", .plural = "cost adjustments"},
        {.role = R::Stock, .caption = "仓库调拨", .title = "仓库调拨单", .header = "CKDBZB", .lines = "CKDB",
         .prefix = "DB", .stock = {{"DCCID", -1}, {"DRCID", 1}}, .amount = A::Costed,
         .captions = {"仓库调拨", "仓库调入", "仓库调出"},
         .viewMessage = "要查看仓库调拨单，请在“仓库调拨”状态下查询",
         .command = "mnuCkdb", .listWindow = "frmCkdbzb", .window = "frmCkdb",
         .noun = "warehouse transfer", .plural = "warehouse transfers"},
        // CRLX 1 issues, 2 receives; goods given back later are recorded in THGC.
        {.role = R::Stock, .caption = "其它库存变动", .title = "其它库存变动", .header = "QTKCBDZB",
         .lines = "QTKCBD", .prefix = "QB", .stock = {{"CKID", 1}}, .direction = "CRLX",
         .amount = A::Costed, .captions = {"库存变动", "其它库存变动-减少", "其它库存变动-增加"},
         .viewMessage = "要查看库存变动单，请在“库存变动”状态下查询",
         .command = "mnuQtkcbd", .listWindow = "frmQtkcbdzb", .window = "frmQtkcbd",
         .giveBack = {.table = "THGC", .provider = "pThgc", .title = "退还过程", .lineColumn = "THSL",
                      .captions = {"退还过程", "其它库存变动-退还增加", "其它库存变动-退还减少"},
                      .window = "frmThgc", .viewMessage = "要查看退还过程单，请在“退还过程”状态下查询"},
         .noun = "other stock change", .plural = "other stock changes"},

        // ---- cash
        {.role = R::Money, .caption = "费用开支", .title = "费用开支", .header = "FYKZZB", .lines = "FYKZ",
         .prefix = "KZ", .money = -1, .amount = A::Entered, .captions = {"费用开支"},
         .viewMessage = "要查看费用开支单，请在“费用开支”状态下查询",
         .command = "mnuFykz", .listWindow = "frmFykzzb", .window = "frmFykz",
         .noun = "expense", .plural = "expenses"},
        {.role = R::Money, .caption = "其它收入", .title = "其它收入", .header = "QTSRZB", .lines = "QTSR",
         .prefix = "SR", .money = 1, .amount = A::Entered, .captions = {"其它收入"},
         .viewMessage = "要查看其它收入单，请在“其它收入”状态下查询",
         .command = "mnuQtsr", .listWindow = "frmQtsrzb", .window = "frmQtsr",
         .noun = "other income", .plural = "other income documents"},
        // A single record kept in a list, shown read-only on a card; dated, never numbered.
        {.role = R::Transfer, .caption = "银行存款/取款", .title = "银行存款/取款", .header = "YHCKQK",
         .captions = {"帐户转入", "帐户转出"}, .command = "mnuYhckqk", .listWindow = "frmYhckqk",
         .window = "frmYhckqkCk", .noun = "transfer between accounts", .plural = "transfers between accounts"},
    };
    // Each row becomes a kind: narrow texts are copied over, and the names the rows do not spell
    // out are derived.
    QList<DocumentKind> kinds;
    for (const Row& r : rows) {
        DocumentKind k;
        k.role = r.role;
        k.caption = QString::fromUtf8(r.caption);
        k.title = QString::fromUtf8(r.title);
        // Table, prefix, window and noun texts are plain ASCII, so Latin-1 conversion keeps them;
        // captions and messages are Chinese and need UTF-8.
        k.headerTable = QString::fromLatin1(r.header);
        k.lineTable = QString::fromLatin1(r.lines);
        k.prefix = QString::fromLatin1(r.prefix);
        k.party = r.party;
        k.stock = r.stock;
        k.direction = QString::fromLatin1(r.direction);
        k.money = r.money;
        k.lineAmount = r.amount;
        k.captions = r.captions;
        k.viewMessage = QString::fromUtf8(r.viewMessage);
        k.command = QString::fromLatin1(r.command);
        k.listWindow = QString::fromLatin1(r.listWindow);
        k.window = QString::fromLatin1(r.window);
        k.giveBack = r.giveBack;
        k.noun = QString::fromLatin1(r.noun);
        k.plural = QString::fromLatin1(r.plural);
        // With lines, the line table gives the stem, e.g. CGSH gives "Cgsh"; otherwise the header
        // table does, as for YHCKQK.
        k.stem = mixedCase(k.hasLines() ? k.lineTable : k.headerTable);
        // For example, CGSHZB gives the header provider "pCgshzb".
        k.headerProvider = QStringLiteral("p") + mixedCase(k.headerTable);
        // A kind without lines keeps an empty line provider.
        if (k.hasLines())
            k.lineProvider = QStringLiteral("p") + mixedCase(k.lineTable);
        // For example, Supplier gives "GYSID" and Customer gives "KHID"; kinds without a party
        // keep an empty column name.
        k.partyColumn = k.party == Party::None ? QString() : partyTable(k.party) + QStringLiteral("ID");
        kinds.append(std::move(k));
    }
    return kinds;
}

} // namespace

// The main captions are checked before the give-back ones, so "其它库存变动-退还增加" reaches frmThgc. A
// kind without captions, such as the cost adjustment, never yields a window.
QString DocumentKind::windowFor(const QString& text) const {
    if (captions.contains(text))
        return window;
    if (giveBack.captions.contains(text))
        return giveBack.window;
    return {};
}

// Built once, with initialization guarded by the language; the returned reference and pointers
// into it stay valid for the program's life.
const QList<DocumentKind>& documentKinds() {
    static const QList<DocumentKind> all = build();
    return all;
}

// The empty-name check keeps a kind that has no line or give-back table from matching an empty
// argument; "thgc" finds the other stock change kind.
const DocumentKind* findDocumentKind(const QString& table) {
    for (const DocumentKind& k : documentKinds()) {
        for (const QString* t : {&k.headerTable, &k.lineTable, &k.giveBack.table}) {
            if (!t->isEmpty() && t->compare(table, Qt::CaseInsensitive) == 0)
                return &k;
        }
    }
    return nullptr;
}

// Returns the first match. Purchase and sales kinds each have one kind per role, so (Supplier,
// Order) gives the CGDD kind. With Party::None, Stock gives the material issue and Money gives the
// expense, the first such rows.
const DocumentKind* findDocumentKind(Party party, DocumentRole role) {
    for (const DocumentKind& k : documentKinds()) {
        if (k.party == party && k.role == role)
            return &k;
    }
    return nullptr;
}

// Returns the first kind whose windowFor finds the caption; the captions in the rows differ from
// one another, so at most one kind can match.
const DocumentKind* documentKindOfCaption(const QString& caption) {
    for (const DocumentKind& k : documentKinds()) {
        if (!k.windowFor(caption).isEmpty())
            return &k;
    }
    return nullptr;
}

// Party::None has no table and falls through to an empty text.
QString partyTable(Party party) {
    switch (party) {
    case Party::Supplier:
        return QStringLiteral("GYS");
    case Party::Customer:
        return QStringLiteral("KH");
    case Party::None:
        break;
    }
    return {};
}

} // namespace sylvar::store
