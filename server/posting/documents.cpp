#include "server/posting/documents.h"

#include "common/values.h"

#include <optional>

namespace sylvar::server::posting {

namespace {

using Which = PostingContext::Which;

// The values a rule reads: the posted row's old, new or current values, or a
// row as the database holds it (a line, a header).
class Row {
public:
    virtual ~Row() = default;
    virtual QVariant value(const QString& column) const = 0;
    double num(const QString& column) const { return number(value(column)); }
};

class Posted final : public Row {
public:
    Posted(const PostingContext& c, Which which) : c_(c), which_(which) {}
    QVariant value(const QString& column) const override {
        switch (which_) {
        case Which::Old:
            return c_.oldValue(column);
        case Which::New:
            return c_.newValue(column);
        case Which::Current:
            break;
        }
        return c_.Current(column);
    }

private:
    const PostingContext& c_;
    Which which_;
};

class Stored final : public Row {
public:
    explicit Stored(QVariantMap values) : values_(std::move(values)) {}
    QVariant value(const QString& column) const override {
        for (auto it = values_.constBegin(); it != values_.constEnd(); ++it) {
            if (it.key().compare(column, Qt::CaseInsensitive) == 0)
                return it.value();
        }
        return {};
    }

private:
    QVariantMap values_;
};

const QString kGood = QStringLiteral("HPID");
const QString kQuantity = QStringLiteral("SL");
const QString kPrice = QStringLiteral("DJ");

bool anyChanged(const PostingContext& c, const QStringList& columns) {
    for (const QString& column : columns) {
        if (c.Changed(column))
            return true;
    }
    return false;
}

QList<Stored> linesOf(Executor& exec, const QString& lineTable, double headerId) {
    QList<Stored> lines;
    for (QVariantMap& row :
         exec.Rows(QStringLiteral("SELECT * FROM %1 WHERE ZBID = ? ORDER BY HH").arg(lineTable), {headerId}))
        lines.append(Stored(std::move(row)));
    return lines;
}

std::optional<Stored> headerRow(Executor& exec, const QString& headerTable, double id) {
    QList<QVariantMap> rows = exec.Rows(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(headerTable), {id});
    if (rows.isEmpty())
        return std::nullopt;
    return Stored(std::move(rows.first()));
}

// ---- amounts ----------------------------------------------------------------

// Adds a row's amounts to the posting's target: factor 1 posts them, -1 takes
// them back.
void post(Executor& exec, const BalancePosting& p, const Row& row, int factor) {
    const bool counts = p.kind.isEmpty() || row.num(p.kind) == p.kindValue;
    QStringList columns;
    QList<double> amounts;
    for (const Term& t : p.terms) {
        columns.append(t.column);
        const double amount = row.num(t.amount) - (t.less.isEmpty() ? 0.0 : row.num(t.less));
        amounts.append(counts ? factor * t.sign * amount : 0.0);
    }
    addToRow(exec, p.table, columns, amounts, row.num(p.key));
}

// Insert posts the new amounts, delete takes the old ones back, and a
// modification that touched a column that matters takes back the old amounts
// from the old target and then posts the current ones to the current target.
void postAmounts(PostingContext& c, const QList<BalancePosting>& postings) {
    for (const BalancePosting& p : postings) {
        switch (c.kind()) {
        case ChangeKind::Insert:
            post(c.exec(), p, Posted(c, Which::New), 1);
            break;
        case ChangeKind::Delete:
            post(c.exec(), p, Posted(c, Which::Old), -1);
            break;
        case ChangeKind::Modify:
            if (anyChanged(c, p.triggers)) {
                post(c.exec(), p, Posted(c, Which::Old), -1);
                post(c.exec(), p, Posted(c, Which::Current), 1);
            }
            break;
        }
    }
}

// ---- stock ------------------------------------------------------------------

// The sign of a leg for a line placed by `where` (the row that names the
// warehouse and, for some documents, the direction).
double legSign(const GoodsMovement& g, qsizetype leg, const Row& where) {
    const int sign = g.legs[leg].sign;
    return !g.direction.isEmpty() && where.num(g.direction) == 1 ? -sign : sign;
}

// The quantity a line moves: SL, or SL less what was given back; a missing
// quantity moves nothing.
double quantity(const GoodsMovement& g, const Row& line) {
    if (g.givenBack.isEmpty())
        return line.num(kQuantity);
    const QVariant sl = line.value(kQuantity);
    const QVariant back = line.value(g.givenBack);
    if (IsNullValue(sl) || IsNullValue(back))
        return 0.0;
    return sl.toDouble() - back.toDouble();
}

void moveLeg(Executor& exec, const GoodsMovement& g, qsizetype leg, const Row& line, const Row& where, int factor) {
    addStock(exec, line.num(kGood), where.num(g.legs[leg].warehouse),
             factor * legSign(g, leg, where) * quantity(g, line));
}

// Posts (factor 1) or takes back (factor -1) a line's stock through every leg.
void moveLine(Executor& exec, const GoodsMovement& g, const Row& line, const Row& where, int factor) {
    for (qsizetype leg = 0; leg < g.legs.size(); ++leg)
        moveLeg(exec, g, leg, line, where, factor);
}

// The average cost of a line's goods entering (factor 1) or leaving again
// (factor -1); runs before the stock step of the same movement.
void costStep(Executor& exec, const GoodsMovement& g, const Row& line, int factor) {
    if (g.averageCost)
        averageCost(exec, line.num(kGood), factor > 0 ? Direction::Enter : Direction::Leave, line.num(kQuantity),
                    line.num(kPrice));
}

void postGoodsLine(const DocumentRules& d, PostingContext& c) {
    const GoodsMovement& g = d.goods;
    Executor& exec = c.exec();
    switch (c.kind()) {
    case ChangeKind::Insert: {
        const Posted line(c, Which::New);
        costStep(exec, g, line, 1);
        moveLine(exec, g, line, line, 1);
        break;
    }
    case ChangeKind::Delete: {
        // A save that changed the header's warehouse (or direction) has
        // already moved this line with the header; while the header exists
        // its current values say where the line's stock now is.
        const Posted line(c, Which::Old);
        const std::optional<Stored> header = headerRow(exec, d.headerTable, line.num(QStringLiteral("ZBID")));
        costStep(exec, g, line, -1);
        moveLine(exec, g, line, header ? static_cast<const Row&>(*header) : line, -1);
        break;
    }
    case ChangeKind::Modify: {
        QStringList triggers = {kGood, kQuantity};
        if (g.averageCost)
            triggers.append(kPrice);
        if (!g.givenBack.isEmpty())
            triggers.append(g.givenBack);
        if (!anyChanged(c, triggers))
            break;
        // Both sides use the current warehouse: a changed header warehouse
        // was saved first and has moved the old quantity there already.
        const Posted old(c, Which::Old);
        const Posted current(c, Which::Current);
        costStep(exec, g, old, -1);
        moveLine(exec, g, old, current, -1);
        costStep(exec, g, current, 1);
        moveLine(exec, g, current, current, 1);
        break;
    }
    }
    if (g.purchasePrice && c.kind() != ChangeKind::Delete) {
        const Posted current(c, Which::Current);
        lastPurchasePrice(exec, current.num(kGood), current.num(kPrice));
    }
}

// A header whose warehouse (or direction) changed moves every line from the
// old place to the current one, leg by leg.
void moveDocument(const DocumentRules& d, PostingContext& c) {
    const GoodsMovement& g = d.goods;
    Executor& exec = c.exec();
    const Posted old(c, Which::Old);
    const Posted current(c, Which::Current);
    for (qsizetype leg = 0; leg < g.legs.size(); ++leg) {
        if (!c.Changed(g.legs[leg].warehouse) && !(!g.direction.isEmpty() && c.Changed(g.direction)))
            continue;
        const QList<Stored> lines = linesOf(exec, d.lineTable, old.num(QStringLiteral("ID")));
        for (const Stored& line : lines)
            moveLeg(exec, g, leg, line, old, -1);
        for (const Stored& line : lines)
            moveLeg(exec, g, leg, line, current, 1);
    }
}

// Takes back the stock of every line still present when its header goes.
// With average cost each line's cost step is followed by its own stock step,
// so that the next line of the same good sees the stock without this one.
void takeBackLines(const DocumentRules& d, Executor& exec, const QList<Stored>& lines, const Row& header) {
    const GoodsMovement& g = d.goods;
    if (g.averageCost) {
        for (const Stored& line : lines) {
            costStep(exec, g, line, -1);
            moveLine(exec, g, line, header, -1);
        }
        return;
    }
    for (qsizetype leg = 0; leg < g.legs.size(); ++leg) {
        for (const Stored& line : lines)
            moveLeg(exec, g, leg, line, header, -1);
    }
}

void postHeader(const DocumentRules& d, PostingContext& c) {
    switch (c.kind()) {
    case ChangeKind::Insert:
        postAmounts(c, d.header);
        break;
    case ChangeKind::Modify:
        postAmounts(c, d.header);
        if (!d.goods.legs.isEmpty())
            moveDocument(d, c);
        break;
    case ChangeKind::Delete: {
        Executor& exec = c.exec();
        const Posted old(c, Which::Old);
        const double id = old.num(QStringLiteral("ID"));
        if (!d.lineTable.isEmpty()) {
            const QList<Stored> lines = linesOf(exec, d.lineTable, id);
            takeBackLines(d, exec, lines, old);
            for (const Stored& line : lines) {
                for (const BalancePosting& p : d.lines)
                    post(exec, p, line, -1);
            }
        }
        postAmounts(c, d.header);
        if (!d.lineTable.isEmpty())
            deleteLines(exec, d.lineTable, id);
        for (const QString& table : d.alsoDelete)
            deleteLines(exec, table, id);
        break;
    }
    }
}

void setCost(Executor& exec, double good, double cost) {
    exec.ExecSql(QStringLiteral("UPDATE HP SET JQJ = ? WHERE ID = ?"), {cost, good});
}

} // namespace

void addDocumentRules(PostingRules& rules, const DocumentRules& document) {
    rules.add(document.headerProvider, [document](PostingContext& c) { postHeader(document, c); });
    if (document.lineProvider.isEmpty())
        return;
    rules.add(document.lineProvider, [document](PostingContext& c) {
        if (!document.goods.legs.isEmpty())
            postGoodsLine(document, c);
        postAmounts(c, document.lines);
    });
}

void addCostAdjustmentRules(PostingRules& rules, const QString& headerProvider, const QString& lineProvider) {
    const QString lineTable = QStringLiteral("CHTJ");
    const QString before = QStringLiteral("JDJ");
    rules.add(lineProvider, [=](PostingContext& c) {
        Executor& exec = c.exec();
        const Posted old(c, Which::Old);
        const Posted current(c, Which::Current);
        switch (c.kind()) {
        case ChangeKind::Insert:
            setCost(exec, current.num(kGood), current.num(kPrice));
            break;
        case ChangeKind::Delete:
            setCost(exec, old.num(kGood), old.num(before));
            break;
        case ChangeKind::Modify:
            if (anyChanged(c, {kGood, kPrice})) {
                setCost(exec, old.num(kGood), old.num(before));
                setCost(exec, current.num(kGood), current.num(kPrice));
            }
            break;
        }
    });
    rules.add(headerProvider, [=](PostingContext& c) {
        if (c.kind() != ChangeKind::Delete)
            return;
        Executor& exec = c.exec();
        const double id = Posted(c, Which::Old).num(QStringLiteral("ID"));
        for (const Stored& line : linesOf(exec, lineTable, id))
            setCost(exec, line.num(kGood), line.num(before));
        deleteLines(exec, lineTable, id);
    });
}

} // namespace sylvar::server::posting
