// Random bytes and mutations of real statements through the tokenizer, the
// parser, the translator and the filter compiler: each must either succeed
// or raise SqlError, never crash or hang, and whatever the translator accepts
// must prepare in the engine. Bounded to about two seconds;
// SYLVAR_FUZZ_SECONDS runs it longer and SYLVAR_FUZZ_SEED varies it by hand.

#include "server/sql/error.h"
#include "server/sql/filter.h"
#include "server/sql/sqlite_engine.h"
#include "server/sql/translator.h"
#include "store/schema.h"

#include <QTemporaryDir>

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace sylvar::sql {
namespace {

// Real client and report statements, plus variants with parameters, operators and functions, that
// mutate() starts from; choices 1 to 7 send them to the translator.
const char* const seeds[] = {
    "select M.*, (select HH from CGDD where CGDD.ZBID=M.ZBID and CGDD.HH=M.HH) as TMP, (select sum(SL) from CGSH where "
    "DDID=M.ZBID and HPID=M.HPID) as aSHSL, iif(M.SL > aSHSL, M.SL - aSHSL, 0) as aMSSL, H.BH as aBH from CGDD M, HP H, "
    "M inner join H on M.HPID=H.ID where ZBID = 1",
    "select Z.*, ZC.MC as aZCZHMC, ZR.MC as aZRZHMC from YHCKQK Z, ZH ZC, ZH ZR, Z left join ZC on Z.ZCZHID = ZC.ID, "
    "Z left join ZR on Z.ZRZHID = ZR.ID where Z.ID = 2",
    "select top 1 DJBH from CGSHZB where ID > 0 and DJBH like 'CS0403%' order by DJBH desc",
    "select K.BH, S.JEA from (select KHID, sum(SL1 * DJ * NSL / 100) as JEA from (select Z.KHID, M.SL as SL1, M.DJ, "
    "M.NSL from XSKDZB Z, XSKD M where Z.ID = M.ZBID and M.RQ between #2004-3-1# and #2004-3-31# union all select "
    "Z.KHID, -M.SL, M.DJ, M.NSL from XSTHZB Z, XSTH M where Z.ID = M.ZBID) group by KHID) S inner join KH K on "
    "S.KHID = K.ID order by K.BH",
    "insert into AppDate (uId, DATASET, FIELDNAME, SETDATE, DEFAULDATE) values (1, 'Xskdzb', 'RQ', 0, :x)",
    "update THGC set DJ = 5.5 & 'x' where ZBID = ? and HPID in (1, 2) and not exists (select * from HP)",
    "select val(format(RQ + SKQX, 'yyyy')), switch(a=1, 'x') from XSKDZB where [RQ] - #2004-04-04# \\ 2 mod 3 >= 1",
    "select Z.JE * 2 as JEA, 5 as JEB, JEA - JEB as JEC, left(DJBH, 2) & mid(DJBH, 3) from CGFKZB Z where Z.ID in "
    "(select ZBID from CGFK group by ZBID having count(*) > 1) order by JEC desc",
    "select '挂帐采购' as LX, RQ, ID, DJBH, JE from CGSHZB where ID > 0 and RQ between #2004-3-1# and #2004-3-31# "
    "union all select top 3 '采购付款', RQ, ID, DJBH, JE from CGFKZB where RQ <= #2004-3-31# order by RQ desc, DJBH",
    "insert into HPKC (CKID, HPID, QCS, JCS) select distinct 2, ID, 0, 0 from HP where ID not in (select HPID from "
    "HPKC where CKID = 2) and exists (select * from CK where ID = 2)",
};

// Filter expressions in the query builder's form; choices 8 and 9 mutate these and compile them as
// row filters.
const char* const filterSeeds[] = {
    " (MC like '华%') and (aGYSMC like '%东%') or (SL >= '5')",
    "HPSXID <> 1 and aZKCL <> 0 and (RQ = null) or not (SRL = True) and RQ <= #2004-3-5#",
};

// The order here fixes the order of the values in the row passed to matches() below.
const QList<FilterColumn> filterColumns = {
    {QStringLiteral("MC"), store::ColumnType::Text},      {QStringLiteral("aGYSMC"), store::ColumnType::Text},
    {QStringLiteral("SL"), store::ColumnType::Float},     {QStringLiteral("HPSXID"), store::ColumnType::Integer},
    {QStringLiteral("aZKCL"), store::ColumnType::Float},  {QStringLiteral("RQ"), store::ColumnType::Date},
    {QStringLiteral("SRL"), store::ColumnType::YesNo},
};

// Applies 1 to 4 random edits; each removes, inserts a syntax piece, duplicates a slice of the
// text or replaces one character.
QString mutate(QString text, QRandomGenerator& rng) {
    static const QString pieces[] = {
        "(", ")", "'", "\"", "#", "[", "]", ",", ".", "*", " select ", " from ", " union all ", " and ", " or ",
        " inner join ", " left join ", " on ", " iif(", " as ", " not ", ";", ":p", "?", "\\", "&", "--", "\x01",
        "2004-13-45", "999999999999999999999", " in (", " between ", " like ", " exists (", "(select 1)",
    };
    const int edits = 1 + int(rng.bounded(4));
    for (int e = 0; e < edits; ++e) {
        // On an empty text every edit aims at position 0, since bounded() needs a positive range.
        const int pos = text.isEmpty() ? 0 : int(rng.bounded(quint32(text.size())));
        switch (rng.bounded(4)) {
        case 0:
            // Removes 1 to 8 characters; a count running past the end just removes up to the end.
            text.remove(pos, 1 + int(rng.bounded(8)));
            break;
        case 1:
            text.insert(pos, pieces[rng.bounded(quint32(std::size(pieces)))]);
            break;
        case 2:
            // Copies up to 19 characters starting anywhere, the end included, where mid() yields
            // an empty slice, and inserts them at pos.
            text.insert(pos, text.mid(int(rng.bounded(quint32(text.size() + 1))), int(rng.bounded(20))));
            break;
        default:
            // Replaces a character only when pos is inside the text; the new code unit lies in 1
            // to 0x2FFF, below the surrogate range, so no lone surrogate is produced.
            if (pos < text.size())
                text[pos] = QChar(char16_t(rng.bounded(1, 0x3000)));
        }
    }
    return text;
}

// 0 to 79 characters drawn from code units 0 to 127, control characters included; these go only to
// the translator.
QString randomText(QRandomGenerator& rng) {
    QString text;
    const int length = int(rng.bounded(80));
    for (int i = 0; i < length; ++i)
        text += QChar(char16_t(rng.bounded(0, 128)));
    return text;
}

// Nesting far beyond what a client writes must be refused, not overflow the stack.
TEST(Fuzz, DeepNestingIsRefused) {
    // Depth of 100000 parentheses or 50000 nots; each must come back as SqlError, so the parser's
    // depth limit has to trip before the stack runs out.
    EXPECT_THROW(translate(QStringLiteral("select ") + QString(100000, u'(') + QStringLiteral("1")), SqlError);
    EXPECT_THROW(translate(QStringLiteral("select 1 from HP where ") + QStringLiteral("not ").repeated(50000) + "1"),
                 SqlError);
    EXPECT_THROW(RowFilter::compile(QString(100000, u'('), filterColumns), SqlError);
    EXPECT_THROW(RowFilter::compile(QStringLiteral("not ").repeated(50000), filterColumns), SqlError);
}

TEST(Fuzz, TranslatorAndFilterNeitherCrashNorHang) {
    // Time-bound rather than count-bound, so the number of runs depends on the machine; EXPECT_GT
    // below only asks for more than 100.
    const double seconds = qEnvironmentVariableIsSet("SYLVAR_FUZZ_SECONDS")
                               ? qEnvironmentVariable("SYLVAR_FUZZ_SECONDS").toDouble()
                               : 2.0;
    // Whatever the translator accepts, the engine must be able to prepare.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    store::Database db = store::openDatabase(dir.filePath(QStringLiteral("Data.db")));
    prepareConnection(db.handle(), ConnectionAccess::ReadWrite);
    QStringList unprepared;
    // A fixed default seed makes the sequence of texts the same on each run unless
    // SYLVAR_FUZZ_SEED is set.
    QRandomGenerator rng(qEnvironmentVariableIsSet("SYLVAR_FUZZ_SEED") ? qEnvironmentVariable("SYLVAR_FUZZ_SEED").toUInt()
                                                                    : 20040305u);
    QElapsedTimer timer;
    timer.start();
    int runs = 0;
    int accepted = 0;
    while (timer.elapsed() < qint64(seconds * 1000)) {
        ++runs;
        // Out of ten, 0 means random text, 1 to 7 a mutated statement and 8 or 9 a mutated filter,
        // so roughly 80 percent of runs reach the translator.
        const int choice = int(rng.bounded(10));
        QString text;
        if (choice == 0)
            text = randomText(rng);
        else if (choice < 8)
            text = mutate(QString::fromUtf8(seeds[rng.bounded(quint32(std::size(seeds)))]), rng);
        else
            text = mutate(QString::fromUtf8(filterSeeds[rng.bounded(quint32(std::size(filterSeeds)))]), rng);
        try {
            if (choice < 8) {
                const Translation t = translate(text);
                try {
                    // Preparing without stepping checks that the translated SQL parses against the
                    // schema; a DatabaseError here is recorded, not thrown.
                    store::Statement st(db, t.sql);
                } catch (const store::DatabaseError& e) {
                    // Only the first five failures are kept, each as the input, the translation
                    // and the engine's message.
                    if (unprepared.size() < 5)
                        unprepared.append(text + QStringLiteral("\n  -> ") + t.sql + QStringLiteral("\n  -> ") +
                                          QString::fromUtf8(e.what()));
                }
            } else {
                // A filter is compiled and then evaluated once on a row with a null cell, a text
                // date and a yes/no value, so the matching code is reached too, not just the
                // compiler.
                RowFilter::compile(text, filterColumns).matches({QStringLiteral("华"), QVariant(), 5.0, 1, 0.0,
                                                                QStringLiteral("2004-03-05"), true});
            }
            // SqlError is the one failure the test allows; any other exception escapes and fails
            // the test, and accepted counts texts that got through without one.
            ++accepted;
        } catch (const SqlError&) {
        }
    }
    EXPECT_GT(runs, 100);
    EXPECT_TRUE(unprepared.isEmpty()) << unprepared.join(QStringLiteral("\n")).toStdString();
    // The counts are recorded as test properties, visible in gtest's XML output.
    RecordProperty("runs", runs);
    RecordProperty("accepted", accepted);
}

} // namespace
} // namespace sylvar::sql
