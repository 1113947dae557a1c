// A payment to a supplier with 2,000 open credit receipts, on a real server on
// loopback, the payment window (TfrmCgfk) shown off screen over the data
// module's datasets:
//   BM_Payment  each round opens the window on a new payment, then:
//     build_s     the supplier's code set on the header: the supplier looked
//                 up and the lines built, one per open receipt (BuildLines
//                 reads them from the server), the events run after
//     lines_s     of build_s, the window's reaction to the supplier found
//                 (its advance and BuildLines)
//     allocate_s  自动付款(所有) (AllocateAll) with the amount set to about
//                 half of what is open (setting it is not timed): the oldest
//                 receipts paid in full, the one where the money runs out in
//                 part, the rest nothing; the events run after
//     sum_s       build_s + allocate_s, the figure the aim (1 s) is set for
//     save_s      保存 (aSaveExecute) and the events after it
//     …_line_events_s  of build_s, allocate_s and save_s, the lines'
//                 new-record and after-post reactions (a request each for
//                 the date column's default and for remembering the date)
//   After the save the receipts' paid amounts (YFJE) are checked against an
//   allocation worked out here from the data; the payment is then deleted
//   through the server (lines, then header, one request), so every receipt
//   is open again as before, which is checked too; none of it is timed. The
//   figures are medians of the rounds; the process's first round, which also
//   warms the heap and the server's statements, is reported apart as cold_….
//   A round that goes wrong fails the program.
//
// --receipts N sets the size, --rounds N the rounds (--smoke: 20 receipts, 2 rounds).

#include "bench/gui_bench_main.h"
#include "client/data/app_state.h"
#include "client/data/datamodule.h"
#include "client/data/messages.h"
#include "client/documents/settlement.h"
#include "common/values.h"
#include "store/documents.h"
#include "store/sqlite.h"
#include "tests/server/test_server.h"
#include "wire/connection.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace sylvar;

int receiptCount = 2000;
int rounds = 5;
// A round that went wrong fails the program, so that its smoke test fails too.
bool failed = false;

constexpr qint64 kSupplierId = 1;

double seconds(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e9;
}

double cents(double value) {
    return RoundValue(value, 2);
}

struct Figures {
    double build = 0;
    double lines = 0;
    double allocate = 0;
    double save = 0;
    // Of each, the lines' new-record and after-post reactions.
    double buildEvents = 0;
    double allocateEvents = 0;
    double saveEvents = 0;
};

// The payment window, its reaction to the supplier found and its lines'
// new-record and after-post reactions timed (each line reads its date's
// default from the server as it is made and remembers the date as it is
// posted, one request each). A supplier code it could not find would open its
// picker; that is a fault of the data here, counted instead.
class PaymentWindow : public client::TfrmCgfk {
public:
    bool PickPartner(const QString&) override {
        ++unknownCodes;
        return false;
    }
    void MxOnNewRecord(client::ClientDataSet& ds) override {
        QElapsedTimer t;
        t.start();
        client::TfrmCgfk::MxOnNewRecord(ds);
        lineEvents += seconds(t);
    }
    void MxAfterPost(client::ClientDataSet& ds) override {
        QElapsedTimer t;
        t.start();
        client::TfrmCgfk::MxAfterPost(ds);
        lineEvents += seconds(t);
    }
    // The line events' time since the last call.
    double takeLineEvents() { return std::exchange(lineEvents, 0.0); }

    int unknownCodes = 0;
    double lines = 0;

protected:
    void PartnerFound(const client::TradePartner& partner) override {
        QElapsedTimer t;
        t.start();
        client::TfrmCgfk::PartnerFound(partner);
        lines += seconds(t);
    }

private:
    double lineEvents = 0;
};

wire::RowChange removal(const QList<wire::Column>& columns, const wire::Row& row) {
    QVariantMap old;
    for (qsizetype i = 0; i < columns.size() && i < row.size(); ++i)
        old.insert(columns[i].name, row[i]);
    return wire::RowChange{wire::RowKind::Delete, old, {}};
}

// The receipts' paid amounts by ID, in ID order (the order the window pays them in).
using Paid = std::vector<std::pair<qint64, double>>;

