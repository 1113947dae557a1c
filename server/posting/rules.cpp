#include "server/posting/rules.h"

#include "server/posting/documents.h"
#include "server/posting/master_rules.h"
#include "store/documents.h"

#include <stdexcept>

namespace sylvar::server {

namespace {

using posting::BalancePosting;
using posting::DocumentRules;
using posting::Term;
using store::DocumentKind;
using store::DocumentRole;

QString S(const char* text) {
    return QString::fromLatin1(text);
}

// Purchases and sales mirror each other; the kinds table says which way goods
// and money go, the side what its documents are settled by.
struct TradeSide {
    store::Party party;
    const char* kind;    // CGLX / XSLX: 1 cash through the account, 2 credit with the party
    const char* settled; // YFJE / YSJE: what payments add to a goods document
    bool buys;           // goods enter at their purchase price: it moves the average cost and is the last one
};

constexpr TradeSide kSides[] = {
    {store::Party::Supplier, "CGLX", "YFJE", true},
    {store::Party::Customer, "XSLX", "YSJE", false},
};

const TradeSide& sideOf(const DocumentKind& kind) {
    for (const TradeSide& side : kSides) {
        if (side.party == kind.party)
            return side;
    }
    throw std::logic_error("a trade document without a party: " + kind.caption.toStdString());
}

// Finished goods enter at the cost their lines give, as purchases enter at
// their price; any other stock document leaves the average cost as it is.
const QString kEntersAtCost = QStringLiteral("CPJCZB");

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

// A kind's tables and stock legs as the rules take them. Lines post when they
// move goods; deleting a header deletes its lines (and give-back records).
DocumentRules describe(const DocumentKind& kind) {
    DocumentRules d;
    d.headerProvider = kind.headerProvider;
    d.headerTable = kind.headerTable;
    d.lineTable = kind.lineTable;
    for (const store::StockLeg& leg : kind.stock)
        d.goods.legs.append(posting::StockLeg{leg.warehouse, leg.sign});
    d.goods.direction = kind.direction;
    if (!kind.giveBack.table.isEmpty()) {
        // What was given back no longer counts.
        d.goods.givenBack = kind.giveBack.lineColumn;
        d.alsoDelete = {kind.giveBack.table};
    }
    if (!d.goods.legs.isEmpty())
        d.lineProvider = kind.lineProvider;
    return d;
}

// Orders move no stock and no money. Goods documents and returns move the
// party's balance (kind 2, credit) or the account (kind 1, cash). Payments and
// receipts of money: JE - JEB settles open documents, JEB (negative when the
// advance is used) goes to the advance; each line settles one goods document.
DocumentRules tradeRules(const DocumentKind& kind) {
    const TradeSide& side = sideOf(kind);
    const QString party = store::partyTable(kind.party);
    const QString partyId = kind.partyColumn;
    const QString settleKind = S(side.kind);
    DocumentRules d = describe(kind);
    switch (kind.role) {
    case DocumentRole::Goods:
        d.goods.averageCost = side.buys;
        d.goods.purchasePrice = side.buys;
        d.header = {balance(party, partyId, {Term{S("QMJE"), 1}}, settleKind, 2),
                    account(kind.money, settleKind, 1)};
        break;
    case DocumentRole::Return:
        // THLX 2 turns the amount into the party's advance, THLX 1 moves it
        // through the account.
        d.header = {balance(party, partyId, {Term{S("YXJE"), 1}}, S("THLX"), 2),
                    account(kind.money, S("THLX"), 1)};
        break;
    case DocumentRole::Settlement: {
        const DocumentKind& goods = *store::findDocumentKind(kind.party, DocumentRole::Goods);
        d.lineProvider = kind.lineProvider;
        d.header = {
            balance(party, partyId, {Term{S("QMJE"), -1, S("JE"), S("JEB")}, Term{S("YXJE"), 1, S("JEB")}}),
            account(kind.money)};
        d.lines = {balance(goods.headerTable, S("DDID"), {Term{S(side.settled), 1}})};
        break;
    }
    default:
        break;
    }
    return d;
}

void addKind(PostingRules& rules, const DocumentKind& kind) {
    switch (kind.role) {
    case DocumentRole::Order:
    case DocumentRole::Goods:
    case DocumentRole::Return:
    case DocumentRole::Settlement:
        posting::addDocumentRules(rules, tradeRules(kind));
        return;
    case DocumentRole::Stock: {
        DocumentRules d = describe(kind);
        d.goods.averageCost = kind.headerTable == kEntersAtCost;
        posting::addDocumentRules(rules, d);
        return;
    }
    case DocumentRole::Revaluation:
        posting::addCostAdjustmentRules(rules, kind.headerProvider, kind.lineProvider);
        return;
    case DocumentRole::Money: {
        // The total posts on the header; the lines only store the breakdown.
        DocumentRules d = describe(kind);
        d.header = {account(kind.money)};
        posting::addDocumentRules(rules, d);
        return;
    }
    case DocumentRole::Transfer: {
        // Either account or the amount changing posts both sides again.
        DocumentRules d = describe(kind);
        const QStringList triggers = {S("ZCZHID"), S("ZRZHID"), S("JE")};
        d.header = {BalancePosting{S("ZH"), S("ZCZHID"), {Term{S("QMJE"), -1}}, {}, 0, triggers},
                    BalancePosting{S("ZH"), S("ZRZHID"), {Term{S("QMJE"), 1}}, {}, 0, triggers}};
        posting::addDocumentRules(rules, d);
        return;
    }
    }
}

} // namespace

void registerPostingRules(PostingRules& rules) {
    posting::addMasterDataRules(rules);
    for (const DocumentKind& kind : store::documentKinds())
        addKind(rules, kind);
}

} // namespace sylvar::server
