// A purchase order of 1,000 lines taken into a new purchase receipt by 选择订单
// and the receipt saved, on a real server on loopback, the receipt window
// (TfrmCgsh) shown off screen over the data module's datasets:
//   BM_PickAndSave  the window opened on a new receipt, the supplier typed and
//                   the receipt made 挂帐 (outside the figure), then:
//     pick_s   TakeLines: the picker built and shown on the supplier's open
//              orders (its list, the order's lines with what was received of
//              them), the list standing on the order and its 确定 taking
//              every open line into the receipt as if typed (the goods code
//              looked up, the quantity's stock check), the events run after
//     ok_s     of pick_s, the picker's 确定 alone (btnOkClick)
//     lookups_s  of ok_s, the lines' reactions to their goods code and
//              quantity: two reads of the good from the server per line
//     save_s   保存 (aSaveExecute) and the events after it: the number and
//              identifier, the one apply request, the lines read back
//     total_s  pick_s + save_s, the figure the aim (3 s) is set for
//   The saved receipt is checked (every line, each linked to the order) and
//   deleted through the server outside the figure, so the order is open
//   again and every round starts alike. The process's first round, which
//   also warms the heap and the server's statements, is reported apart as
//   cold_….
//
// --lines N sets the size (--smoke: 20).

#include "bench/gui_bench_main.h"
#include "client/data/app_state.h"
#include "client/data/datamodule.h"
#include "client/documents/trade.h"
#include "store/documents.h"
#include "store/sqlite.h"
#include "tests/server/test_server.h"
#include "wire/connection.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using namespace sylvar;

int lineCount = 1000;

const QString kOrderNumber = QStringLiteral("CD0001");
constexpr qint64 kOrderId = 1;

double seconds(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e9;
}

struct Figures {
    double pick = 0;
    double ok = 0;
    double save = 0;
    double lookups = 0;
};

// The receipt window whose picker answers at once: its list stands on the
// order and 确定 is pressed, instead of waiting modally for a user. A goods
// or supplier code the window could not find would open its picker; that is a
// fault of the data here, counted instead.
class ReceiptWindow : public client::TfrmCgsh {
public:
    bool PickGoods(const QString&) override {
        ++unknownCodes;
        return false;
    }
    bool PickPartner(const QString&) override {
        ++unknownCodes;
        return false;
    }
    // The line's reactions to its goods code and its quantity, timed: each
    // reads the good from the server (the code looked up, the stock checked).
    void sMxDataChange(client::Field* field) override {
        const bool timed =
            field && (field->FieldName().compare(QLatin1String("aBH"), Qt::CaseInsensitive) == 0 ||
                      field->FieldName().compare(QLatin1String("SL"), Qt::CaseInsensitive) == 0);
        if (!timed) {
            client::TfrmCgsh::sMxDataChange(field);
            return;
        }
        QElapsedTimer t;
        t.start();
        client::TfrmCgsh::sMxDataChange(field);
        lookups += seconds(t);
    }
    int unknownCodes = 0;
    bool orderListed = false;
    double ok = 0;
    double lookups = 0;

protected:
    int ExecPicker(client::TfrmDocumentPicker& picker) override {
        picker.show();
        client::ClientDataSet& orders = *picker.LookupDataSet;
        orderListed = orders.Locate(QStringLiteral("DJBH"), {kOrderNumber});
        if (!orderListed) {
            picker.reject();
            return picker.result();
        }
        QElapsedTimer t;
        t.start();
        picker.btnOkClick();
        ok = seconds(t);
        return picker.result();
    }
};

wire::RowChange removal(const QList<wire::Column>& columns, const wire::Row& row) {
    QVariantMap old;
    for (qsizetype i = 0; i < columns.size() && i < row.size(); ++i)
        old.insert(columns[i].name, row[i]);
    return wire::RowChange{wire::RowKind::Delete, old, {}};
}

