/*
 * Builds the static catalogue of providers the server serves. Each Provider carries the dataset it
 * serves, its kind, the base table it edits, a default select command, the key columns that match
 * rows on apply, and whether a posting rule runs after its rows are applied. Master data and
 * lookups are listed by hand; document providers are generated from the document kinds table, with
 * purchase and sale text taken from the Side entries, followed by pickers, application tables,
 * scratch views and report names. build runs once, on the first call to providers(), and the
 * lookups scan that list.
 */
#include "server/providers.h"

#include "store/documents.h"

#include <stdexcept>

namespace sylvar::server {

namespace {

// The code texts of a column as an expression over `expr`, built from the
// catalogue so that the texts exist in one place only.
QString codeText(const QString& expr, const QString& table, const QString& column) {
    // Both lookups are dereferenced unchecked, so the table and column must exist in the
    // catalogue.
    const store::Column* c = store::findTable(table)->column(column);
    // Wraps a text in single quotes and doubles any quote inside it, so O'Neil becomes 'O''Neil'.
    auto quoted = [](const QString& s) { return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''; };
    // A YesNo column maps true and false to the texts of codes 1 and 0; any other column becomes a
    // switch over each of its codes.
    if (c->type == store::ColumnType::YesNo)
        return QStringLiteral("iif(%1, %2, %3)").arg(expr, quoted(c->codeText(1)), quoted(c->codeText(0)));
    QStringList parts;
    for (const store::CodeText& code : c->codes)
        parts.append(QStringLiteral("%1 = %2, %3").arg(expr).arg(code.value).arg(quoted(code.text)));
    return QStringLiteral("switch(%1)").arg(parts.join(QStringLiteral(", ")));
}

QString yesNoText(const QString& expr) {
    return QStringLiteral("iif(%1, '是', '否')").arg(expr);
}

// Table providers edit `base`; the key defaults to ID and the posting rule to off.
Provider table(const QString& name, const QString& base, QString command, QStringList key = {QStringLiteral("ID")},
               bool rule = false) {
    Provider p;
    p.name = name;
    // The dataset is the name without its first character, so pKh serves dataset Kh;
    // findProviderByDataset relies on this.
    p.dataset = p.name.mid(1);
    p.kind = ProviderKind::Table;
    p.table = base;
    p.defaultCommand = std::move(command);
    p.key = std::move(key);
    p.hasPostingRule = rule;
    return p;
}

Provider plain(const QString& name, const QString& base, QStringList key = {QStringLiteral("ID")},
               bool rule = false) {
    // Reads every column of the base table, in no stated order.
    return table(name, base, QStringLiteral("select * from %1").arg(base), std::move(key), rule);
}

// A view has no base table, so baseTable returns null and isEditable returns false for every
// column.
Provider view(const QString& name, QString command = {}) {
    Provider p;
    p.name = name;
    p.dataset = p.name.mid(1);
    p.kind = ProviderKind::View;
    p.defaultCommand = std::move(command);
    return p;
}

// Lines of a goods document: the line columns and the good's code, name and unit.
Provider goodsLines(const QString& name, const QString& base, bool rule, const QString& extra = {}) {
    // Lines are keyed by header ID and line number. The inner join lists only lines whose HPID
    // names an existing good; extra is appended after the good's columns and must start with a
    // comma.
    return table(name, base,
                 QStringLiteral("select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW%2 from %1 M inner join HP H "
                                "on M.HPID = H.ID order by M.ZBID, M.HH")
                     .arg(base, extra),
                 {QStringLiteral("ZBID"), QStringLiteral("HH")}, rule);
}

Provider header(const QString& name, const QString& base, const QString& columns, const QString& joins,
                bool rule = true) {
    // Example: joins "J1|J2" build ((X M J1) J2) in the loop, and dropping the outer pair leaves
    // (X M J1) J2; a single join leaves X M J1, and no joins leave X M untouched.
    QString from = base + QStringLiteral(" M");
    // Joins nest in parentheses, one level per join.
    const QStringList parts = joins.split(u'|', Qt::SkipEmptyParts);
    for (const QString& j : parts)
        from = QStringLiteral("(%1 %2)").arg(from, j.trimmed());
    if (parts.size() > 0)
        from = from.mid(1, from.size() - 2);
    // With no extra columns the select is M.* alone, with no trailing comma.
    return table(name, base,
                 QStringLiteral("select M.*%1 from %2 order by M.DJBH")
                     .arg(columns.isEmpty() ? QString() : QStringLiteral(", ") + columns, from),
                 {QStringLiteral("ID")}, rule);
}

// ---- documents ---------------------------------------------------------------

using store::DocumentKind;
using store::DocumentRole;

// The key shared by every line provider: header ID, then line number.
QStringList lineKey() {
    return {QStringLiteral("ZBID"), QStringLiteral("HH")};
}

// Purchases and sales mirror each other: what the providers of one side name
// and join, the other names after its own party.
struct Side {
    store::Party party;
    const char* join;    // the party, joined as G or K
    const char* names;   // its code and name
    const char* kind;    // cash or credit (CGLX / XSLX)
    const char* settled; // amount settled by payments
    const char* paid;    // the derived settled and open amounts
    const char* open;
    const char* taken; // order quantity received or delivered, and still open
    const char* untaken;
    const char* due; // how a payment line shows the settled document's date
};

// One entry per party; sideOf picks by party, and build walks this order when adding pickers.
const Side kSides[] = {
    {store::Party::Supplier, "inner join GYS G on M.GYSID = G.ID", "G.BH as aGYSBH, G.MC as aGYSMC", "CGLX",
     "YFJE", "YFJE1", "MFJE", "aSHSL", "aMSSL", "D.RQ as aDDRQ"},
    {store::Party::Customer, "inner join KH K on M.KHID = K.ID", "K.BH as aKHBH, K.MC as aKHMC", "XSLX",
     "YSJE", "YSJE1", "MSJE", "aYTSL", "aMTSL", "D.RQ + D.SKQX as aSKQX"},
};

// Returns the entry of the kind's party and throws when no entry matches.
const Side& sideOf(const DocumentKind& kind) {
    for (const Side& side : kSides) {
        if (side.party == kind.party)
            return side;
    }
    throw std::logic_error("a trade document without a party: " + kind.caption.toStdString());
}

// Expects the joins to alias the payment method as S and the account as Z.
const QString kPayNames = QStringLiteral("S.MC as aSFKFSMC, Z.MC as aZHMC");

// Orders, receipts and deliveries, returns and payments of one side.
QList<Provider> tradeProviders(const DocumentKind& kind) {
    const Side& side = sideOf(kind);
    const QString party = QString::fromLatin1(side.join);
    const QString names = QString::fromLatin1(side.names);
    const QString kindColumn = QString::fromLatin1(side.kind);
    const QString settled = QString::fromLatin1(side.settled);
    const QString open = QString::fromLatin1(side.open);
    // Dereferenced unchecked: every party served here must have a Goods kind.
    const DocumentKind& goods = *store::findDocumentKind(kind.party, DocumentRole::Goods);
    // Code texts of one of this kind's header columns, read through the M alias.
    auto codes = [&](const char* column) {
        const QString c = QString::fromLatin1(column);
        return codeText(QStringLiteral("M.") + c, kind.headerTable, c);
    };
    switch (kind.role) {
    // For each order line, the taken column sums SL over goods lines with DDID equal to the order
    // and the same good; the open column is the rest, never below 0. Example: SL 10 with 4 taken
    // leaves 6; with 12 taken it leaves 0.
    case DocumentRole::Order:
        // Lines show how much the side's goods documents have taken of them.
        return {header(kind.headerProvider, kind.headerTable,
                       names + QStringLiteral(", ") + yesNoText(QStringLiteral("M.ZT")) +
                           QStringLiteral(" as aZT"),
                       party),
                goodsLines(
                    kind.lineProvider, kind.lineTable, false,
                    QStringLiteral(", (select sum(SL) from %1 where DDID = M.ZBID and HPID = M.HPID) as %2, "
                                   "iif(M.SL > %2, M.SL - %2, 0) as %3")
                        .arg(goods.lineTable, QString::fromLatin1(side.taken),
                             QString::fromLatin1(side.untaken)))};
    // When the kind column is 1 the whole JE counts as settled, otherwise the stored settled
    // column does; the open amount is JE minus that. Example: credit sale JE 500 with YSJE 200
    // shows 200 settled and 300 open; a cash sale shows 500 and 0.
    case DocumentRole::Goods:
        return {
            header(
                kind.headerProvider, kind.headerTable,
                QStringLiteral("%1, C.MC as aCKMC, %2, %3 as a%4, %5 as aFPLX, iif(M.%4 = 1, M.JE, M.%6) as "
                               "%7, M.JE - %7 as %8")
                    .arg(names, kPayNames, codes(side.kind), kindColumn, codes("FPLX"), settled,
                         QString::fromLatin1(side.paid), open),
                party + QStringLiteral("|inner join CK C on M.CKID = C.ID|left join SFKFS S on M.SFKFSID = "
                                       "S.ID|left join ZH Z on M.ZHID = Z.ID")),
            goodsLines(kind.lineProvider, kind.lineTable, true)};
    // Left joins keep returns listed when they have no payment method or account.
    case DocumentRole::Return:
        return {
            header(kind.headerProvider, kind.headerTable,
                   QStringLiteral("%1, C.MC as aCKMC, %2, %3 as aTHLX").arg(names, kPayNames, codes("THLX")),
                   // A refund to the partner's advance has no method or account.
                   party +
                       QStringLiteral("|inner join CK C on M.CKID = C.ID|left join SFKFS S on M.SFKFSID = "
                                      "S.ID|left join ZH Z on M.ZHID = Z.ID")),
            goodsLines(kind.lineProvider, kind.lineTable, true)};
    // Inner joins here list only payments that name both a payment method and an account.
    case DocumentRole::Settlement: {
        Provider payment =
            header(kind.headerProvider, kind.headerTable,
                   QStringLiteral("%1, %2, %3 as aFKLX").arg(names, kPayNames, codes("FKLX")),
                   party + QStringLiteral(
                               "|inner join SFKFS S on M.SFKFSID = S.ID|inner join ZH Z on M.ZHID = Z.ID"));
        // Payments match on ID together with SYJY, not on ID alone.
        payment.key = {QStringLiteral("ID"), QStringLiteral("SYJY")};
        // Each line shows the goods document it settles.
        return {
            payment,
            table(
                kind.lineProvider, kind.lineTable,
                QStringLiteral("select M.*, D.DJBH as aDDBH, %1, D.JE as aDDJE, D.%2 as a%2, D.JE - D.%2 as "
                               "a%3 from %4 M left join %5 D on M.DDID = D.ID order by M.ZBID, M.HH")
                    .arg(QString::fromLatin1(side.due), settled, open, kind.lineTable, goods.headerTable),
                lineKey(), true)};
    }
    default:
        break;
    }
    throw std::logic_error("not a trade document: " + kind.caption.toStdString());
}

// Stock documents and cost adjustments: each warehouse a header moves goods
// through is named after its column (CKID: aCKMC; DCCID, DRCID: aDCCMC,
// aDRCMC), and the lines post.
QList<Provider> stockProviders(const DocumentKind& kind) {
    QStringList columns;
    QStringList joins;
    for (qsizetype i = 0; i < kind.stock.size(); ++i) {
        // A single leg uses alias C; several use C1, C2 and so on, so the aliases never collide.
        const QString alias = kind.stock.size() == 1 ? QStringLiteral("C") : QStringLiteral("C%1").arg(i + 1);
        const QString warehouse = kind.stock[i].warehouse;
        // chopped(2) drops the last two characters of the column, so CKID gives aCKMC and DCCID
        // gives aDCCMC.
        columns.append(QStringLiteral("%1.MC as a%2MC").arg(alias, warehouse.chopped(2)));
        joins.append(QStringLiteral("inner join CK %1 on M.%2 = %1.ID").arg(alias, warehouse));
    }
    // A change whose goods may come back names its type, the type's
    // direction and whether the goods are wanted back.
    if (!kind.giveBack.table.isEmpty()) {
        // Adds the change type's name, a text chosen by its RKL flag, and the code text of its
        // THBZ column.
        columns.append(
            QStringLiteral("L.MC as aQTKCBDLXMC, iif(L.RKL, '入库类(增加库存)', '出库类(减少库存)') as "
                           "aCRLX, %1 as aTH")
                .arg(codeText(QStringLiteral("L.THBZ"), "QTKCBDLX", "THBZ")));
        joins.append(QStringLiteral("inner join QTKCBDLX L on M.QTKCBDLXID = L.ID"));
    }
    QList<Provider> providers = {
        header(kind.headerProvider, kind.headerTable, columns.join(QStringLiteral(", ")), joins.join(u'|')),
        goodsLines(kind.lineProvider, kind.lineTable, true)};
    // Give-back records get a third, read-only line provider with no posting rule.
    if (!kind.giveBack.table.isEmpty())
        providers += goodsLines(kind.giveBack.provider, kind.giveBack.table, false);
    return providers;
}

// Maps each role to its providers; revaluations share the stock layout.
QList<Provider> documentProviders(const DocumentKind& kind) {
    switch (kind.role) {
    case DocumentRole::Order:
    case DocumentRole::Goods:
    case DocumentRole::Return:
    case DocumentRole::Settlement:
        return tradeProviders(kind);
    case DocumentRole::Stock:
    case DocumentRole::Revaluation:
        return stockProviders(kind);
    // The inner join lists only lines whose SRZCLBID names an existing category.
    case DocumentRole::Money:
        // Expenses and other income: lines by income or expense category.
        return {
            header(kind.headerProvider, kind.headerTable, kPayNames,
                   QStringLiteral("left join SFKFS S on M.SFKFSID = S.ID|left join ZH Z on M.ZHID = Z.ID")),
            table(kind.lineProvider, kind.lineTable,
                  QStringLiteral("select M.*, L.BH as aBH, L.MC as aMC from %1 M inner join SRZCLB L on "
                                 "M.SRZCLBID = L.ID order by M.ZBID, M.HH")
                      .arg(kind.lineTable),
                  lineKey(), false)};
    // A transfer has no line provider; both account joins are left joins, so a missing account
    // leaves its name null.
    case DocumentRole::Transfer:
        // No number: the list goes by date.
        return {
            table(kind.headerProvider, kind.headerTable,
                  QStringLiteral("select M.*, A.MC as aZCZHMC, B.MC as aZRZHMC from (%1 M left join ZH A on "
                                 "M.ZCZHID = A.ID) left join ZH B on M.ZRZHID = B.ID order by M.RQ")
                      .arg(kind.headerTable),
                  {QStringLiteral("ID")}, true)};
    }
    // Reached only for a role value outside the cases above.
    return {};
}

// The pickers of one side's open orders (not stopped) and of its goods
// documents (no opening balances).
Provider picker(const Side& side, const DocumentKind& kind) {
    const QString names = QString::fromLatin1(side.names);
    const QString from = QStringLiteral("from %1 M %2").arg(kind.headerTable, QString::fromLatin1(side.join));
    const QString name = QStringLiteral("p") + kind.stem + QStringLiteral("Help");
    // Order pickers offer only orders not stopped, that is with ZT false.
    if (kind.role == DocumentRole::Order)
        return view(name, QStringLiteral(
                              "select M.ID, M.DJBH, M.RQ, M.JE, M.JHRQ, %1 %2 where not M.ZT order by M.DJBH")
                              .arg(names, from));
    const QString kindColumn = QString::fromLatin1(side.kind);
    // M.ID > 0 leaves out the opening documents, which carry negative IDs.
    return view(name, QStringLiteral(
                          "select M.ID, M.DJBH, M.RQ, M.JE, %1 as a%2, %3 %4 where M.ID > 0 order by M.DJBH")
                          .arg(codeText(QStringLiteral("M.") + kindColumn, kind.headerTable, kindColumn),
                               kindColumn, names, from));
}

// The list's order matters to lookups: when two providers share a service and name, the first one
// added wins.
QList<Provider> build() {
    QList<Provider> all;

    // ---- master data and lookups
    all += plain("pDq", "DQ");
    // aSJJE is QMJE minus YXJE; the inner join lists only customers whose DQID names an existing
    // DQ row.
    all += table("pKh", "KH",
                 QStringLiteral("select M.*, D.MC as aDQMC, M.QMJE - M.YXJE as aSJJE from KH M inner join DQ D "
                                "on M.DQID = D.ID order by M.BH"),
                 {QStringLiteral("ID")}, true);
    all += table("pGys", "GYS", QStringLiteral("select M.*, M.QMJE - M.YXJE as aSJJE from GYS M order by M.BH"),
                 {QStringLiteral("ID")}, true);
    all += table("pZh", "ZH",
                 QStringLiteral("select M.*, %1 as aYHL from ZH M").arg(codeText(QStringLiteral("M.YHL"), "ZH", "YHL")),
                 {QStringLiteral("ID")}, true);
    all += table("pSfkfs", "SFKFS",
                 QStringLiteral("select M.*, Z.MC as aZHMC from SFKFS M left join ZH Z on M.ZHID = Z.ID order by M.ID"));
    all += table("pSrzclb", "SRZCLB",
                 QStringLiteral("select M.*, %1 as aSRL from SRZCLB M order by M.BH")
                     .arg(codeText(QStringLiteral("M.SRL"), "SRZCLB", "SRL")));
    all += table("pCk", "CK", QStringLiteral("select * from CK order by XH"), {QStringLiteral("ID")}, true);
    all += plain("pHplb", "HPLB");
    all += plain("pCyjsdw", "CYJSDW", {QStringLiteral("MC")});
    all += plain("pHphsff", "HPHSFF");
    all += plain("pBm", "BM");
    all += plain("pYglb", "YGLB");
    all += table("pYg", "YG",
                 QStringLiteral("select M.*, B.MC as aBMMC, L.MC as aYGLBMC, %1 as aYWYBZ, %2 as aLZ, %3 as aJSFF "
                                "from (YG M left join BM B on M.BMID = B.ID) left join YGLB L on M.YGLBID = L.ID "
                                "order by M.BH")
                     .arg(yesNoText(QStringLiteral("M.YWYBZ")), yesNoText(QStringLiteral("M.LZ")),
                          codeText(QStringLiteral("M.JSFF"), "YG", "JSFF")));
    // aZKCL sums JCS over every warehouse; goods match on ID together with ITMP.
    all += table("pHp", "HP",
                 QStringLiteral("select M.*, L.MC as aHPLBMC, (select sum(JCS) from HPKC where HPKC.HPID = M.ID) as "
                                "aZKCL, %1 as aZT, %2 as aHPSX, %3 as aXZBZ from HP M inner join HPLB L on "
                                "M.HPLBID = L.ID order by M.BH")
                     .arg(yesNoText(QStringLiteral("M.ZT")), codeText(QStringLiteral("M.HPSXID"), "HP", "HPSXID"),
                          yesNoText(QStringLiteral("M.XZBZ"))),
                 {QStringLiteral("ID"), QStringLiteral("ITMP")}, true);
    all += plain("pQtkcbdlx", "QTKCBDLX");
    all += table("pSjzl", "SJZL", QStringLiteral("select * from SJZL order by XH"), {QStringLiteral("ID")}, true);
    // Stock rows are also kept by the posting rules: a change made from a stale
    // read of JCS is refused rather than written over a posting.
    Provider hpkc = plain("pHpkc", "HPKC", {QStringLiteral("CKID"), QStringLiteral("HPID")});
    hpkc.keyMatch = KeyMatch::KeyAndChangedOld;
    all += hpkc;
    all += plain("pHpsj", "HPSJ", {QStringLiteral("SJZLID"), QStringLiteral("HPID")});
    all += view("pHpCkXx", QStringLiteral("select C.MC, K.JCS from CK C left join HPKC K on K.CKID = C.ID order by C.XH"));
    all += view("pHpSjXx",
                QStringLiteral("select Z.MC, S.SJ from SJZL Z left join HPSJ S on S.SJZLID = Z.ID order by Z.XH"));

    // ---- documents: every kind of the kinds table, then the pickers of orders and goods documents
    for (const store::DocumentKind& kind : store::documentKinds())
        all += documentProviders(kind);
    // Adds the order pickers for both sides first, then the goods-document pickers.
    for (const store::DocumentRole role : {store::DocumentRole::Order, store::DocumentRole::Goods}) {
        for (const Side& side : kSides)
            all += picker(side, *store::findDocumentKind(side.party, role));
    }

    // ---- application tables
    all += table("pAppUserGroup", "AppUserGroup", QStringLiteral("select * from AppUserGroup"),
                 {QStringLiteral("gName"), QStringLiteral("gMemo")}, true);
    // The password hash never leaves the server: the user provider leaves it out.
    Provider user = table("pAppUser", "AppUser", QStringLiteral("select ID, uCode, uName, gName from AppUser"),
                          {QStringLiteral("ID")}, true);
    // Users match on ID plus any changed old values, as the stock rows do.
    user.keyMatch = KeyMatch::KeyAndChangedOld;
    all += user;
    all += plain("pAppGroupDesktopClass", "AppGroupDesktopClass", {QStringLiteral("gName"), QStringLiteral("cName")});
    all += table("pAppMenu", "AppMenu", QStringLiteral("select * from AppMenu order by mIndex"),
                 {QStringLiteral("mName"), QStringLiteral("mCaption"), QStringLiteral("mLevel"),
                  QStringLiteral("mIndex"), QStringLiteral("mIsParent")});
    all += plain("pAppSelect", "AppSelect",
                 {QStringLiteral("DATASET"), QStringLiteral("FIELDNAME"), QStringLiteral("AUTOUPDATE"),
                  QStringLiteral("DefaultRow")});
    all += table("pAppLog", "AppLog", QStringLiteral("select * from AppLog order by RQ desc, uName, SJ"),
                 {QStringLiteral("uName"), QStringLiteral("cName"), QStringLiteral("CZ"), QStringLiteral("RQ"),
                  QStringLiteral("SJ")});

    // ---- scratch providers
    for (const char* name : {"pTmp", "pTmpf", "pTmpl"}) {
        // Scratch providers start as views with no command and differ only in their kind.
        Provider p = view(name);
        p.kind = ProviderKind::Scratch;
        all += p;
    }

    // ---- report service: each report composes its own command
    for (const char* name :
         {"pKhXsHz",   "pKhXsMx",   "pHpXsHz",   "pHpXsMx",  "pYwyXsHz", "pYwyXsMx",  "pDqXsHz",  "pDqXsMx",
          "pHplbXsHz", "pHplbXsMx", "pHpXsMlHz", "pHpXsMlMx", "pXsMlAdjs", "pYwyYjtj", "pXsddQk",  "pXsMsdj",
          "pXsMlNb",   "pXsMlNbMx", "pGysGhHz",  "pGysGhMx", "pHpCgHz",  "pHpCgMx",   "pYwyCgHz", "pYwyCgMx",
          "pCgddQk",   "pCgMfDj",   "pCkkcHz",   "pCkkcMx",  "pHpCwb",   "pYskZb",    "pYskZlfx", "pYfkZb",
          "pYfkZlfx",  "pYskMx",    "pYfkMx",    "pYskZlMx", "pYfkZlMx", "pFxt",      "pRqLsz",   "pGysLsz",
          "pKhLsz",    "pSzLsz",    "pCkLsz",    "pSzHz",    "pXjyhHz",  "pYyqkHz",   "pSzMx",    "pXjyhMx",
          "pYylrb",    "pJdqYsk",   "pCqYsk",    "pJdqYfk",  "pCqYfk"}) {
        // Report providers have no default command and are found only under Service::Report.
        Provider p = view(name);
        p.service = Service::Report;
        p.kind = ProviderKind::Report;
        all += p;
    }
    return all;
}

} // namespace

// Null for providers with no base table, such as views, scratch and report providers.
const store::Table* Provider::baseTable() const {
    return table.isEmpty() ? nullptr : store::findTable(table);
}

// Editable only for Table providers with a base table, and only for columns the catalogue has
// marked writable; an unknown column returns false.
bool Provider::isEditable(const QString& column) const {
    const store::Table* t = baseTable();
    if (!t || kind != ProviderKind::Table)
        return false;
    const store::Column* c = t->column(column);
    return c && c->writable;
}

// Built on the first call and never changed afterwards, so pointers returned by the lookups stay
// valid.
const QList<Provider>& providers() {
    static const QList<Provider> all = build();
    return all;
}

// Compares names ignoring case and returns the first match in build order, or null when none
// matches; the same name under another service is a different provider.
const Provider* findProvider(Service service, const QString& name) {
    for (const Provider& p : providers()) {
        if (p.service == service && p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

// Like findProvider, but matches the dataset, the name without its first character, ignoring case.
const Provider* findProviderByDataset(Service service, const QString& dataset) {
    for (const Provider& p : providers()) {
        if (p.service == service && p.dataset.compare(dataset, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

} // namespace sylvar::server