struct World {
    World() {
        const QDate today = QDate::currentDate();
        store::Database db(server.context.databasePath, store::Database::Mode::ReadWrite);
        store::inTransaction(db, [&] {
            db.exec(QStringLiteral("INSERT INTO CK (ID, XH, MC) VALUES (1, 1, '总仓')"));
            db.exec(QStringLiteral(
                "INSERT INTO ZH (ID, MC, YHL, QCJE, QMJE) VALUES (1, '现金', 0, 0, 10000000)"));
            db.exec(QStringLiteral("INSERT INTO SFKFS (ID, MC, ZHID) VALUES (1, '现金', 1)"));
            // Receipts spread over the last six months, oldest first; amounts
            // with cents, every fifth paid in part.
            store::Statement receipt(
                db,
                QStringLiteral("INSERT INTO CGSHZB (ID, DJBH, RQ, GYSID, CKID, CGLX, FPLX, SFKFSID, ZHID, "
                               "JE, YFJE, CZY) VALUES (?, ?, ?, 1, 1, 2, 1, 0, 0, ?, ?, '管理员')"));
            for (int i = 1; i <= receiptCount; ++i) {
                const double amount = cents(120 + (i * 7919 % 986000) / 100.0);
                const double paid = i % 5 == 0 ? cents(amount * 0.37) : 0;
                receipt.bind(1, i);
                receipt.bind(2, QStringLiteral("CS%1").arg(i, 6, 10, QChar(u'0')));
                receipt.bind(3, today.addDays(-180 + 180 * (i - 1) / receiptCount).toString(Qt::ISODate));
                receipt.bind(4, amount);
                receipt.bind(5, paid);
                receipt.step();
                receipt.reset();
                openTotal += amount - paid;
            }
            openTotal = cents(openTotal);
            store::Statement supplier(db, QStringLiteral("INSERT INTO GYS (ID, BH, MC, QCJE, YXJE, QMJE, ZT) "
                                                         "VALUES (1, 'G01', '华联五金', 0, 0, ?, 0)"));
            supplier.bind(1, openTotal);
            supplier.step();
        });
        data = bench::SignedInClient(server.port, folder.path());
        client::CurrentUser.Name = QStringLiteral("管理员");
        raw = server.connect();
        client::SetAppMessages(&messages);
    }
    ~World() { client::SetAppMessages(nullptr); }

    // About half of what is open: the money runs out part way down the lines.
    double amount() const { return cents(openTotal / 2); }

    wire::OpenResult query(const QString& sql) {
        wire::OpenRequest r;
        r.provider = QStringLiteral("pTmp");
        r.sql = sql;
        r.packetSize = wire::kAllRows;
        return raw->call(r);
    }

    double scalar(const QString& sql) {
        const QList<wire::Row> rows = query(sql).rows;
        return rows.isEmpty() || rows.first().isEmpty() ? 0 : rows.first().first().toDouble();
    }

    Paid paid() {
        Paid p;
        for (const wire::Row& r :
             query(
                 QStringLiteral("select ID, YFJE from CGSHZB where GYSID = %1 order by ID").arg(kSupplierId))
                 .rows)
            p.emplace_back(r.value(0).toLongLong(), r.value(1).toDouble());
        return p;
    }