struct World {
    World() {
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        store::Database db(server.context.databasePath, store::Database::Mode::ReadWrite);
        store::inTransaction(db, [&] {
            db.exec(QStringLiteral("INSERT INTO CK (ID, XH, MC) VALUES (1, 1, '总仓')"));
            db.exec(QStringLiteral("INSERT INTO GYS (ID, BH, MC, QCJE, YXJE, QMJE, ZT) "
                                   "VALUES (1, 'G0001', '宁波华兴纸业', 0, 0, 0, 0)"));
            store::Statement good(
                db, QStringLiteral("INSERT INTO HP (ID, BH, PM, DW, HPLBID, HPHSFFID, HPSXID, JJ, JQJ, "
                                   "SX, XX, ZT, ITMP) VALUES (?, ?, ?, '包', 0, 0, 1, ?, ?, 0, 0, 0, 0)"));
            store::Statement stock(
                db, QStringLiteral("INSERT INTO HPKC (CKID, HPID, QCS, JCS) VALUES (1, ?, 100, 100)"));
            store::Statement line(db, QStringLiteral("INSERT INTO CGDD (ZBID, HH, RQ, HPID, SL, DJ, NSL) "
                                                     "VALUES (?, ?, ?, ?, ?, ?, 100)"));
            double total = 0;
            for (int i = 1; i <= lineCount; ++i) {
                const double price = 18.5 + (i % 5) * 0.25;
                good.bind(1, i);
                good.bind(2, QStringLiteral("%1").arg(i, 6, 10, QChar(u'0')));
                good.bind(3, QStringLiteral("复印纸A4 70g/500张 %1").arg(i));
                good.bind(4, price);
                good.bind(5, price);
                good.step();
                good.reset();
                stock.bind(1, i);
                stock.step();
                stock.reset();
                line.bind(1, kOrderId);
                line.bind(2, i);
                line.bind(3, today);
                line.bind(4, i);
                line.bind(5, quantity(i));
                line.bind(6, price);
                line.step();
                line.reset();
                total += quantity(i) * price;
            }
            store::Statement order(
                db, QStringLiteral("INSERT INTO CGDDZB (ID, DJBH, RQ, GYSID, JE, JHRQ, CZY, ZT) "
                                   "VALUES (?, ?, ?, 1, ?, ?, '管理员', 0)"));
            order.bind(1, kOrderId);
            order.bind(2, kOrderNumber);
            order.bind(3, today);
            order.bind(4, total);
            order.bind(5, today);
            order.step();
        });
        data = bench::SignedInClient(server.port, folder.path());
        client::CurrentUser.Name = QStringLiteral("管理员");
        raw = server.connect();
    }

    static double quantity(int line) { return 10 + line % 40; }

    wire::OpenResult query(const QString& sql) {
        wire::OpenRequest r;
        r.provider = QStringLiteral("pTmp");
        r.sql = sql;
        r.packetSize = wire::kAllRows;
        return raw->call(r);
    }

    // A new receipt of the supplier, the order's lines picked into it and
    // saved; its header's ID.
    qint64 pickAndSave(Figures& f) {
        const store::DocumentKind& kind = *store::findDocumentKind(QStringLiteral("CGSHZB"));
        client::ClientDataSet& zb = client::TData::Instance().DataSet(kind.headerDataSet());
        zb.Close();
        zb.CommandText.clear(); // the provider's own query: the receipts, none between rounds
        zb.Open();
        ReceiptWindow w;
        w.OpenMode = QStringLiteral("A");
        w.show();
        QApplication::processEvents();
        for (const auto& [field, value] : {std::pair{"aGYSBH", "G0001"}, std::pair{"aCGLX", "挂帐"}}) {
            if (w.ZbDataSet().State() == client::DataSetState::Browse)
                w.ZbDataSet().Edit();
            w.ZbDataSet().FieldByName(QString::fromUtf8(field)).SetValue(QString::fromUtf8(value));
        }
        QApplication::processEvents();
        if (w.ZbDataSet()[QStringLiteral("GYSID")].toLongLong() != 1)
            throw std::runtime_error("the supplier was not found");

        QElapsedTimer t;
        t.start();
        w.TakeLines();
        QApplication::processEvents();
        f.pick = seconds(t);
        f.ok = w.ok;
        f.lookups = w.lookups;
        if (!w.orderListed)
            throw std::runtime_error("the picker did not list the order");
        if (w.unknownCodes > 0)
            throw std::runtime_error("a code was not found");
        if (w.MxDataSet().RecordCount() != lineCount)
            throw std::runtime_error("the picker took " + std::to_string(w.MxDataSet().RecordCount()) +
                                     " lines");

        t.restart();
        if (!w.aSaveExecute())
            throw std::runtime_error("the receipt was not saved");
        QApplication::processEvents();
        f.save = seconds(t);
        const qint64 id = w.DocumentId();
        w.close();
        return id;
    }

