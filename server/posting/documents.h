#pragma once
// Documents described as data: which warehouses their lines move stock
// through and in which direction, and which amounts their headers and lines
// add to other rows. One set of rules posts every document from such a
// description, so purchases, sales, stock and cash documents share the same
// handling of insert, modify and delete.

#include "server/posting/ledger.h"

namespace sylvar::server::posting {

// A warehouse column of a goods document and the way its lines move stock
// through it: +1 the goods enter, -1 they leave.
struct StockLeg {
    QString warehouse;
    int sign = 1;
};

struct GoodsMovement {
    QList<StockLeg> legs;       // empty: the document moves no stock
    QString direction;          // column whose value 1 turns every leg into an issue (CRLX); empty: fixed
    QString givenBack;          // column of quantity given back, no longer moved (THSL); empty: none
    bool averageCost = false;   // lines recompute the average cost (their legs enter)
    bool purchasePrice = false; // lines set the last purchase price
};

// target.column += sign * (amount - less), for one term of a statement.
struct Term {
    Term(QString column_, int sign_, QString amount_ = QStringLiteral("JE"), QString less_ = {})
        : column(std::move(column_)), sign(sign_), amount(std::move(amount_)), less(std::move(less_)) {}
    QString column;
    int sign = 1;
    QString amount;
    QString less; // empty: nothing subtracted
};

// Amounts a posted row adds to the row of `table` whose ID is the posted
// row's `key` column, in one statement.
struct BalancePosting {
    QString table;
    QString key;
    QList<Term> terms;
    QString kind;  // when set, the amounts count only when this column equals kindValue
    int kindValue = 0;
    QStringList triggers; // a modified row posts only when one of these changed
};

struct DocumentRules {
    QString headerProvider;
    QString headerTable;
    QString lineProvider; // empty: the lines only store rows
    QString lineTable;    // empty: a document without lines
    GoodsMovement goods;
    QList<BalancePosting> header; // the header's own amounts
    QList<BalancePosting> lines;  // each line's amounts (settlements of other documents)
    QStringList alsoDelete;       // further tables whose rows go with the header
};

// Adds the header rule and, when the lines have one, the line rule.
void addDocumentRules(PostingRules& rules, const DocumentRules& document);

// Cost adjustments: lines set the average cost rather than move stock.
void addCostAdjustmentRules(PostingRules& rules, const QString& headerProvider, const QString& lineProvider);

} // namespace sylvar::server::posting
