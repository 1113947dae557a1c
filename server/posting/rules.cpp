#include "server/posting/rules.h"

#include "server/posting/documents.h"
#include "server/posting/master_rules.h"

namespace sylvar::server {

namespace {

using posting::BalancePosting;
using posting::DocumentRules;
using posting::GoodsMovement;
using posting::StockLeg;
using posting::Term;

QString S(const char* text) {
    return QString::fromLatin1(text);
}

// Purchases and sales mirror each other: what a purchase takes from an
// account a sale brings in, goods a receipt brings in a delivery takes out.
struct TradeSide {
    const char* party;      // GYS / KH
    const char* partyId;    // GYSID / KHID
    const char* kind;       // CGLX / XSLX
    const char* settled;    // YFJE / YSJE
    int money;              // what the main document does to the account: -1 pays, +1 receives
    const char* order[3];   // provider, header table, line table
    const char* main[4];    // header provider, header table, line provider, line table
    const char* returns[4];
    const char* settle[4];  // payments to suppliers / receipts from customers
};

constexpr TradeSide kPurchase{"GYS", "GYSID", "CGLX", "YFJE", -1,
                              {"pCgddzb", "CGDDZB", "CGDD"},
                              {"pCgshzb", "CGSHZB", "pCgsh", "CGSH"},
                              {"pCgthzb", "CGTHZB", "pCgth", "CGTH"},
                              {"pCgfkzb", "CGFKZB", "pCgfk", "CGFK"}};
constexpr TradeSide kSales{"KH", "KHID", "XSLX", "YSJE", 1,
                           {"pXsddzb", "XSDDZB", "XSDD"},
                           {"pXskdzb", "XSKDZB", "pXskd", "XSKD"},
                           {"pXsthzb", "XSTHZB", "pXsth", "XSTH"},
                           {"pXsskzb", "XSSKZB", "pXssk", "XSSK"}};

DocumentRules document(const char* const (&names)[4]) {
    DocumentRules d;
    d.headerProvider = S(names[0]);
    d.headerTable = S(names[1]);
    d.lineProvider = S(names[2]);
    d.lineTable = S(names[3]);
    return d;
}

// An amount of JE (less another column) added to a balance of the row named by
// `key`, counted only when `kind` has kindValue; posted again when the key,
// the kind or an amount column changed.
BalancePosting balance(const QString& table, const QString& key, QList<Term> terms, const QString& kind = {},
                       int kindValue = 0) {
    BalancePosting p{table, key, std::move(terms), kind, kindValue, {key}};
    if (!kind.isEmpty())
        p.triggers.append(kind);
    for (const Term& t : p.terms) {
        for (const QString& column : {t.amount, t.less}) {
            if (!column.isEmpty() && !p.triggers.contains(column))
                p.triggers.append(column);
        }
    }
    return p;
}

BalancePosting account(int sign, const QString& kind = {}, int kindValue = 0) {
    return balance(S("ZH"), S("ZHID"), {Term{S("QMJE"), sign}}, kind, kindValue);
}

void addTrade(PostingRules& rules, const TradeSide& side) {
    const QString party = S(side.party);
    const QString partyId = S(side.partyId);
    const QString kind = S(side.kind);

    // Orders move no stock and no money; deleting one deletes its lines.
    DocumentRules order;
    order.headerProvider = S(side.order[0]);
    order.headerTable = S(side.order[1]);
    order.lineTable = S(side.order[2]);
    posting::addDocumentRules(rules, order);

    // Kind 2 (credit) is owed by or to the party, kind 1 (cash) goes through
    // the account; goods enter on a purchase and leave on a sale.
    DocumentRules main = document(side.main);
    main.goods.legs = {StockLeg{S("CKID"), -side.money}};
    main.goods.averageCost = side.money < 0;
    main.goods.purchasePrice = side.money < 0;
    main.header = {balance(party, partyId, {Term{S("QMJE"), 1}}, kind, 2), account(side.money, kind, 1)};
    posting::addDocumentRules(rules, main);

    // Returns: THLX 2 turns the amount into the party's advance, THLX 1 moves
    // it through the account the other way round; goods go back.
    DocumentRules returns = document(side.returns);
    returns.goods.legs = {StockLeg{S("CKID"), side.money}};
    returns.header = {balance(party, partyId, {Term{S("YXJE"), 1}}, S("THLX"), 2),
                      account(-side.money, S("THLX"), 1)};
    posting::addDocumentRules(rules, returns);

    // Payments and receipts of money: JE - JEB settles open documents, JEB
    // (negative when the advance is used) goes to the advance; each line
    // settles one document.
    DocumentRules settle = document(side.settle);
    settle.header = {balance(party, partyId,
                             {Term{S("QMJE"), -1, S("JE"), S("JEB")}, Term{S("YXJE"), 1, S("JEB")}}),
                     account(side.money)};
    settle.lines = {balance(side.money < 0 ? S("CGSHZB") : S("XSKDZB"), S("DDID"), {Term{S(side.settled), 1}})};
    posting::addDocumentRules(rules, settle);
}

// A stock document whose lines move stock through its warehouse.
DocumentRules stockDocument(const char* header, const char* table, const char* lines, const char* lineTable,
                            int sign) {
    const char* const names[4] = {header, table, lines, lineTable};
    DocumentRules d = document(names);
    d.goods.legs = {StockLeg{S("CKID"), sign}};
    return d;
}

void addStock(PostingRules& rules) {
    posting::addDocumentRules(rules, stockDocument("pLlzb", "LLZB", "pLl", "LL", -1));
    posting::addDocumentRules(rules, stockDocument("pTlzb", "TLZB", "pTl", "TL", 1));
    DocumentRules finished = stockDocument("pCpjczb", "CPJCZB", "pCpjc", "CPJC", 1);
    finished.goods.averageCost = true;
    posting::addDocumentRules(rules, finished);
    // A count line's SL is the signed difference, so a loss lowers stock.
    posting::addDocumentRules(rules, stockDocument("pKcpdzb", "KCPDZB", "pKcpd", "KCPD", 1));

    DocumentRules transfer = stockDocument("pCkdbzb", "CKDBZB", "pCkdb", "CKDB", 1);
    transfer.goods.legs = {StockLeg{S("DCCID"), -1}, StockLeg{S("DRCID"), 1}};
    posting::addDocumentRules(rules, transfer);

    // CRLX 1 issues, anything else receives; what was given back (THSL) no
    // longer counts, and the give-back records go with the document.
    DocumentRules other = stockDocument("pQtkcbdzb", "QTKCBDZB", "pQtkcbd", "QTKCBD", 1);
    other.goods.direction = S("CRLX");
    other.goods.givenBack = S("THSL");
    other.alsoDelete = {S("THGC")};
    posting::addDocumentRules(rules, other);

    posting::addCostAdjustmentRules(rules, S("pChtjzb"), S("pChtj"));
}

void addCash(PostingRules& rules) {
    // Expenses and other income post their total on the header; their lines
    // only store the breakdown.
    for (const auto& [provider, table, lines, sign] :
         {std::tuple{"pFykzzb", "FYKZZB", "FYKZ", -1}, std::tuple{"pQtsrzb", "QTSRZB", "QTSR", 1}}) {
        DocumentRules d;
        d.headerProvider = S(provider);
        d.headerTable = S(table);
        d.lineTable = S(lines);
        d.header = {account(sign)};
        posting::addDocumentRules(rules, d);
    }

    // A transfer between accounts: either account or the amount changing
    // posts both sides again.
    DocumentRules transfer;
    transfer.headerProvider = S("pYhckqk");
    transfer.headerTable = S("YHCKQK");
    const QStringList triggers = {S("ZCZHID"), S("ZRZHID"), S("JE")};
    transfer.header = {BalancePosting{S("ZH"), S("ZCZHID"), {Term{S("QMJE"), -1}}, {}, 0, triggers},
                       BalancePosting{S("ZH"), S("ZRZHID"), {Term{S("QMJE"), 1}}, {}, 0, triggers}};
    posting::addDocumentRules(rules, transfer);
}

} // namespace

void registerPostingRules(PostingRules& rules) {
    posting::addMasterDataRules(rules);
    addTrade(rules, kPurchase);
    addTrade(rules, kSales);
    addStock(rules);
    addCash(rules);
}

} // namespace sylvar::server