    // The receipt's lines all saved, each the open rest of its order line.
    QString check(qint64 id) {
        if (id == 0)
            return QStringLiteral("the receipt has no ID");
        const QList<wire::Row> lines =
            query(QStringLiteral(
                      "select count(*) from CGSH S inner join CGDD D on D.ZBID = S.DDID and D.HPID = S.HPID "
                      "where S.ZBID = %1 and S.DDID = %2 and S.SL = D.SL")
                      .arg(id)
                      .arg(kOrderId))
                .rows;
        const int saved = lines.isEmpty() ? 0 : lines.first().value(0).toInt();
        if (saved != lineCount)
            return QStringLiteral("%1 lines saved of %2").arg(saved).arg(lineCount);
        return {};
    }

    // The receipt deleted as its list deletes it (the lines, then the header,
    // one request, the posting undone), so the order is open again.
    void remove(qint64 id) {
        const store::DocumentKind& kind = *store::findDocumentKind(QStringLiteral("CGSHZB"));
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
            throw std::runtime_error("the receipt was not deleted: " +
                                     r.errors.first().message.toStdString());
    }

    QTemporaryDir folder;
    testing::TestServer server;
    std::unique_ptr<client::TData> data;
    std::unique_ptr<wire::Connection> raw;
};

std::unique_ptr<World> theWorld;

World& world() {
    if (!theWorld)
        theWorld = std::make_unique<World>();
    return *theWorld;
}

QString round(World& w, Figures& f, benchmark::State* state) {
    const qint64 id = w.pickAndSave(f);
    if (state)
        state->PauseTiming();
    QString wrong = w.check(id);
    if (wrong.isEmpty())
        w.remove(id);
    if (state)
        state->ResumeTiming();
    return wrong;
}

void BM_PickAndSave(benchmark::State& state) {
    World& w = world();
    static std::optional<Figures> cold;
    try {
        if (!cold) {
            Figures f;
            if (const QString wrong = round(w, f, nullptr); !wrong.isEmpty()) {
                state.SkipWithError(wrong.toUtf8().constData());
                return;
            }
            cold = f;
        }
        Figures sum;
        for (auto _ : state) {
            Figures f;
            if (const QString wrong = round(w, f, &state); !wrong.isEmpty()) {
                state.SkipWithError(wrong.toUtf8().constData());
                break;
            }
            state.SetIterationTime(f.pick + f.save);
            sum.pick += f.pick;
            sum.ok += f.ok;
            sum.save += f.save;
            sum.lookups += f.lookups;
        }
        const double n = double(state.iterations());
        if (n == 0)
            return;
        state.counters["lines"] = lineCount;
        state.counters["pick_s"] = sum.pick / n;
        state.counters["ok_s"] = sum.ok / n;
        state.counters["lookups_s"] = sum.lookups / n;
        state.counters["save_s"] = sum.save / n;
        state.counters["total_s"] = (sum.pick + sum.save) / n;
        state.counters["cold_pick_s"] = cold->pick;
        state.counters["cold_save_s"] = cold->save;
        state.counters["cold_total_s"] = cold->pick + cold->save;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_PickAndSave)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0)
            lineCount = 20;
        else if (std::strcmp(argv[i], "--lines") == 0 && i + 1 < argc)
            lineCount = std::atoi(argv[i + 1]);
    }
    return sylvar::bench::RunWindowBenchmarks(argc, argv, [] { theWorld.reset(); });
}
