#include "server/providers.h"

namespace sylvar::server {

namespace {

// The code texts of a column as an expression over `expr`, built from the
// catalogue so that the texts exist in one place only.
QString codeText(const QString& expr, const char* table, const char* column) {
    const store::Column* c = store::findTable(QString::fromLatin1(table))->column(QString::fromLatin1(column));
    auto quoted = [](const QString& s) { return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''; };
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

Provider table(const char* name, const char* base, QString command, QStringList key = {QStringLiteral("ID")},
               bool rule = false) {
    Provider p;
    p.name = QString::fromLatin1(name);
    p.dataset = p.name.mid(1);
    p.kind = ProviderKind::Table;
    p.table = QString::fromLatin1(base);
    p.defaultCommand = std::move(command);
    p.key = std::move(key);
    p.hasPostingRule = rule;
    return p;
}

Provider plain(const char* name, const char* base, QStringList key = {QStringLiteral("ID")}, bool rule = false) {
    return table(name, base, QStringLiteral("select * from %1").arg(QString::fromLatin1(base)), std::move(key), rule);
}

Provider view(const char* name, QString command = {}) {
    Provider p;
    p.name = QString::fromLatin1(name);
    p.dataset = p.name.mid(1);
    p.kind = ProviderKind::View;
    p.defaultCommand = std::move(command);
    return p;
}

// Lines of a goods document: the line columns and the good's code, name and unit.
Provider goodsLines(const char* name, const char* base, bool rule, const QString& extra = {}) {
    const QString t = QString::fromLatin1(base);
    return table(name, base,
                 QStringLiteral("select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW%2 from %1 M inner join HP H "
                                "on M.HPID = H.ID order by M.ZBID, M.HH")
                     .arg(t, extra),
                 {QStringLiteral("ZBID"), QStringLiteral("HH")}, rule);
}

Provider header(const char* name, const char* base, const QString& columns, const QString& joins, bool rule = true) {
    const QString t = QString::fromLatin1(base);
    QString from = t + QStringLiteral(" M");
    // Joins nest in parentheses, one level per join.
    const QStringList parts = joins.split(u'|', Qt::SkipEmptyParts);
    for (const QString& j : parts)
        from = QStringLiteral("(%1 %2)").arg(from, j.trimmed());
    if (parts.size() > 0)
        from = from.mid(1, from.size() - 2);
    return table(name, base,
                 QStringLiteral("select M.*%1 from %2 order by M.DJBH")
                     .arg(columns.isEmpty() ? QString() : QStringLiteral(", ") + columns, from),
                 {QStringLiteral("ID")}, rule);
}

QList<Provider> build() {
    QList<Provider> all;
    const QStringList lineKey = {QStringLiteral("ZBID"), QStringLiteral("HH")};

    // ---- master data and lookups
    all += plain("pDq", "DQ");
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

    // ---- purchases and sales: one description of each side's documents
    const QString payNames = QStringLiteral("S.MC as aSFKFSMC, Z.MC as aZHMC");
    struct Side {
        const char* order;      // order header, lines, and the table of lines that fulfil it
        const char* receipt;    // receipt (purchase) or delivery (sales)
        const char* returns;
        const char* payment;    // payment (purchase) or receipt of money (sales)
        const char* kind;       // cash or credit
        const char* settled;    // amount settled by payments
        const char* paid;       // the derived settled and open amounts
        const char* open;
        const char* taken;      // order quantity received or delivered, and still open
        const char* untaken;
        const char* party;      // join and derived names of the party
        const char* partyNames;
        const char* due;        // how a payment line shows the settled document's date
    };
    const Side sides[] = {
        {"Cgdd", "Cgsh", "Cgth", "Cgfk", "CGLX", "YFJE", "YFJE1", "MFJE", "aSHSL", "aMSSL",
         "inner join GYS G on M.GYSID = G.ID", "G.BH as aGYSBH, G.MC as aGYSMC", "D.RQ as aDDRQ"},
        {"Xsdd", "Xskd", "Xsth", "Xssk", "XSLX", "YSJE", "YSJE1", "MSJE", "aYTSL", "aMTSL",
         "inner join KH K on M.KHID = K.ID", "K.BH as aKHBH, K.MC as aKHMC", "D.RQ + D.SKQX as aSKQX"},
    };
    for (const Side& side : sides) {
        const auto name = [](const char* stem, const char* suffix) {
            return (QByteArrayLiteral("p") + stem + suffix);
        };
        const auto tableOf = [](const char* stem, const char* suffix) {
            return (QByteArray(stem) + suffix).toUpper();
        };
        const QString party = QString::fromLatin1(side.party);
        const QString partyNames = QString::fromLatin1(side.partyNames);
        const QString fullJoins = QStringLiteral("|inner join CK C on M.CKID = C.ID|inner join SFKFS S on M.SFKFSID = "
                                                 "S.ID|inner join ZH Z on M.ZHID = Z.ID");

        all += header(name(side.order, "zb").constData(), tableOf(side.order, "zb").constData(),
                      partyNames + QStringLiteral(", ") + yesNoText(QStringLiteral("M.ZT")) + QStringLiteral(" as aZT"),
                      party);
        all += goodsLines(name(side.order, "").constData(), tableOf(side.order, "").constData(), false,
                          QStringLiteral(", (select sum(SL) from %1 where DDID = M.ZBID and HPID = M.HPID) as %2, "
                                         "iif(M.SL > %2, M.SL - %2, 0) as %3")
                              .arg(QString::fromLatin1(tableOf(side.receipt, "")), QString::fromLatin1(side.taken),
                                   QString::fromLatin1(side.untaken)));

        const QByteArray receiptZb = tableOf(side.receipt, "zb");
        const QString kind = QString::fromLatin1(side.kind);
        all += header(name(side.receipt, "zb").constData(), receiptZb.constData(),
                      QStringLiteral("%1, C.MC as aCKMC, %2, %3 as a%4, %5 as aFPLX, iif(M.%4 = 1, M.JE, M.%6) as %7, "
                                     "M.JE - %7 as %8")
                          .arg(partyNames, payNames, codeText(QStringLiteral("M.") + kind, receiptZb.constData(), side.kind),
                               kind, codeText(QStringLiteral("M.FPLX"), receiptZb.constData(), "FPLX"),
                               QString::fromLatin1(side.settled), QString::fromLatin1(side.paid),
                               QString::fromLatin1(side.open)),
                      party + QStringLiteral("|inner join CK C on M.CKID = C.ID|left join SFKFS S on M.SFKFSID = S.ID|"
                                             "left join ZH Z on M.ZHID = Z.ID"));
        all += goodsLines(name(side.receipt, "").constData(), tableOf(side.receipt, "").constData(), true);

        const QByteArray returnZb = tableOf(side.returns, "zb");
        all += header(name(side.returns, "zb").constData(), returnZb.constData(),
                      QStringLiteral("%1, C.MC as aCKMC, %2, %3 as aTHLX")
                          .arg(partyNames, payNames, codeText(QStringLiteral("M.THLX"), returnZb.constData(), "THLX")),
                      party + fullJoins);
        all += goodsLines(name(side.returns, "").constData(), tableOf(side.returns, "").constData(), true);

        const QByteArray paymentZb = tableOf(side.payment, "zb");
        Provider payment = header(
            name(side.payment, "zb").constData(), paymentZb.constData(),
            QStringLiteral("%1, %2, %3 as aFKLX").arg(partyNames, payNames,
                                                    codeText(QStringLiteral("M.FKLX"), paymentZb.constData(), "FKLX")),
            party + QStringLiteral("|inner join SFKFS S on M.SFKFSID = S.ID|inner join ZH Z on M.ZHID = Z.ID"));
        payment.key = {QStringLiteral("ID"), QStringLiteral("SYJY")};
        all += payment;
        const QString settled = QString::fromLatin1(side.settled);
        all += table(name(side.payment, "").constData(), tableOf(side.payment, "").constData(),
                     QStringLiteral("select M.*, D.DJBH as aDDBH, %1, D.JE as aDDJE, D.%2 as a%2, D.JE - D.%2 as "
                                    "a%3 from %4 M left join %5 D on M.DDID = D.ID order by M.ZBID, M.HH")
                         .arg(QString::fromLatin1(side.due), settled, QString::fromLatin1(side.open),
                              QString::fromLatin1(tableOf(side.payment, "")), QString::fromLatin1(receiptZb)),
                     lineKey, true);
    }

    // ---- stock
    for (const auto& [zb, lines] : {std::pair{"LLZB", "LL"}, std::pair{"TLZB", "TL"}, std::pair{"CPJCZB", "CPJC"},
                                    std::pair{"KCPDZB", "KCPD"}}) {
        const QString z = QString::fromLatin1(zb);
        const QString l = QString::fromLatin1(lines);
        const QByteArray zName = ("p" + z.left(1) + z.mid(1).toLower()).toLatin1();
        const QByteArray lName = ("p" + l.left(1) + l.mid(1).toLower()).toLatin1();
        all += header(zName.constData(), zb, QStringLiteral("C.MC as aCKMC"),
                      QStringLiteral("inner join CK C on M.CKID = C.ID"));
        all += goodsLines(lName.constData(), lines, true);
    }
    all += header("pChtjzb", "CHTJZB", QString(), QString());
    all += goodsLines("pChtj", "CHTJ", true);
    all += header("pCkdbzb", "CKDBZB", QStringLiteral("C1.MC as aDCCMC, C2.MC as aDRCMC"),
                  QStringLiteral("inner join CK C1 on M.DCCID = C1.ID|inner join CK C2 on M.DRCID = C2.ID"));
    all += goodsLines("pCkdb", "CKDB", true);
    all += header("pQtkcbdzb", "QTKCBDZB",
                  QStringLiteral("C.MC as aCKMC, L.MC as aQTKCBDLXMC, iif(L.RKL, '入库类(增加库存)', "
                                 "'出库类(减少库存)') as aCRLX, %1 as aTH")
                      .arg(codeText(QStringLiteral("L.THBZ"), "QTKCBDLX", "THBZ")),
                  QStringLiteral("inner join CK C on M.CKID = C.ID|inner join QTKCBDLX L on M.QTKCBDLXID = L.ID"));
    all += goodsLines("pQtkcbd", "QTKCBD", true);
    all += goodsLines("pThgc", "THGC", false);

    // ---- cash
    for (const auto& [zb, lines] : {std::pair{"FYKZZB", "FYKZ"}, std::pair{"QTSRZB", "QTSR"}}) {
        const QString z = QString::fromLatin1(zb);
        const QString l = QString::fromLatin1(lines);
        const QByteArray zName = ("p" + z.left(1) + z.mid(1).toLower()).toLatin1();
        const QByteArray lName = ("p" + l.left(1) + l.mid(1).toLower()).toLatin1();
        all += header(zName.constData(), zb, payNames,
                      QStringLiteral("left join SFKFS S on M.SFKFSID = S.ID|left join ZH Z on M.ZHID = Z.ID"));
        all += table(lName.constData(), lines,
                     QStringLiteral("select M.*, L.BH as aBH, L.MC as aMC from %1 M inner join SRZCLB L on "
                                    "M.SRZCLBID = L.ID order by M.ZBID, M.HH")
                         .arg(l),
                     lineKey, false);
    }
    all += table("pYhckqk", "YHCKQK",
                 QStringLiteral("select M.*, A.MC as aZCZHMC, B.MC as aZRZHMC from (YHCKQK M left join ZH A on "
                                "M.ZCZHID = A.ID) left join ZH B on M.ZRZHID = B.ID order by M.RQ"),
                 {QStringLiteral("ID")}, true);

    // ---- document pickers
    const QString supplier = QStringLiteral("G.BH as aGYSBH, G.MC as aGYSMC");
    const QString customer = QStringLiteral("K.BH as aKHBH, K.MC as aKHMC");
    all += view("pCgddHelp", QStringLiteral("select M.ID, M.DJBH, M.RQ, M.JE, M.JHRQ, %1 from CGDDZB M inner join "
                                            "GYS G on M.GYSID = G.ID where not M.ZT order by M.DJBH")
                                 .arg(supplier));
    all += view("pXsddHelp", QStringLiteral("select M.ID, M.DJBH, M.RQ, M.JE, M.JHRQ, %1 from XSDDZB M inner join "
                                            "KH K on M.KHID = K.ID where not M.ZT order by M.DJBH")
                                 .arg(customer));
    all += view("pCgshHelp", QStringLiteral("select M.ID, M.DJBH, M.RQ, M.JE, %1 as aCGLX, %2 from CGSHZB M inner "
                                            "join GYS G on M.GYSID = G.ID where M.ID > 0 order by M.DJBH")
                                 .arg(codeText(QStringLiteral("M.CGLX"), "CGSHZB", "CGLX"), supplier));
    all += view("pXskdHelp", QStringLiteral("select M.ID, M.DJBH, M.RQ, M.JE, %1 as aXSLX, %2 from XSKDZB M inner "
                                            "join KH K on M.KHID = K.ID where M.ID > 0 order by M.DJBH")
                                 .arg(codeText(QStringLiteral("M.XSLX"), "XSKDZB", "XSLX"), customer));

    // ---- application tables
    all += table("pAppUserGroup", "AppUserGroup", QStringLiteral("select * from AppUserGroup"),
                 {QStringLiteral("gName"), QStringLiteral("gMemo")}, true);
    // The password hash never leaves the server: the user provider leaves it out.
    Provider user = table("pAppUser", "AppUser", QStringLiteral("select ID, uCode, uName, gName from AppUser"),
                          {QStringLiteral("ID")}, true);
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
        Provider p = view(name);
        p.service = Service::Report;
        p.kind = ProviderKind::Report;
        all += p;
    }
    return all;
}

} // namespace

const store::Table* Provider::baseTable() const {
    return table.isEmpty() ? nullptr : store::findTable(table);
}

bool Provider::isEditable(const QString& column) const {
    const store::Table* t = baseTable();
    if (!t || kind != ProviderKind::Table)
        return false;
    const store::Column* c = t->column(column);
    return c && c->writable;
}

const QList<Provider>& providers() {
    static const QList<Provider> all = build();
    return all;
}

const Provider* findProvider(Service service, const QString& name) {
    for (const Provider& p : providers()) {
        if (p.service == service && p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

const Provider* findProviderByDataset(Service service, const QString& dataset) {
    for (const Provider& p : providers()) {
        if (p.service == service && p.dataset.compare(dataset, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

} // namespace sylvar::server