    // A new payment of the supplier: its lines built, allocated and saved; its header's ID.
    qint64 payAndSave(Figures& f) {
        const store::DocumentKind& kind = *store::findDocumentKind(QStringLiteral("CGFKZB"));
        client::ClientDataSet& zb = client::TData::Instance().DataSet(kind.headerDataSet());
        zb.Close();
        zb.CommandText.clear(); // the provider's own query: the payments, none between rounds
        zb.Open();
        PaymentWindow w;
        w.OpenMode = QStringLiteral("A");
        w.show();
        QApplication::processEvents();
        auto setHeader = [&w](const QString& field, const QVariant& value) {
            if (w.ZbDataSet().State() == client::DataSetState::Browse)
                w.ZbDataSet().Edit();
            w.ZbDataSet().FieldByName(field).SetValue(value);
        };

        w.takeLineEvents();
        QElapsedTimer t;
        t.start();
        setHeader(QStringLiteral("aGYSBH"), QStringLiteral("G01"));
        QApplication::processEvents();
        f.build = seconds(t);
        f.lines = w.lines;
        f.buildEvents = w.takeLineEvents();
        if (w.unknownCodes > 0 || w.ZbDataSet()[QStringLiteral("GYSID")].toLongLong() != kSupplierId)
            throw std::runtime_error("the supplier was not found");
        if (w.MxDataSet().RecordCount() != receiptCount)
            throw std::runtime_error("the window built " + std::to_string(w.MxDataSet().RecordCount()) +
                                     " lines");

        setHeader(QStringLiteral("JE"), amount());
        QApplication::processEvents();
        w.takeLineEvents();
        t.restart();
        w.AllocateAll();
        QApplication::processEvents();
        f.allocate = seconds(t);
        f.allocateEvents = w.takeLineEvents();
        if (std::abs(w.Allocated() - amount()) >= 0.005)
            throw std::runtime_error("allocated " + std::to_string(w.Allocated()) + " of " +
                                     std::to_string(amount()));

        // Money left over asks whether it goes to the advance: yes.
        messages.shown.clear();
        messages.answers = {client::MessageButton::Yes};
        w.takeLineEvents();
        t.restart();
        const bool saved = w.aSaveExecute();
        QApplication::processEvents();
        f.save = seconds(t);
        f.saveEvents = w.takeLineEvents();
        if (!saved)
            throw std::runtime_error(
                "the payment was not saved: " +
                (messages.shown.isEmpty() ? QString() : messages.shown.last().text).toStdString());
        const qint64 id = w.DocumentId();
        w.close();
        return id;
    }

    // Every receipt paid as the window allocates: in ID order, each its open
    // amount in full while the money lasts.
    QString checkSaved(qint64 id, const Paid& before) {
        if (id == 0)
            return QStringLiteral("the payment has no ID");
        const Paid after = paid();
        if (after.size() != before.size())
            return QStringLiteral("%1 receipts instead of %2").arg(after.size()).arg(before.size());
        double remaining = amount();
        for (size_t i = 0; i < before.size(); ++i) {
            const auto& [receipt, paidBefore] = before[i];
            const double open = cents(receiptAmount(receipt) - paidBefore);
            const double share = std::min(open, remaining);
            remaining = cents(remaining - share);
            if (after[i].first != receipt || std::abs(after[i].second - (paidBefore + share)) >= 0.005)
                return QStringLiteral("receipt %1 paid %2, expected %3")
                    .arg(receipt)
                    .arg(after[i].second)
                    .arg(paidBefore + share);
        }
        const double lines = scalar(QStringLiteral("select sum(JE) from CGFK where ZBID = %1").arg(id));
        if (std::abs(lines - amount()) >= 0.005)
            return QStringLiteral("the payment's lines add up to %1").arg(lines);
        return {};
    }

    QString checkRemoved(const Paid& before) {
        const Paid after = paid();
        const bool back =
            after.size() == before.size() &&
            std::equal(after.begin(), after.end(), before.begin(), [](const auto& a, const auto& b) {
                return a.first == b.first && std::abs(a.second - b.second) < 0.005;
            });
        if (!back)
            return QStringLiteral("the receipts' paid amounts did not come back");
        if (scalar(QStringLiteral("select count(*) from CGFKZB")) != 0)
            return QStringLiteral("a payment is left");
        if (std::abs(scalar(QStringLiteral("select QMJE from GYS where ID = %1").arg(kSupplierId)) -
                     openTotal) >= 0.005)
            return QStringLiteral("the supplier's payable did not come back");
        return {};
    }

    // The payment deleted as its list deletes it (the lines, then the header,
    // one request, the posting undone), so the receipts are open again.
    void remove(qint64 id) {
        const store::DocumentKind& kind = *store::findDocumentKind(QStringLiteral("CGFKZB"));
        const wire::OpenResult lines =
            query(QStringLiteral("select * from %1 where ZBID = %2").arg(kind.lineTable).arg(id));
        const wire::OpenResult header =
            query(QStringLiteral("select * from %1 where ID = %2").arg(kind.headerTable).arg(id));
        wire::Batch lineBatch{kind.lineProvider, {}};
        for (const wire::Row& r : lines.rows)
            lineBatch.rows.append(removal(lines.columns, r));
        wire::Batch headerBatch{kind.headerProvider, {}};
        for (const wire::Row& r : header.rows)
            headerBatch.rows.append(removal(header.columns, r));
        const wire::ApplyResult r = raw->call(wire::ApplyRequest{{lineBatch, headerBatch}, 0});
        if (r.errorCount > 0)
            throw std::runtime_error("the payment was not deleted: " +
                                     r.errors.first().message.toStdString());
    }

