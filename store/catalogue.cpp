/*
 * Builds the fixed catalogue of database tables in three groups: master data, documents and
 * application tables. Each Table is assembled from Columns made by short builders, which wrappers
 * adjust with flags or code lists. Document tables take their Chinese meaning from their
 * DocumentKind, and numbered headers gain a unique partial index on the number. tables() builds
 * the whole list once, on first use, and keeps it for the rest of the program. Lookups of tables
 * and columns match names case-insensitively and return pointers into that list.
 */
#include "store/catalogue.h"

#include "store/documents.h"

#include <stdexcept>

namespace sylvar::store {

namespace {

using T_ = ColumnType;

// Names are converted as Latin-1 and captions as UTF-8, so Chinese captions survive. Fields not
// set here (kept, writable, codes) keep the defaults from Column's declaration.
Column make(const char* name, ColumnType type, int width, const char* caption, const QString& format = {}) {
    Column c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.width = width;
    c.caption = QString::fromUtf8(caption);
    c.displayFormat = format;
    return c;
}

// Short builders keep the table definitions below close to a column list.
Column I(const char* name, const char* caption = "") { return make(name, T_::Integer, 0, caption); }
Column S(const char* name, const char* caption = "") { return make(name, T_::SmallInt, 0, caption); }
// Only the float builder takes a display format, and only the text builder takes a width. The
// other builders pass width 0, which typeText ignores for every type but text.
Column F(const char* name, const QString& format, const char* caption = "") {
    return make(name, T_::Float, 0, caption, format);
}
Column T(const char* name, int width, const char* caption = "") { return make(name, T_::Text, width, caption); }
Column B(const char* name, const char* caption = "") { return make(name, T_::YesNo, 0, caption); }
Column D(const char* name, const char* caption = "") { return make(name, T_::Date, 0, caption); }
Column M(const char* name, const char* caption = "") { return make(name, T_::Memo, 0, caption); }

// Sets kept only. writable keeps its default, which is what sets this apart from balance.
Column kept(Column c) {
    c.kept = true;
    return c;
}
Column balance(Column c) { // kept by the server and never written by a client
    c.kept = true;
    c.writable = false;
    return c;
}
Column unwritable(Column c) { // kept from clients altogether
    c.writable = false;
    return c;
}
// Appends the codes in the order given. Duplicates are not checked, and codeText returns the first
// entry with a matching value.
Column coded(Column c, std::initializer_list<std::pair<int, const char*>> codes) {
    for (const auto& [value, text] : codes)
        c.codes.append(CodeText{value, QString::fromUtf8(text)});
    return c;
}
// Value 1 shows the first text and value 0 the second. For example, flag(B("YHL"), "银行存款类", "现金类")
// shows 0 as the cash kind.
Column flag(Column c, const char* set, const char* clear) { return coded(std::move(c), {{1, set}, {0, clear}}); }
// A ticked flag shows "√" for 1 and nothing for 0, so an unticked row and an unknown value both
// display as empty text.
Column tick(Column c) { return flag(std::move(c), "√", ""); }

// Joins the parts in order without checking for duplicates, so a table's column order is the order
// of its parts. KH, for example, gets the 4 party columns, then DQID, then the 10 contact columns,
// then its own 7, for 22 in all.
QList<Column> cat(std::initializer_list<QList<Column>> parts) {
    QList<Column> all;
    for (const auto& p : parts)
        all += p;
    return all;
}

// The key is kept exactly as given, and an empty list gives a table with no key. Each entry in
// indexes becomes one Index holding only its columns; unique and condition stay as Index declares
// them unless a caller changes them afterwards, as headerTable does.
Table table(const char* name, const char* meaning, TableGroup group, QList<Column> columns,
            std::initializer_list<const char*> key, std::initializer_list<std::initializer_list<const char*>> indexes = {}) {
    Table t;
    t.name = QString::fromLatin1(name);
    t.meaning = QString::fromUtf8(meaning);
    t.group = group;
    t.columns = std::move(columns);
    for (const char* k : key)
        t.key.append(QString::fromLatin1(k));
    for (const auto& ix : indexes) {
        Index index;
        for (const char* c : ix)
            index.columns.append(QString::fromLatin1(c));
        t.indexes.append(index);
    }
    // Text comparison is case-insensitive for master and document tables and case-sensitive for
    // application tables.
    t.caseInsensitiveText = group != TableGroup::Application;
    return t;
}

// ---- coded values shared by several tables ----------------------------------

const std::initializer_list<std::pair<int, const char*>> kGoodsAttribute = {
    {1, "库存商品"}, {2, "服务/劳务"}, {3, "其它收入"}, {4, "其它支出"}, {5, "折扣"}};
// Shared by the CGLX column of CGSHZB and the XSLX column of XSKDZB. kGoodsAttribute above is
// shared the same way by HP.HPSXID and HPHSFF.LB.
const std::initializer_list<std::pair<int, const char*>> kSettleKind = {{1, "现款"}, {2, "挂帐"}};
// Used by the FPLX column of both the purchase receipt header and the sales header.
const std::initializer_list<std::pair<int, const char*>> kInvoiceKind = {
    {1, "收据"}, {2, "普通发票"}, {3, "增值税发票"}};
// Used by CRLX both in the QTKCBDZB header and in each of its QTKCBD lines.
const std::initializer_list<std::pair<int, const char*>> kStockDirection = {
    {1, "出库类(减少库存)"}, {2, "入库类(增加库存)"}};

// ---- master data -------------------------------------------------------------

QList<Table> masterTables() {
    using G = TableGroup;
    // The leading columns of both KH and GYS, so the two tables start alike.
    const QList<Column> party = {
        I("ID"),
        T("BH", 12, "编号"),
        T("MC", 20, "简称"),
        T("QC", 40, "全称"),
    };
    // KH puts these after its DQID column, while GYS puts them straight after the party columns.
    const QList<Column> partyContact = {
        T("LXR", 16, "联系人"), T("DH", 20, "电话"),     T("CZ", 20, "传真"),     T("DZ", 40, "地址"),
        T("YB", 6, "邮编"),     T("WZ", 40, "网址"),     T("DY", 40, "电子邮箱"), T("KHYH", 30, "开户银行"),
        T("YHZH", 20, "银行帐号"), T("NSH", 20, "纳税号"),
    };
    // The order of this list is the order these tables have in tables(). Composite keys such as
    // HPKC's (CKID, HPID) also get an index on HPID alone.
    return {
        table("HP", "货品", G::Master,
              {I("ID"), T("BH", 20, "编号"), I("HPLBID", "类别"), T("PM", 40, "品名规格"), T("DW", 4, "单位"),
               I("HPHSFFID", "核算方法"), coded(I("HPSXID", "货品属性"), kGoodsAttribute),
               kept(F("JJ", fmt::Price, "最近进价")), kept(F("JJJ", fmt::Price, "旧进价")),
               kept(F("JQJ", fmt::Price, "加权价")), F("QCJQJ", fmt::Price), F("QCJE", fmt::Amount, "期初金额"),
               F("SX", fmt::Quantity, "库存上限"), F("XX", fmt::Quantity, "库存下限"), tick(B("ZT", "非使用中")),
               I("ITMP"), flag(B("XZBZ"), "是", "否")},
              {"ID"}, {{"BH"}, {"HPLBID"}}),
        table("HPKC", "货品库存", G::Master,
              {I("CKID"), I("HPID"), F("QCS", fmt::Quantity, "期初数"), kept(F("JCS", fmt::Quantity, "结存数"))},
              {"CKID", "HPID"}, {{"HPID"}}),
        table("HPSJ", "货品售价", G::Master, {I("SJZLID"), I("HPID"), F("SJ", fmt::Price, "售价")},
              {"SJZLID", "HPID"}, {{"HPID"}}),
        table("HPLB", "货品类别", G::Master, {I("ID"), T("MC", 16, "名称"), T("BZ", 30, "说明")}, {"ID"}),
        table("HPHSFF", "核算方法", G::Master,
              {I("ID"), T("MC", 20, "名称"), coded(I("LB", "货品属性"), kGoodsAttribute)}, {"ID"}),
        table("SJZL", "售价种类", G::Master,
              {I("ID"), S("XH", "序号"), T("MC", 16, "名称"), T("BZ", 30, "说明")}, {"ID"}),
        table("CYJSDW", "计算单位", G::Master, {T("MC", 8, "计算单位")}, {"MC"}),
        table("CK", "仓库", G::Master,
              {I("ID"), I("XH", "序号"), T("MC", 16, "名称"), T("WZ", 40, "位置"), T("BZ", 40, "说明")}, {"ID"}),
        table("KH", "客户", G::Master,
              cat({party,
                   {I("DQID", "所属地区")},
                   partyContact,
                   {F("QCJE", fmt::Amount, "期初应收款"), kept(F("YXJE", fmt::Amount, "预收金额")),
                    balance(F("QMJE", fmt::Amount, "应收金额")), F("XYED", fmt::Limit, "信用额度"),
                    tick(B("ZT", "非使用中")), T("BZ", 40, "备注"), I("ITMP")}}),
              {"ID"}, {{"BH"}, {"DQID"}}),
        table("GYS", "供应商", G::Master,
              cat({party, partyContact,
                   {F("QCJE", fmt::Amount, "期初应付款"), kept(F("YXJE", fmt::Amount, "预付金额")),
                    balance(F("QMJE", fmt::Amount, "应付金额")), tick(B("ZT", "非使用中")), T("BZ", 50, "备注"),
                    I("ITMP")}}),
              {"ID"}, {{"BH"}}),
        table("DQ", "地区", G::Master, {I("ID"), T("MC", 12, "名称")}, {"ID"}),
        table("ZH", "帐户", G::Master,
              {I("ID"), T("MC", 20, "帐户名称"), flag(B("YHL", "类别"), "银行存款类", "现金类"),
               T("KHYH", 40, "开户银行"), T("YHZH", 20, "银行帐号"), F("QCJE", fmt::Amount, "期初余额"),
               balance(F("QMJE", fmt::Amount, "余额")), I("ITMP")},
              {"ID"}),
        table("SFKFS", "收付款方式", G::Master, {I("ID"), T("MC", 16, "名称"), I("ZHID", "缺省帐户")}, {"ID"}),
        table("SRZCLB", "收入支出类别", G::Master,
              {I("ID"), T("BH", 6, "编号"), T("MC", 20, "名称"), flag(B("SRL", "类别"), "收入类", "支出类"),
               T("BZ", 32, "说明")},
              {"ID"}),
        table("QTKCBDLX", "其它库存变动类型", G::Master,
              {I("ID"), T("MC", 20, "名称"), flag(B("RKL", "类别"), "入库类", "出库类"),
               flag(B("THBZ", "退还标志"), "需要", "不需要")},
              {"ID"}),
        table("BM", "部门", G::Master, {I("ID"), T("MC", 12, "名称")}, {"ID"}),
        table("YGLB", "员工类别", G::Master, {I("ID"), T("MC", 32, "名称")}, {"ID"}),
        table("YG", "员工", G::Master,
              {I("ID"), T("BH", 4, "编号"), T("XM", 8, "姓名"), T("XB", 2, "性别"), I("BMID", "部门"),
               I("YGLBID", "员工类别"), T("ZW", 10, "职务"), D("CSRQ", "出生日期"), T("XL", 10, "学历"),
               T("DH", 20, "联系电话"), T("BP", 15, "传唤机号"), T("ZZ", 40, "住址"), T("SFZH", 18, "身份证号"),
               T("JG", 20, "籍贯"), T("YB", 6, "邮编"), D("RZRQ", "入职日期"),
               coded(I("JSFF", "工资计算方法"), {{1, "月薪"}, {2, "计件"}}), F("JBGZ", fmt::Amount, "基本工资"),
               tick(B("YWYBZ", "是否业务员")), tick(B("LZ", "是否已离职")), T("BZ", 30, "备注")},
              {"ID"}, {{"BH"}}),
    };
}

// ---- documents ---------------------------------------------------------------

QList<Column> header(const char* amountCaption = "总金额") {
    // Every numbered header starts with these six columns. Payment and receipt headers pass their
    // own caption for JE.
    return {I("ID"),
            T("DJBH", 12, "单号"),
            D("RQ", "日期"),
            F("JE", fmt::Amount, amountCaption),
            T("BZ", 40, "备注"),
            T("CZY", 8, "操作员")};
}

// ZBID and HH form the key that lineTable gives every line table. RQ repeats the date on each
// line.
QList<Column> lines() { return {I("ZBID"), I("HH"), D("RQ")}; }

// Adds goods, quantity and price to the common line columns. The captions vary by document: KCPD,
// for example, shows its quantity as a profit or loss quantity.
QList<Column> goodsLines(const char* priceCaption, const char* quantityCaption = "数量") {
    return cat({lines(), {I("HPID"), F("SL", fmt::Quantity, quantityCaption), F("DJ", fmt::Price, priceCaption)}});
}

// The Chinese names of document tables come from their kind: the header is
// named as the document, its lines as the kind's lines (明细), give-back
// records as what they record.
QString documentMeaning(const char* name) {
    // Throws logic_error for a table that no DocumentKind names. This happens while the catalogue
    // is first built, so the first call to tables() fails.
    const QString table = QString::fromLatin1(name);
    const DocumentKind* kind = findDocumentKind(table);
    if (!kind)
        throw std::logic_error("a document table of no kind: " + table.toStdString());
    if (table == kind->headerTable)
        return kind->title;
    // A line table's meaning is its kind's caption followed by "明细".
    if (table == kind->lineTable)
        return kind->caption + QStringLiteral("明细");
    // Any other table a kind claims, neither header nor lines, is named after the kind's giveBack
    // title.
    return kind->giveBack.title;
}

Table documentTable(const char* name, QList<Column> columns, std::initializer_list<const char*> key,
                    std::initializer_list<std::initializer_list<const char*>> indexes) {
    // table() gets an empty meaning here because the meaning depends on the kind and is filled in
    // on the next line.
    Table t = table(name, "", TableGroup::Document, std::move(columns), key, indexes);
    t.meaning = documentMeaning(name);
    return t;
}

// The condition leaves out rows with ID <= 0 and rows with an empty DJBH. Those rows can repeat a
// number, while numbered documents cannot.
Index numberIndex() {
    Index index;
    index.columns = {QStringLiteral("DJBH")};
    index.unique = true;
    index.condition = QStringLiteral("ID > 0 AND DJBH <> ''");
    return index;
}

// A numbered header: no two documents share a number. Opening balances
// (negative IDs) share their text, and a header not yet numbered has none.
Table headerTable(const char* name, QList<Column> columns) {
    // Every header is keyed on ID, with plain indexes on RQ and DJBH. The unique partial index is
    // added only when the kind names this table as its header and reports numbered(). A numbered
    // header therefore carries both a plain index and a unique one on DJBH.
    Table t = documentTable(name, std::move(columns), {"ID"}, {{"RQ"}, {"DJBH"}});
    const DocumentKind* kind = findDocumentKind(t.name);
    if (kind && kind->headerTable == t.name && kind->numbered())
        t.indexes.append(numberIndex());
    return t;
}

// The key (ZBID, HH) makes HH number lines within one header. Callers that pass indexes replace
// the default HPID index entirely: CGSH and XSKD list HPID and DDID, and payment lines list DDID
// alone.
Table lineTable(const char* name, QList<Column> columns,
                std::initializer_list<std::initializer_list<const char*>> indexes = {{"HPID"}}) {
    return documentTable(name, std::move(columns), {"ZBID", "HH"}, indexes);
}

QList<Table> documentTables() {
    // One rate column is copied into every line table that lists it.
    const Column rate = F("NSL", fmt::Rate, "税率");
    // Delivery place, salesperson and a suspended tick, shared by the purchase-order and
    // sales-order headers.
    const QList<Column> order = {T("JHDD", 40, "交货地点"), T("YWY", 8, "业务员"), tick(B("ZT", "中止执行"))};
    // Headers are each followed by their line table. THGC is a line table with no header of its
    // own in this list. YHCKQK is built through documentTable directly: it has its own columns
    // without DJBH, a key on ID, an index on RQ, and no unique number index.
    return {
        // purchases
        headerTable("CGDDZB", cat({header(), {I("GYSID"), D("JHRQ", "交货日期")}, order})),
        lineTable("CGDD", cat({goodsLines("单价"), {rate}})),
        headerTable("CGSHZB",
                    cat({header(),
                         {I("GYSID"), I("CKID", "进货仓"), coded(I("CGLX", "采购类型"), kSettleKind),
                          S("SFKFSID", "付款方式"), S("ZHID", "付款来源"), T("PH", 20, "票号"),
                          I("FKQX", "付款期限"), coded(I("FPLX", "发票类型"), kInvoiceKind),
                          T("YWY", 8, "业务员"), kept(F("YFJE", fmt::Amount))}})),
        lineTable("CGSH", cat({goodsLines("单价"), {I("CKID"), rate, I("DDID")}}), {{"HPID"}, {"DDID"}}),
        headerTable("CGTHZB",
                    cat({header(),
                         {I("GYSID"), I("CKID", "退货仓"),
                          coded(I("THLX", "退款类型"), {{1, "供应商退现款"}, {2, "退款转入预付款"}}),
                          S("SFKFSID", "收款方式"), S("ZHID", "收款帐户"), T("PH", 20, "票号"),
                          T("YWY", 8, "业务员")}})),
        lineTable("CGTH", cat({goodsLines("单价"), {I("CKID"), rate}})),
        headerTable("CGFKZB", cat({header("付款金额"),
                                   {I("GYSID"), coded(I("FKLX", "付款类型"), {{1, "应付款"}, {2, "预付款"}}),
                                    S("SFKFSID", "付款方式"), S("ZHID", "付款来源"), T("PH", 20, "票号"),
                                    flag(B("SYJY", "使用结余款"), "是", "否"), F("JEA", fmt::Amount),
                                    F("JEB", fmt::Amount)}})),
        lineTable("CGFK", cat({lines(), {I("DDID"), F("JE", fmt::Amount, "本次付款")}}), {{"DDID"}}),
        // sales
        headerTable("XSDDZB", cat({header(), {I("KHID"), D("JHRQ", "交货日期")}, order})),
        lineTable("XSDD", cat({goodsLines("单价"), {rate}})),
        headerTable("XSKDZB",
                    cat({header(),
                         {I("KHID"), I("CKID", "出货仓"), coded(I("XSLX", "销售类型"), kSettleKind),
                          S("SFKFSID", "收款方式"), S("ZHID", "收款去向"), T("PH", 20, "票号"),
                          coded(I("FPLX", "发票类型"), kInvoiceKind), T("YWY", 8, "业务员"),
                          I("SKQX", "收款期限"), T("JHDD", 40, "送货地址"), kept(F("YSJE", fmt::Amount))}})),
        lineTable("XSKD", cat({goodsLines("单价"), {I("CKID"), F("CBDJ", fmt::Price), rate, I("DDID")}}),
                  {{"HPID"}, {"DDID"}}),
        headerTable("XSTHZB",
                    cat({header(),
                         {I("KHID"), I("CKID", "退入仓"),
                          coded(I("THLX", "退款类型"), {{1, "退现款给客户"}, {2, "退款转入客户预收款"}}),
                          S("SFKFSID", "付款方式"), S("ZHID", "退款帐户"), T("PH", 20, "票号"),
                          T("YWY", 8, "业务员")}})),
        lineTable("XSTH", cat({goodsLines("单价"), {I("CKID"), F("CBDJ", fmt::Price), rate}})),
        headerTable("XSSKZB", cat({header("收款金额"),
                                   {I("KHID"), coded(I("FKLX", "收款类型"), {{1, "应收款"}, {2, "预收款"}}),
                                    S("SFKFSID", "收款方式"), S("ZHID", "收款去向"), T("PH", 20, "票号"),
                                    flag(B("SYJY", "使用结余款"), "是", "否"), F("JEA", fmt::Amount),
                                    F("JEB", fmt::Amount)}})),
        lineTable("XSSK", cat({lines(), {I("DDID"), F("JE", fmt::Amount, "本次收款")}}), {{"DDID"}}),
        // stock
        headerTable("LLZB", cat({header(), {I("CKID", "领料仓"), T("JSR", 8, "领料人")}})),
        lineTable("LL", cat({goodsLines("成本价"), {I("CKID")}})),
        headerTable("TLZB", cat({header(), {I("CKID", "退料仓"), T("JSR", 8, "退料人")}})),
        lineTable("TL", cat({goodsLines("成本价"), {I("CKID")}})),
        headerTable("CPJCZB", cat({header(), {I("CKID", "进货仓"), T("PH", 20, "批号")}})),
        lineTable("CPJC", cat({goodsLines("综合成本价"), {I("CKID")}})),
        headerTable("KCPDZB", cat({header(), {I("CKID", "盘点仓")}})),
        lineTable("KCPD", cat({goodsLines("成本价", "盈亏数量"), {I("CKID")}})),
        headerTable("CHTJZB", header()),
        lineTable("CHTJ", cat({goodsLines("新加权价", "库存量"), {F("JDJ", fmt::Price, "原加权价")}})),
        headerTable("CKDBZB", cat({header(), {I("DCCID", "调出仓"), I("DRCID", "调入仓")}})),
        lineTable("CKDB", cat({goodsLines("成本价"), {I("DCCID"), I("DRCID")}})),
        headerTable("QTKCBDZB",
                    cat({header(),
                         {I("CKID", "变动仓库"), I("QTKCBDLXID", "库存变动类型"),
                          coded(I("CRLX", "出入仓库类型"), kStockDirection), T("XGXX", 20, "相关信息")}})),
        lineTable("QTKCBD", cat({goodsLines("单价"),
                                 {I("CKID"), coded(I("CRLX"), kStockDirection),
                                  F("THSL", fmt::Quantity, "退货数量")}})),
        lineTable("THGC", {I("ZBID"), I("HH"), D("RQ", "退还日期"), I("HPID"),
                           F("SL", fmt::Quantity, "退货数量"), F("DJ", fmt::Price, "单价")}),
        // cash
        headerTable("FYKZZB", cat({header(),
                                   {S("SFKFSID", "付款方式"), S("ZHID", "付款来源"), T("PH", 20, "票号"),
                                    T("JSR", 8, "经办人")}})),
        lineTable("FYKZ", cat({lines(), {I("SRZCLBID"), T("ZY", 30, "摘要"), F("JE", fmt::Amount, "金额")}}),
                  {{"SRZCLBID"}}),
        headerTable("QTSRZB", cat({header(),
                                   {S("SFKFSID", "收款方式"), S("ZHID", "收款去向"), T("PH", 20, "票号"),
                                    T("JSR", 8, "经办人")}})),
        lineTable("QTSR", cat({lines(), {I("SRZCLBID"), T("ZY", 30, "摘要"), F("JE", fmt::Amount, "金额")}}),
                  {{"SRZCLBID"}}),
        // bank deposits and withdrawals: a header without lines and without number
        documentTable("YHCKQK",
                      {I("ID"), D("RQ", "日期"), T("JSR", 8, "经办人"), S("ZCZHID", "转出帐户"),
                       S("ZRZHID", "转入帐户"), T("PH", 20, "票号"), F("JE", fmt::Amount, "金额"),
                       T("BZ", 40, "备注"), T("CZY", 8, "操作员")},
                      {"ID"}, {{"RQ"}}),
    };
}

// ---- application tables --------------------------------------------------------

QList<Table> applicationTables() {
    using G = TableGroup;
    // These tables get case-sensitive text, as table() decides from the group. AppGroupField and
    // AppLog pass an empty key and rely only on their index.
    return {
        // The password column holds an argon2id hash, never the password itself.
        table("AppUser", "用户", G::Application,
              {I("ID"), T("uCode", 8, "用户代码"), T("uName", 20, "用户名称"), unwritable(T("uPassword", 128)),
               T("gName", 20, "组别")},
              {"ID"}, {{"uCode"}}),
        table("AppUserGroup", "用户组别", G::Application, {T("gName", 20, "用户组别"), T("gMemo", 200)},
              {"gName"}),
        table("AppMenu", "菜单", G::Application,
              {T("mName", 30), T("mCaption", 50, "项目"), I("mLevel"), I("mIndex"), B("mIsParent")}, {"mName"},
              {{"mIndex"}}),
        table("AppAction", "功能", G::Application,
              {T("mName", 30), T("fName", 50), T("aName", 50), T("aCaption", 50), I("aIndex")},
              {"mName", "fName", "aName"}),
        table("AppGroupMenu", "组别菜单", G::Application, {T("gName", 20), T("mName", 30)}, {"gName", "mName"}),
        table("AppGroupAction", "组别禁用功能", G::Application,
              {T("gName", 20), T("mName", 30), T("aName", 50), T("fName", 50)},
              {"gName", "mName", "aName", "fName"}),
        table("AppGroupField", "组别字段", G::Application, {T("gName", 20), T("fName", 50), T("FieldName", 50)},
              {}, {{"gName"}}),
        table("AppGroupDesktopClass", "桌面类别", G::Application, {T("gName", 20), T("cName", 30, "桌面类别")},
              {"gName", "cName"}),
        table("AppGroupDesktop", "桌面图标", G::Application, {T("gName", 20), T("cName", 30), T("mName", 30)},
              {"gName", "cName", "mName"}),
        table("AppMenuIcon", "菜单图标", G::Application, {T("mName", 30), T("mIcon", 255)}, {"mName"}),
        table("AppInCommonUse", "常用功能", G::Application, {I("uID"), T("mName", 30), I("UseCount")},
              {"uID", "mName"}),
        table("AppFilter", "查询条件", G::Application,
              {I("uID"), T("FormCaption", 100), T("FieldCaption", 50), I("FieldIndex"), T("Bjfs", 20),
               I("UseCount")},
              {"uID", "FormCaption", "FieldCaption"}),
        table("AppSort", "排序", G::Application,
              {I("uID"), T("FormCaption", 100), M("iFields"), M("iDescFields"), T("iCaption", 255)},
              {"uID", "FormCaption"}),
        table("AppSelect", "选择列表", G::Application,
              {T("DATASET", 20), T("FIELDNAME", 20), B("AUTOUPDATE"), M("DATASELECT"), I("DefaultRow")},
              {"DATASET", "FIELDNAME"}),
        table("AppDate", "日期缺省", G::Application,
              {I("uId"), T("DATASET", 20), T("FIELDNAME", 20), D("SETDATE"), I("DEFAULDATE")},
              {"uId", "DATASET", "FIELDNAME"}),
        // Each user's own settings (我的设置), one row per setting.
        table("AppUserOption", "个人设置", G::Application, {I("uID"), T("oName", 50), T("oValue", 255)},
              {"uID", "oName"}),
        table("AppLog", "操作日志", G::Application,
              {T("uName", 20, "用户名称"), T("cName", 20, "工作站名称"), T("CZ", 30, "操作"), D("RQ", "日期"),
               T("SJ", 5, "时间")},
              {}, {{"RQ"}}),
    };
}

} // namespace

// YesNo and Date are not counted as numeric, even though yes/no values are stored as 0/1.
bool isNumeric(ColumnType type) {
    return type == ColumnType::Integer || type == ColumnType::SmallInt || type == ColumnType::Float;
}

// Removes every comma from the display format. A format such as "#,##0.00" becomes "###0.00", so
// values are edited without group separators.
QString Column::editFormat() const {
    QString f = displayFormat;
    f.remove(u',');
    return f;
}

// Only text carries its width, so T("BH", 12) gives "text(12)". A value outside the listed types
// gives empty text.
QString Column::typeText() const {
    switch (type) {
    case ColumnType::Integer:
        return QStringLiteral("integer");
    case ColumnType::SmallInt:
        return QStringLiteral("small integer");
    case ColumnType::Float:
        return QStringLiteral("float");
    case ColumnType::Text:
        return QStringLiteral("text(%1)").arg(width);
    case ColumnType::YesNo:
        return QStringLiteral("yes/no");
    case ColumnType::Date:
        return QStringLiteral("date");
    case ColumnType::Memo:
        return QStringLiteral("memo");
    }
    return {};
}

// Returns the first code whose value matches. An unlisted value, or a column with no codes at all,
// gives empty text.
QString Column::codeText(int value) const {
    for (const CodeText& c : codes) {
        if (c.value == value)
            return c.text;
    }
    return {};
}

// Matches names case-insensitively and returns the first match. The pointer points into this
// Table's column list and stays valid as long as the Table does.
const Column* Table::column(const QString& columnName) const {
    for (const Column& c : columns) {
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// The list is built on the first call, under C++'s rule for initialising function-local statics,
// and kept until the program ends. Its order is master, document, then application tables. A
// logic_error from documentMeaning escapes this first call, and the build is tried again on the
// next call.
const QList<Table>& tables() {
    static const QList<Table> all = [] {
        QList<Table> t = masterTables();
        t += documentTables();
        t += applicationTables();
        return t;
    }();
    return all;
}

// Searches tables() in order, ignoring case, so findTable("hp") finds HP. Returns nullptr when no
// table matches. The pointer stays valid because the list is never rebuilt.
const Table* findTable(const QString& name) {
    for (const Table& t : tables()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

} // namespace sylvar::store
