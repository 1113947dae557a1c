// The demo company as an administrator makes it: sylvar-cli demo against
// SylvarS --headless on a fresh database, then SylvarS --check.
#include "programs.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

using namespace sylvar::testing;

namespace {

// Passed as --until to every demo run, so runs being compared all fill up to the same day.
const QString kUntil = QStringLiteral("2025-06-30");

// The server with the questions the demo test asks of it.
class Server : public ServerProcess {
public:
    using ServerProcess::ServerProcess;

    Outcome demo(const QString& seed) {
        return cli({QStringLiteral("demo"), QStringLiteral("--scale"), QStringLiteral("small"), QStringLiteral("--seed"), seed,
                    QStringLiteral("--until"), kUntil});
    }
    // The rows of a query, as JSON arrays.
    QJsonArray rows(const QString& sql) {
        // Each query runs through the cli as an open on pTmp, and a failed command is reported
        // without stopping the test.
        const Outcome r = cli({QStringLiteral("open"), QStringLiteral("pTmp"), sql});
        EXPECT_EQ(r.exitCode, 0) << sql.toStdString() << ": " << r.err.constData();
        return r.json().value(QStringLiteral("rows")).toArray();
    }
    // Example: with no rows, at(0) yields undefined values all the way down, and toInteger returns
    // the -1 default; -1 also stands for a value that is not a number.
    qint64 scalar(const QString& sql) { return rows(sql).at(0).toArray().at(0).toInteger(-1); }

};

// One kind of numbered document as the demo stores it: its header table, its line table and the
// prefix of its numbers.
struct Numbered {
    const char* header;
    const char* lines;
    const char* prefix;
    const char* warehouse; // the header column copied into every line, or nullptr
};

// XSDDZB and XSKDZB share the prefix XD, and the number check runs per header table, so each of
// the two counts its own daily serials.
const Numbered kDocuments[] = {
    {"CGDDZB", "CGDD", "CD", nullptr},    {"CGSHZB", "CGSH", "CS", "CKID"},     {"CGTHZB", "CGTH", "CT", "CKID"},
    {"CGFKZB", "CGFK", "CF", nullptr},    {"XSDDZB", "XSDD", "XD", nullptr},    {"XSKDZB", "XSKD", "XD", "CKID"},
    {"XSTHZB", "XSTH", "XT", "CKID"},     {"XSSKZB", "XSSK", "XS", nullptr},    {"LLZB", "LL", "LL", "CKID"},
    {"TLZB", "TL", "TL", "CKID"},         {"CPJCZB", "CPJC", "CJ", "CKID"},     {"KCPDZB", "KCPD", "CP", "CKID"},
    {"CKDBZB", "CKDB", "DB", "DCCID"},    {"QTKCBDZB", "QTKCBD", "QB", "CKID"}, {"CHTJZB", "CHTJ", "TJ", nullptr},
    {"FYKZZB", "FYKZ", "KZ", nullptr},    {"QTSRZB", "QTSR", "SR", nullptr},
};

class DemoTest : public ::testing::Test {
protected:
    QString database(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

// A small demo with seed 7 must report no model differences and exactly 1000 documents, and must
// print progress mentioning documents on standard error.
TEST_F(DemoTest, FillsAConsistentCompanyNumberedAsTheClientNumbers) {
    Server server(database("Data.db"));
    const Outcome r = server.demo(QStringLiteral("7"));
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject summary = r.json();
    EXPECT_EQ(summary.value(QStringLiteral("modelDifferences")).toInt(-1), 0);
    EXPECT_EQ(summary.value(QStringLiteral("documents")).toInt(), 1000);
    EXPECT_TRUE(r.err.contains("documents"));

    // The per-table count in the summary must match the rows actually stored.
    EXPECT_EQ(server.scalar(QStringLiteral("select count(*) from YHCKQK")),
              summary.value(QStringLiteral("byTable")).toObject().value(QStringLiteral("YHCKQK")).toInt());
    // Some CGSH and XSKD lines must carry a DDID above 0.
    EXPECT_GT(server.scalar(QStringLiteral("select count(*) from CGSH where DDID > 0")), 0);
    EXPECT_GT(server.scalar(QStringLiteral("select count(*) from XSKD where DDID > 0")), 0);
    for (const Numbered& d : kDocuments) {
        SCOPED_TRACE(d.header);
        const QString h = QString::fromLatin1(d.header);
        const QString l = QString::fromLatin1(d.lines);
        // identifiers 1..n in date order; numbers prefix + yymmdd + daily serial
        const QJsonArray headers = server.rows(QStringLiteral("select ID, DJBH, RQ from %1 where ID > 0 order by ID").arg(h));
        ASSERT_FALSE(headers.isEmpty());
        // A default QDate is invalid and compares below every valid date, so the first row passes
        // the order check and starts serial 1.
        QDate day;
        int serial = 0;
        for (qsizetype i = 0; i < headers.size(); ++i) {
            const QJsonArray row = headers[i].toArray();
            ASSERT_EQ(row[0].toInteger(), i + 1);
            const QDate date = QDate::fromString(row[2].toString(), Qt::ISODate);
            ASSERT_GE(date, day);
            // Example: two headers on one day and one on the next get serials 0001 and 0002, then
            // 0001 again; the number is the prefix, the day as yyMMdd and the serial padded to 4
            // digits.
            serial = date == day ? serial + 1 : 1;
            day = date;
            ASSERT_EQ(row[1].toString().toStdString(),
                      (QString::fromLatin1(d.prefix) + date.toString(QStringLiteral("yyMMdd")) +
                       QStringLiteral("%1").arg(serial, 4, 10, QChar(u'0')))
                          .toStdString());
        }
        // lines numbered 1..n under their header, with its date and warehouse
        EXPECT_EQ(server.scalar(QStringLiteral("select count(*) from (select ZBID, count(*) as N, min(HH) as A, max(HH) "
                                               "as B from %1 group by ZBID) as T where A <> 1 or B <> N")
                                    .arg(l)),
                  0);
        // When the kind has a warehouse column, a line whose value differs from its header's is
        // counted as wrong too. The left join also counts lines that have no header.
        const QString copied = d.warehouse ? QStringLiteral(" or L.%1 <> H.%1").arg(QString::fromLatin1(d.warehouse)) : QString();
        EXPECT_EQ(server.scalar(QStringLiteral("select count(*) from %1 L left join %2 H on L.ZBID = H.ID where H.ID is "
                                               "null or L.RQ <> H.RQ%3")
                                    .arg(l, h, copied)),
                  0);
    }
    // totals as the windows keep them
    EXPECT_EQ(server.scalar(QStringLiteral("select count(*) from CGSHZB H where H.ID > 0 and abs(H.JE - (select "
                                           "sum(val(format(SL * DJ * (NSL / 100), '0.00'))) from CGSH where ZBID = H.ID)) > 0.001")),
              0);
    // On the settlement headers, JE must equal JEB plus the sum of their lines' JE; nz turns a
    // header with no lines into a sum of 0.
    for (const char* settle : {"CGFK", "XSSK"}) {
        EXPECT_EQ(server.scalar(QStringLiteral("select count(*) from %1ZB H where abs(H.JE - H.JEB - nz((select sum(JE) "
                                               "from %1 where ZBID = H.ID), 0)) > 0.001")
                                    .arg(QString::fromLatin1(settle))),
                  0)
            << settle;
    }

    // A second demo on the now filled database is refused, and the error names the empty database
    // it requires.
    const Outcome again = server.demo(QStringLiteral("7"));
    EXPECT_NE(again.exitCode, 0);
    EXPECT_TRUE(again.err.contains("empty database")) << again.err.constData();

    // The server is stopped first, so SylvarS --check opens the file with no server attached.
    server.stop();
    const Outcome check = runProgram(QStringLiteral("SylvarS"), {QStringLiteral("--check"), QStringLiteral("--data"), server.path});
    EXPECT_EQ(check.exitCode, 0) << check.out.constData() << check.err.constData();
}

// Dumps six tables in a fixed row order from three fresh databases. The same seed must give
// identical compact JSON, and a different seed must give different JSON.
TEST_F(DemoTest, TheSameSeedGivesTheSameCompany) {
    const QString dump = QStringLiteral("select * from %1 order by %2");
    const QList<QPair<QString, QString>> tables = {
        {QStringLiteral("HP"), QStringLiteral("ID")},           {QStringLiteral("KH"), QStringLiteral("ID")},
        {QStringLiteral("CGSHZB"), QStringLiteral("ID")},       {QStringLiteral("XSKD"), QStringLiteral("ZBID, HH")},
        {QStringLiteral("CGFK"), QStringLiteral("ZBID, HH")},   {QStringLiteral("HPKC"), QStringLiteral("HPID, CKID")},
    };
    // Each call starts its own server on its own file, which stops when the lambda returns.
    auto content = [&](const char* file, const QString& seed) {
        Server server(database(file));
        const Outcome r = server.demo(seed);
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        QJsonArray all;
        for (const auto& [table, order] : tables)
            all.append(server.rows(dump.arg(table, order)));
        return QJsonDocument(all).toJson(QJsonDocument::Compact);
    };
    const QByteArray first = content("a.db", QStringLiteral("11"));
    EXPECT_EQ(first, content("b.db", QStringLiteral("11")));
    EXPECT_NE(first, content("c.db", QStringLiteral("12")));
}

} // namespace