    double receiptAmount(qint64 id) {
        if (amounts.empty()) {
            for (const wire::Row& r :
                 query(QStringLiteral("select ID, JE from CGSHZB where GYSID = %1").arg(kSupplierId)).rows)
                amounts.emplace(r.value(0).toLongLong(), r.value(1).toDouble());
        }
        return amounts.at(id);
    }

    QTemporaryDir folder;
    testing::TestServer server;
    std::unique_ptr<client::TData> data;
    std::unique_ptr<wire::Connection> raw;
    client::ScriptedMessages messages;
    double openTotal = 0;
    std::map<qint64, double> amounts;
};

std::unique_ptr<World> theWorld;

World& world() {
    if (!theWorld)
        theWorld = std::make_unique<World>();
    return *theWorld;
}

QString payOnce(World& w, Figures& f) {
    const Paid before = w.paid();
    const qint64 id = w.payAndSave(f);
    if (QString wrong = w.checkSaved(id, before); !wrong.isEmpty())
        return wrong;
    w.remove(id);
    return w.checkRemoved(before);
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void fail(benchmark::State& state, const QString& why) {
    failed = true;
    state.SkipWithError(why.toUtf8().constData());
}

void BM_Payment(benchmark::State& state) {
    static std::optional<Figures> cold;
    try {
        World& w = world();
        if (!cold) {
            Figures f;
            if (const QString wrong = payOnce(w, f); !wrong.isEmpty()) {
                fail(state, wrong);
                return;
            }
            cold = f;
        }
        std::vector<double> build, lines, allocate, sum, save, buildEvents, allocateEvents, saveEvents;
        for (auto _ : state) {
            Figures f;
            if (const QString wrong = payOnce(w, f); !wrong.isEmpty()) {
                fail(state, wrong);
                break;
            }
            state.SetIterationTime(f.build + f.allocate);
            build.push_back(f.build);
            lines.push_back(f.lines);
            allocate.push_back(f.allocate);
            sum.push_back(f.build + f.allocate);
            save.push_back(f.save);
            buildEvents.push_back(f.buildEvents);
            allocateEvents.push_back(f.allocateEvents);
            saveEvents.push_back(f.saveEvents);
        }
        if (sum.empty())
            return;
        state.counters["receipts"] = receiptCount;
        state.counters["build_s"] = median(build);
        state.counters["lines_s"] = median(lines);
        state.counters["allocate_s"] = median(allocate);
        state.counters["sum_s"] = median(sum);
        state.counters["save_s"] = median(save);
        state.counters["build_line_events_s"] = median(buildEvents);
        state.counters["allocate_line_events_s"] = median(allocateEvents);
        state.counters["save_line_events_s"] = median(saveEvents);
        state.counters["cold_build_s"] = cold->build;
        state.counters["cold_allocate_s"] = cold->allocate;
        state.counters["cold_sum_s"] = cold->build + cold->allocate;
        state.counters["cold_save_s"] = cold->save;
    } catch (const std::exception& e) {
        fail(state, QString::fromStdString(e.what()));
    }
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) {
            receiptCount = 20;
            rounds = 2;
        } else if (std::strcmp(argv[i], "--receipts") == 0 && i + 1 < argc) {
            receiptCount = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::atoi(argv[i + 1]);
        }
    }
    // A fixed number of rounds, so that the medians are of a known count.
    benchmark::RegisterBenchmark("BM_Payment", BM_Payment)
        ->Iterations(std::max(1, rounds))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    const int result = sylvar::bench::RunWindowBenchmarks(argc, argv, [] { theWorld.reset(); });
    return failed ? 1 : result;
}
