/*
 * Builds a demo company with a seeded generator, so the same seed and options always give the same
 * data. The data goes into an empty database through a wire connection, and the run ends with a
 * check against what the server computed. Company::run first checks that the database holds no
 * data, then sends the reference tables, employees, goods and parties. It then walks two years of
 * days and turns each into weighted, randomly chosen documents. While it sends, it keeps its own
 * model of stock per warehouse, average cost, open credits, recent orders and recent shipments,
 * and later documents quote that model. Sender groups whole documents into requests, and after the
 * last flush the model's stock and cost are read back from the server and compared.
 */
#include "cli/demo.h"

#include "common/values.h"
#include "store/documents.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace sylvar::cli {

namespace {

// ---- deterministic randomness -------------------------------------------------

// splitmix64: the same sequence on every platform and standard library, so a
// seed always gives the same company.
class Random {
public:
    // The seed is the whole state, so two Randoms with the same seed return the same values for
    // the same calls.
    explicit Random(quint64 seed) : state_(seed) {}
    quint64 next() {
        // Only state_ moves from call to call; the mixing below works on a copy, so the n-th value
        // depends only on the seed and n.
        quint64 z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A bound of zero or less returns 0 without advancing the state. For example, below(10) is
    // next() % 10, which lies in 0..9.
    int below(int n) { return n <= 0 ? 0 : int(next() % quint64(n)); }
    // Both ends are included: between(3, 24) gives one of 22 values. When hi < lo, below gets a
    // non-positive bound and the result is lo.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // Keeps the top 53 bits and scales them by 2^-53, which gives a value in [0, 1) that fits a
    // double exactly.
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    // The upper end is excluded, so between(0.97, 1.02) is never exactly 1.02. Callers that pass
    // int literals get the integer overload above instead.
    double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // p <= 0 is never true and p >= 1 is always true, because unit() is always in [0, 1).
    bool chance(double p) { return unit() < p; }
    template <typename T>
    const T& pick(const QList<T>& list) {
        // The list must not be empty: below(0) returns 0, so an empty list would be indexed at 0.
        return list[below(int(list.size()))];
    }
    // Returns n random decimal digits, one draw per digit, and leading zeros are kept: digits(3)
    // can give "047". It is used for account numbers, phone numbers and vouchers.
    QString digits(int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + below(10));
        return s;
    }

private:
    quint64 state_;
};

double round2(double x) {
    // Rounds to two decimals through RoundValue. The model's amounts and prices use this so they
    // match the amounts the documents carry.
    return RoundValue(x, 2);
}
double round3(double x) {
    // Rounds to three decimals, the precision enterAtCost uses for average cost.
    return RoundValue(x, 3);
}

QString S(const char* utf8) {
    // The Chinese literals in this file are UTF-8, so they must be decoded with fromUtf8 and not
    // fromLatin1.
    return QString::fromUtf8(utf8);
}

QStringList words(const char* utf8) {
    // Splits on single spaces and drops empty parts, so a doubled space in a list gives no empty
    // entry.
    return QString::fromUtf8(utf8).split(u' ', Qt::SkipEmptyParts);
}

// A row being built: column name -> value.
class Fields {
public:
    // Returns *this so calls chain as Fields()("ID", …)("MC", …). Inserting a column that is
    // already present replaces its value, so later calls on a header can overwrite earlier ones.
    Fields& operator()(const char* column, const QVariant& value) {
        values_.insert(QString::fromLatin1(column), value);
        return *this;
    }
    const QVariantMap& map() const { return values_; }

private:
    QVariantMap values_;
};

// Wraps integers as qint64 so that ID and count columns carry 64-bit values rather than int.
QVariant I(qint64 v) {
    return QVariant(v);
}

// ---- the company's fixed lists -------------------------------------------------

struct Item {
    const char* name;
    // Each Good built from this item takes one of these words as its variant. goods() rotates
    // through them.
    const char* variants; // space separated
    const char* unit;
    // Each good's purchase price is drawn from lowCost up to (but not including) highCost, then
    // rounded to cents.
    double lowCost;
    double highCost;
};

struct Category {
    const char* name;
    const char* remark;
    // The position of a category in categories() plus one is its HPLB ID, and the first part of
    // its goods' codes.
    QList<Item> items;
};

const QList<Category>& categories() {
    // Built once on first use and shared by every call. The order of categories and items fixes
    // which good gets which ID.
    static const QList<Category> list = {
        {"办公纸品", "复印纸、本册、信封",
         {{"复印纸A4", "70g/500张 80g/500张", "包", 16, 26},
          {"复印纸A3", "70g/500张 80g/500张", "包", 32, 48},
          {"便利贴", "76×76mm 76×127mm", "本", 1.2, 3.5},
          {"笔记本", "A5/60页 B5/80页 A5皮面", "本", 2.5, 18},
          {"信封", "5号/100个 9号牛皮纸", "包", 6, 15},
          {"电脑打印纸", "241-1三联 241-2二联", "箱", 85, 140}}},
        {"书写工具", "笔类及书写辅助",
         {{"中性笔", "0.5mm黑 0.5mm蓝 0.38mm红", "盒", 9, 24},
          {"圆珠笔", "0.7mm蓝 0.7mm黑", "盒", 6, 15},
          {"白板笔", "黑色 红色 蓝色", "盒", 12, 22},
          {"荧光笔", "六色装 单支黄", "盒", 8, 18},
          {"铅笔", "HB/10支 2B/10支", "盒", 3, 9},
          {"钢笔", "明尖 暗尖", "支", 15, 60}}},
        {"文件收纳", "文件夹、档案盒、资料册",
         {{"文件夹", "A4双夹 A4单夹", "个", 3, 9},
          {"档案盒", "35mm 55mm 75mm", "个", 2.5, 8},
          {"拉链袋", "A4 A5", "个", 0.8, 3},
          {"资料册", "40页 60页", "本", 6, 16},
          {"文件架", "三层 四栏", "个", 12, 38}}},
        {"电脑耗材", "打印耗材与电脑配件",
         {{"硒鼓", "12A型 88A型 388A型", "个", 85, 260},
          {"墨盒", "黑色 彩色", "个", 45, 160},
          {"鼠标", "有线 无线", "个", 18, 75},
          {"键盘", "有线 无线套装", "个", 35, 120},
          {"U盘", "32G 64G 128G", "个", 22, 85},
          {"网线", "5米 10米 20米", "根", 6, 35}}},
        {"小家电", "办公室常用电器",
         {{"电热水壶", "1.5L 1.7L", "台", 45, 120},
          {"护眼台灯", "LED充电 LED插电", "台", 55, 160},
          {"电风扇", "台式 落地", "台", 65, 220},
          {"碎纸机", "4级保密 5级保密", "台", 260, 780},
          {"计算器", "12位 桌面大屏", "台", 12, 45},
          {"插线板", "6位3米 4位1.8米", "个", 18, 48}}},
        {"清洁用品", "纸巾及日化清洁",
         {{"抽纸", "3层100抽/箱 3层130抽/箱", "箱", 38, 75},
          {"卷纸", "10卷 12卷", "提", 16, 32},
          {"洗手液", "500ml 1L", "瓶", 9, 22},
          {"垃圾袋", "45×50cm 60×80cm", "包", 4, 12},
          {"洗洁精", "1.5kg 5kg", "桶", 8, 28}}},
        {"饮品食品", "接待及员工饮品",
         {{"矿泉水", "550ml×24 380ml×24", "箱", 18, 32},
          {"绿茶", "250g罐 500g袋", "罐", 45, 180},
          {"速溶咖啡", "30条 60条", "盒", 35, 78},
          {"苏打饼干", "礼盒装 家庭装", "盒", 18, 45}}},
        {"劳保用品", "防护及工作服装",
         {{"劳保手套", "棉线/12双 乳胶/12双", "包", 10, 36},
          {"口罩", "一次性/50只 防尘/20只", "盒", 12, 48},
          {"工作服", "夏季 冬季", "套", 45, 160},
          {"安全帽", "ABS白色 ABS黄色", "顶", 12, 35}}},
    };
    return list;
}

const QStringList& brands() {
    // goods() takes brands in turn: with 42 items, goods 1–42 get the first brand and goods 43–84
    // the second, and so on.
    static const QStringList list = words("晨曦 青禾 远航 金羽 星河 蓝鲸 松竹 白鹭 紫荆 长风 云帆 朗格 望舒 溪山");
    return list;
}

const QStringList& units() {
    static const QStringList list = words("个 支 盒 包 箱 本 台 瓶 桶 套 根 提 罐 顶 卷 双");
    return list;
}

struct Place {
    const char* city;
    // Index into regions(); customers store it plus one as DQID.
    int region;
};

const QStringList& regions() {
    // A region's position plus one is its DQ ID, sent by masterData.
    static const QStringList list = words("华东 华南 华北 华中 西南 西北 东北");
    return list;
}

const QList<Place>& places() {
    // 42 cities. A customer's name and region both come from one drawn place.
    static const QList<Place> list = {
        {"杭州", 0}, {"宁波", 0}, {"温州", 0}, {"绍兴", 0}, {"嘉兴", 0}, {"湖州", 0}, {"金华", 0}, {"台州", 0},
        {"苏州", 0}, {"无锡", 0}, {"南京", 0}, {"上海", 0}, {"合肥", 0}, {"福州", 0}, {"厦门", 0}, {"广州", 1},
        {"深圳", 1}, {"东莞", 1}, {"佛山", 1}, {"南宁", 1}, {"海口", 1}, {"北京", 2}, {"天津", 2}, {"石家庄", 2},
        {"太原", 2}, {"济南", 2}, {"青岛", 2}, {"武汉", 3}, {"长沙", 3}, {"郑州", 3}, {"南昌", 3}, {"成都", 4},
        {"重庆", 4}, {"昆明", 4}, {"贵阳", 4}, {"西安", 5}, {"兰州", 5}, {"银川", 5}, {"沈阳", 6}, {"长春", 6},
        {"哈尔滨", 6}, {"大连", 6},
    };
    return list;
}

const QStringList& surnames() {
    // 36 surnames × 38 given names give 1368 distinct names, enough for the up to 40 unique
    // employees drawn in employees().
    static const QStringList list =
        words("王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 林 罗 高 郑 梁 谢 宋 唐 许 韩 冯 邓 曹 彭 曾 萧 田 董 潘");
    return list;
}

const QStringList& givenNames() {
    static const QStringList list = words("建国 海燕 文静 志强 晓东 丽娟 国华 秀英 伟 芳 敏 静 磊 洋 勇 军 杰 娟 涛 明 "
                                          "超 秀兰 霞 平 刚 桂英 婷 宇 鑫 浩然 子涵 思远 雨萱 俊杰 佳怡 慧敏 立新 春燕");
    return list;
}

// ---- the model of what the server keeps ------------------------------------------

struct Good {
    qint64 id = 0;
    // Set from the item's cost range, then replaced by the price of each purchase receipt line, so
    // later orders are priced from the last receipt.
    double purchasePrice = 0; // JJ
    // Moving average over all warehouses together, changed only by enterAtCost and costAdjustment;
    // deliveries and returns leave it as it is.
    double cost = 0;          // JQJ, as the server's rules compute it
    // One entry per warehouse, in warehouse index order (CKID - 1). It can go below zero when
    // documents take more than is held.
    QList<double> stock;      // JCS by warehouse index
    // Index p is price kind p + 1 (pSjzl); Party::priceKind picks one of the three.
    double prices[3] = {0, 0, 0};
    // Stock over all warehouses, which is the quantity enterAtCost and costAdjustment weigh the
    // cost with.
    double total() const {
        double t = 0;
        for (double s : stock)
            t += s;
        return t;
    }
};

// A credit receipt or delivery not yet fully settled.
struct OpenCredit {
    qint64 id = 0;
    QDate date;
    // Outstanding is amount - settled. settle() drops the credit once this, rounded to cents,
    // reaches zero.
    double amount = 0;
    double settled = 0;
};

struct Party {
    qint64 id = 0;
    // A signed balance: returns on credit and surplus payments raise it, and settle() lowers it
    // when it uses it.
    double advance = 0; // YXJE
    // Index into Good::prices: 0, 1 or 2.
    int priceKind = 0;
    QString address;
    // Credits are appended in document order, so settle() settles the earliest first.
    QList<OpenCredit> open; // oldest first
    // Kept in step with the list: markOpen sets it when adding the party, and openPartyOf clears
    // it when removing one whose open list is empty.
    bool listed = false;    // in its side's list of parties with open credits
};

struct Line {
    // Index into Company::goods_, not the good's ID (which is index + 1).
    int good = 0;
    double quantity = 0;
    double price = 0;
    // Percentage applied to quantity × price: 100 is the full amount, and 98 takes 2% off.
    double factor = 100; // NSL
    // For orders only: receipts and deliveries add to it until it reaches quantity.
    double taken = 0;    // orders: quantity received or delivered so far
};

struct Order {
    qint64 id = 0;
    int party = 0;
    // Used to drop orders older than 30 days. Orders are appended in date order, so the oldest are
    // always at the front.
    QDate date;
    QList<Line> lines;
};

// A receipt or delivery kept for returns that quote it.
struct Shipment {
    int party = 0;
    // Warehouse index; returns send their lines back to, or take them from, this warehouse.
    int warehouse = 0;
    QList<Line> lines;
};

struct Account {
    qint64 id;
    const char* name;
    bool bank;
    const char* bankName;
    // Opening balance, sent as QCJE.
    double opening;
};

struct Method {
    qint64 id;
    const char* name;
    // ID of the Account a payment method books to.
    qint64 account;
};

const QList<Account>& accounts() {
    // Account 1 is the only cash account, and accounts 2 onward are banks. accountTransfer relies
    // on this when it moves money between cash and a bank.
    static const QList<Account> list = {
        {1, "现金", false, "", 20000},
        {2, "工商银行基本户", true, "中国工商银行城西支行", 350000},
        {3, "建设银行一般户", true, "中国建设银行文三路支行", 120000},
        {4, "农业银行结算户", true, "中国农业银行钱塘支行", 60000},
    };
    return list;
}

const QList<Method>& methods() {
    // Method 1 at index 0 is cash. bankMethod draws only from indices 1 onward, whose accounts are
    // all banks.
    static const QList<Method> list = {
        {1, "现金", 1}, {2, "转账支票", 2}, {3, "电汇", 2}, {4, "银行承兑汇票", 3}, {5, "网银转账", 4},
    };
    return list;
}

struct Category2 {
    const char* code;
    const char* name;
    bool income;
    const char* remark;
};

const QList<Category2>& moneyCategories() {
    // A category's position plus one is its SRZCLB ID. money() picks among those whose income flag
    // matches the document.
    static const QList<Category2> list = {
        {"101", "利息收入", true, "银行存款利息"},     {"102", "房租收入", true, "仓库转租"},
        {"103", "废品收入", true, "纸箱及包装回收"},   {"104", "返利收入", true, "供应商年度返利"},
        {"201", "水电费", false, "办公及仓库水电"},    {"202", "房租", false, "门市及仓库租金"},
        {"203", "差旅费", false, "出差交通住宿"},      {"204", "运输费", false, "送货及物流"},
        {"205", "办公费", false, "日常办公开支"},      {"206", "工资", false, "员工工资及奖金"},
        {"207", "业务招待费", false, "客户接待"},      {"208", "通讯费", false, "电话及网络"},
        {"209", "车辆费用", false, "油费、路桥、保养"},
    };
    return list;
}

struct StockKind {
    qint64 id;
    const char* name;
    // Incoming kinds become direction 2 in otherChange, and outgoing kinds direction 1.
    bool in;
    bool back;
};

const QList<StockKind>& stockKinds() {
    static const QList<StockKind> list = {
        {1, "赠送客户", false, false}, {2, "样品借出", false, true}, {3, "内部领用", false, false},
        {4, "样品借入", true, true},   {5, "赠品入库", true, false},
    };
    return list;
}

struct Scale {
    int documents;
    int goods;
    int warehouses;
    int customers;
    int suppliers;
    int employees;
    // Capped at this many: stockDocument draws a count's line number from 5 up to it.
    int countLines; // lines of a stock count, at most
};

Scale scaleOf(DemoScale s) {
    // Small and any value outside the enum both take the final return.
    switch (s) {
    case DemoScale::Small:
        break;
    case DemoScale::Medium:
        return {10000, 600, 4, 300, 60, 24, 80};
    case DemoScale::Large:
        return {100000, 3000, 5, 2000, 300, 40, 150};
    }
    // Small: 1000 documents, 120 goods, 3 warehouses, 50 customers, 15 suppliers, 16 employees and
    // up to 40 count lines.
    return {1000, 120, 3, 50, 15, 16, 40};
}

// Document kinds and how often each occurs, in parts per thousand.
enum Kind {
    PurchaseOrder, PurchaseReceipt, PurchaseReturn, Payment,
    SalesOrder, Delivery, SalesReturn, Receipt,
    Issue, IssueReturn, Finished, Count, Transfer, OtherChange, CostAdjustment,
    Expense, Income, AccountTransfer, KindCount
};

// The weights add up to exactly 1000, so run() draws x below 1000 and a weight is that kind's
// share in thousandths. Deliveries, at 280, are 28%.
constexpr int kWeights[KindCount] = {60, 140, 20, 70, 80, 280, 30, 120, 30, 10, 20, 15, 20, 15, 10, 50, 15, 15};

// The header table of each kind; tables, providers and number prefixes come
// from the table of document kinds.
const char* const kHeaders[KindCount] = {
    "CGDDZB", "CGSHZB", "CGTHZB", "CGFKZB", "XSDDZB", "XSKDZB", "XSTHZB", "XSSKZB", "LLZB",
    "TLZB",   "CPJCZB", "KCPDZB", "CKDBZB", "QTKCBDZB", "CHTJZB", "FYKZZB", "QTSRZB", "YHCKQK",
};

const store::DocumentKind& kindOf(int kind) {
    // Looks the kind up on every call. A missing table throws logic_error, and that stops the run.
    const store::DocumentKind* k = store::findDocumentKind(QString::fromLatin1(kHeaders[kind]));
    if (!k)
        throw std::logic_error(std::string("no document kind has the table ") + kHeaders[kind]);
    return *k;
}

// ---- sending --------------------------------------------------------------------

// Collects whole documents (header batch, then lines batch) and sends them
// several at a time: each request is one transaction, so fewer requests mean
// fewer synchronous commits.
class Sender {
public:
    // A non-positive count is raised to 1, so every document then ends a request.
    Sender(wire::Connection& c, int perRequest) : c_(c), perRequest_(std::max(1, perRequest)) {}

    void add(const QString& provider, const QList<QVariantMap>& rows) {
        // An empty list adds no batch at all, which is why documents without lines send only their
        // header.
        if (rows.isEmpty())
            return;
        wire::Batch b{provider, {}};
        for (const QVariantMap& row : rows)
            b.rows.append(wire::RowChange{wire::RowKind::Insert, {}, row});
        // Counts rows, not batches, for the 5000-row limit checked in endDocument.
        rows_ += int(rows.size());
        pending_.append(std::move(b));
    }
    // Ends a document: sends when enough have been collected.
    void endDocument() {
        ++documents_;
        // Checked only once a whole document has been added, so a document never spans two
        // requests. For the same reason one request can go somewhat past 5000 rows.
        if (documents_ >= perRequest_ || rows_ >= 5000)
            flush();
    }
    void flush() {
        // With nothing pending no request is sent, so extra flushes cost nothing.
        if (pending_.isEmpty())
            return;
        const wire::ApplyResult r = c_.call(wire::ApplyRequest{pending_, 0});
        ++requests_;
        // Only the first error is reported. On a throw the pending batches are kept and the
        // counters are not reset.
        if (r.errorCount > 0) {
            const wire::ApplyError& e = r.errors.first();
            // The error's batch index names the provider, and only when it lies inside pending_.
            // Otherwise the message carries an empty provider.
            const QString provider = e.batch >= 0 && e.batch < pending_.size() ? pending_[int(e.batch)].provider : QString();
            throw DemoError(QStringLiteral("the server refused a row of %1: %2").arg(provider, e.message).toStdString());
        }
        // Cleared only after a successful call, so the document and row counts start again for the
        // next request.
        pending_.clear();
        documents_ = 0;
        rows_ = 0;
    }
    qint64 requests() const { return requests_; }

private:
    wire::Connection& c_;
    int perRequest_;
    QList<wire::Batch> pending_;
    int documents_ = 0;
    int rows_ = 0;
    // Counts successful calls only, since a failed call throws before this is reached. It goes
    // into the summary as "requests".
    qint64 requests_ = 0;
};

// ---- the generator --------------------------------------------------------------

class Company {
public:
    Company(wire::Connection& c, const DemoOptions& o, const std::function<void(const QString&)>& progress)
        : c_(c), scale_(scaleOf(o.scale)), random_(o.seed), sender_(c, o.documentsPerRequest), progress_(progress) {
        // An invalid option means today.
        until_ = o.until.isValid() ? o.until : QDate::currentDate();
        // The span includes both ends, so from_.daysTo(until_) + 1 is two years of days: 730, or
        // 731 when it holds a leap day.
        from_ = until_.addYears(-2).addDays(1);
    }

    QJsonObject run();

private:
    // master data
    void refuseFilledDatabase();
    void masterData();
    void employees();
    void goods();
    void parties();
    // documents
    void documentsOf(const QDate& day);
    void document(Kind kind, const QDate& day);
    void purchaseOrder(const QDate& day);
    void purchaseReceipt(const QDate& day);
    void purchaseReturn(const QDate& day);
    void payment(const QDate& day);
    void salesOrder(const QDate& day);
    void delivery(const QDate& day);
    void salesReturn(const QDate& day);
    void receipt(const QDate& day);
    void stockDocument(Kind kind, const QDate& day);
    void transfer(const QDate& day);
    void otherChange(const QDate& day);
    void costAdjustment(const QDate& day);
    void money(Kind kind, const QDate& day);
    void accountTransfer(const QDate& day);

    Fields header(Kind kind, const QDate& day);
    void send(Kind kind, const Fields& head, const QList<QVariantMap>& lines);
    QList<int> someGoods(int count);
    // Warehouse 0 is chosen 60% of the time, plus its share of the uniform draw. With 3 warehouses
    // that is 0.6 + 0.4/3 ≈ 73%.
    int warehouse() { return random_.chance(0.6) ? 0 : random_.below(scale_.warehouses); }
    // buyers_ and sellers_ must be filled by employees() first: pick on an empty list would index
    // it at 0.
    QString salesman(bool purchasing) { return random_.pick(purchasing ? buyers_ : sellers_); }
    QString anyEmployee() { return random_.pick(staff_); }
    // between(1, size - 1) skips index 0, the cash method, so the result always books to a bank
    // account.
    const Method& bankMethod() { return methods()[random_.between(1, int(methods().size()) - 1)]; }
    const Method& anyMethod() { return methods()[random_.below(int(methods().size()))]; }
    // The prefix plus 8 random digits, such as "FK" followed by 8 digits, goes into PH.
    QString voucher(const char* prefix) { return QString::fromLatin1(prefix) + random_.digits(8); }
    int openPartyOf(QList<Party>& parties, QList<int>& listed);
    void markOpen(QList<Party>& parties, QList<int>& listed, int party, const OpenCredit& credit);
    // the goods rules: cost before stock for goods that enter at a price
    void enterAtCost(Good& g, int warehouse, double quantity, double price);
    void settle(Kind kind, const QDate& day, QList<Party>& parties, QList<int>& listed);
    QJsonObject compareWithServer();
    QList<wire::Row> rowsOf(const QString& sql);

    wire::Connection& c_;
    Scale scale_;
    Random random_;
    Sender sender_;
    std::function<void(const QString&)> progress_;
    QDate from_, until_;

    // One counter per kind, starting at 0, so a kind's first ID is 1. This follows the client's
    // "largest ID + 1" because refuseFilledDatabase has made sure no header row with a positive ID
    // exists.
    qint64 nextId_[KindCount] = {};
    // Together with serial_, the date whose daily numbering serial_ currently counts, per kind.
    QDate numberDate_[KindCount];
    int serial_[KindCount] = {};
    // Counts the documents actually sent per kind, which can differ from the kinds drawn when a
    // return falls back to a receipt or delivery.
    int counts_[KindCount] = {};

    QList<Good> goods_;
    QList<Party> customers_, suppliers_;
    // Indices into customers_ or suppliers_ that may hold open credits. Parties whose credits were
    // all settled stay listed until openPartyOf finds and removes them.
    QList<int> openCustomers_, openSuppliers_;
    QList<Order> purchaseOrders_, salesOrders_;
    // Only the latest 200 of each are kept, so returns quote recent shipments.
    QList<Shipment> receipts_, deliveries_;
    // Clerks are finance and administration staff. header() draws CZY from them, and when there
    // are none they are the whole staff.
    QStringList buyers_, sellers_, staff_, clerks_;
    qint64 lines_ = 0;
};

// Runs a read through the pTmp provider and collects every row. It asks for all rows in the first
// packet and keeps fetching until eof, or until the server returns no cursor.
QList<wire::Row> Company::rowsOf(const QString& sql) {
    wire::OpenRequest r;
    r.provider = QStringLiteral("pTmp");
    r.sql = sql;
    r.packetSize = wire::kAllRows;
    wire::OpenResult result = c_.call(r);
    QList<wire::Row> rows = result.rows;
    // A cursor ID of 0 ends the loop even without eof, so a result without a cursor is taken as
    // complete.
    while (!result.eof && result.cursorId) {
        const wire::FetchResult more = c_.call(wire::FetchRequest{result.cursorId, wire::kAllRows});
        rows += more.rows;
        result.eof = more.eof;
    }
    return rows;
}

void Company::refuseFilledDatabase() {
    QStringList counts;
    // Master tables are counted in full. Document headers count only rows with ID > 0, so rows
    // with ID 0 or below do not make the database count as filled.
    for (const char* table : {"HP", "CK", "KH", "GYS", "ZH", "HPLB", "DQ", "YG"})
        counts.append(QStringLiteral("(select count(*) from %1)").arg(QString::fromLatin1(table)));
    for (const char* header : kHeaders)
        counts.append(QStringLiteral("(select count(*) from %1 where ID > 0)").arg(QString::fromLatin1(header)));
    // One query adds all the counts into N, so a single round trip decides the check.
    const QList<wire::Row> rows = rowsOf(QStringLiteral("select ") + counts.join(QStringLiteral(" + ")) +
                                         QStringLiteral(" as N"));
    // No row, or any counted row, stops the run before anything is written.
    if (rows.isEmpty() || rows.first().value(0).toLongLong() != 0)
        throw DemoError("the database already holds data; the demo company needs an empty database");
}

// One request per table keeps the master data easy to read in the log; the
// goods' stock and price rows go in slices.
void Company::masterData() {
    QList<QVariantMap> rows;
    auto flush = [&](const char* provider) {
        for (qsizetype at = 0; at < rows.size(); at += 2000) {
            sender_.add(QString::fromLatin1(provider), rows.mid(at, 2000));
            sender_.flush();
        }
        rows.clear();
    };
    // Five names and places, indexed by warehouse, so the scale can have at most five warehouses.
    const QStringList warehouseNames = words("总仓 东区仓 西区仓 门市仓 配件仓");
    const QStringList warehousePlaces = words("城西工业园3号楼 下沙物流园B区 西湖区文三路88号 延安路门市后库 城西工业园5号楼");
    // A warehouse's index plus one is its ID, and the documents write that as CKID.
    for (int i = 0; i < scale_.warehouses; ++i)
        rows.append(Fields()("ID", I(i + 1))("XH", I(i + 1))("MC", warehouseNames[i])("WZ", warehousePlaces[i])
                        ("BZ", i == 0 ? S("主要进出货仓库") : QString())
                        .map());
    flush("pCk");
    for (int i = 0; i < categories().size(); ++i)
        rows.append(Fields()("ID", I(i + 1))("MC", S(categories()[i].name))("BZ", S(categories()[i].remark)).map());
    flush("pHplb");
    for (const QString& u : units())
        rows.append(Fields()("MC", u).map());
    flush("pCyjsdw");
    // Only the first of these two is used: every good is sent with HPHSFFID 1.
    rows.append(Fields()("ID", I(1))("MC", S("库存商品核算"))("LB", I(1)).map());
    rows.append(Fields()("ID", I(2))("MC", S("服务劳务核算"))("LB", I(2)).map());
    flush("pHphsff");
    // Three price kinds, matching the three prices each Good carries and the priceKind values 0..2
    // of parties.
    const QStringList kinds = words("批发价 零售价 会员价");
    const QStringList kindRemarks = words("批发客户及单位客户 门市零售 长期合作客户");
    for (int i = 0; i < kinds.size(); ++i)
        rows.append(Fields()("ID", I(i + 1))("XH", I(i + 1))("MC", kinds[i])("BZ", kindRemarks[i]).map());
    flush("pSjzl");
    for (int i = 0; i < regions().size(); ++i)
        rows.append(Fields()("ID", I(i + 1))("MC", regions()[i]).map());
    flush("pDq");
    for (const Account& a : accounts())
        rows.append(Fields()("ID", I(a.id))("MC", S(a.name))("YHL", a.bank)("KHYH", S(a.bankName))
                        ("YHZH", a.bank ? QStringLiteral("6222") + random_.digits(15) : QString())("QCJE", a.opening)
                        ("ITMP", I(0))
                        .map());
    flush("pZh");
    for (const Method& m : methods())
        rows.append(Fields()("ID", I(m.id))("MC", S(m.name))("ZHID", I(m.account)).map());
    flush("pSfkfs");
    for (int i = 0; i < moneyCategories().size(); ++i) {
        const Category2& m = moneyCategories()[i];
        rows.append(Fields()("ID", I(i + 1))("BH", S(m.code))("MC", S(m.name))("SRL", m.income)("BZ", S(m.remark)).map());
    }
    flush("pSrzclb");
    for (const StockKind& k : stockKinds())
        rows.append(Fields()("ID", I(k.id))("MC", S(k.name))("RKL", k.in)("THBZ", k.back).map());
    flush("pQtkcbdlx");
    // These come after the reference tables they point at (departments, categories, warehouses,
    // regions), and before any document that draws from their lists.
    employees();
    goods();
    parties();
}

void Company::employees() {
    const QStringList departments = words("销售部 采购部 仓储部 财务部 行政部 生产部");
    QList<QVariantMap> rows;
    for (int i = 0; i < departments.size(); ++i)
        rows.append(Fields()("ID", I(i + 1))("MC", departments[i]).map());
    // Departments and employee kinds are only queued here; the flush at the end sends them with
    // the employees in one request.
    sender_.add(QStringLiteral("pBm"), rows);
    rows.clear();
    const QStringList kinds = words("正式员工 试用期员工 临时工");
    for (int i = 0; i < kinds.size(); ++i)
        rows.append(Fields()("ID", I(i + 1))("MC", kinds[i]).map());
    sender_.add(QStringLiteral("pYglb"), rows);
    rows.clear();
    // Department of each employee in turn: sales is the largest.
    const int departmentOf[] = {0, 0, 1, 2, 3, 0, 4, 5, 0, 1, 2, 0, 3, 5, 0, 2};
    const QStringList posts = words("业务员 采购员 仓管员 会计 业务员 文员 车间主任 业务员 采购员 仓管员 业务员 出纳 操作工");
    const QStringList schooling = words("大专 本科 高中 中专 本科 大专");
    QSet<QString> names;
    for (int i = 0; i < scale_.employees; ++i) {
        QString name;
        // Draws again until the name is new; at most 40 employees are drawn from 1368
        // combinations.
        do
            name = random_.pick(surnames()) + random_.pick(givenNames());
        while (names.contains(name));
        names.insert(name);
        const int department = departmentOf[i % 16];
        const bool salesman = department == 0 || department == 1;
        if (department == 0)
            sellers_.append(name);
        if (department == 1)
            buyers_.append(name);
        if (department == 3 || department == 4)
            clerks_.append(name);
        staff_.append(name);
        // Days are drawn only up to the 28th, so every month gives a valid date, which SFZH also
        // takes as its date part.
        const QDate born(random_.between(1965, 2000), random_.between(1, 12), random_.between(1, 28));
        const Place& home = random_.pick(places());
        // BH is the employee number padded to four digits, such as 0007. Salespeople always get
        // the post 业务员, and others take the posts list in turn.
        rows.append(Fields()("ID", I(i + 1))("BH", QStringLiteral("%1").arg(i + 1, 4, 10, QChar(u'0')))("XM", name)
                        ("XB", random_.chance(0.55) ? S("男") : S("女"))("BMID", I(department + 1))
                        ("YGLBID", I(random_.chance(0.8) ? 1 : random_.between(2, 3)))
                        ("ZW", department == 0 ? S("业务员") : posts[i % posts.size()])("CSRQ", born)
                        ("XL", random_.pick(schooling))("DH", QStringLiteral("13") + random_.digits(9))
                        ("ZZ", S("杭州市西湖区") + random_.pick(words("文一路 古墩路 学院路 莫干山路 天目山路")) +
                                   QString::number(random_.between(1, 300)) + S("号"))
                        ("SFZH", QStringLiteral("3301") + random_.digits(2) + born.toString(QStringLiteral("yyyyMMdd")) +
                                     random_.digits(4))
                        ("JG", S(home.city))("YB", QStringLiteral("310") + random_.digits(3))
                        ("RZRQ", from_.addDays(-random_.between(60, 3000)))("JSFF", I(department == 5 ? 2 : 1))
                        ("JBGZ", double(random_.between(25, 90) * 100))("YWYBZ", salesman)("LZ", false)
                        .map());
    }
    // Keeps header() working even when no employee falls into finance or administration.
    if (clerks_.isEmpty())
        clerks_ = staff_;
    sender_.add(QStringLiteral("pYg"), rows);
    sender_.flush();
}

// The goods window saves a good, then one stock row per warehouse with the
// opening quantity as both QCS and JCS, then one price row per price kind.
void Company::goods() {
    QList<QVariantMap> hp, hpkc, hpsj;
    const QList<Category>& cats = categories();
    int items = 0;
    for (const Category& c : cats)
        items += int(c.items.size());
    // Per-category running number. There are 8 categories, fewer than the 16 slots.
    int serial[16] = {};
    for (int i = 0; i < scale_.goods; ++i) {
        // walk the items category by category, then the brands
        int k = i % items;
        int cat = 0;
        while (k >= cats[cat].items.size())
            k -= int(cats[cat++].items.size());
        const Item& item = cats[cat].items[k];
        const QStringList variants = words(item.variants);
        // The brand changes every 42 goods and comes round again after 14 brands, that is after
        // 588 goods.
        const QString brand = brands()[(i / items) % brands().size()];
        // The variant also moves with the item index, so the same item under the next brand
        // usually shows another variant.
        const QString variant = variants[(i / items + k) % variants.size()];
        const int number = ++serial[cat];
        // The category number in two digits and the running number in four: the second good of the
        // third category is 03-0002.
        const QString code = QStringLiteral("%1-%2").arg(cat + 1, 2, 10, QChar(u'0')).arg(number, 4, 10, QChar(u'0'));
        QString name = brand + S(item.name) + u' ' + variant;
        // From good 294 on (half of 42 × 14), the running number is added to the name, so repeats
        // of a brand, item and variant still differ by name.
        if (i >= items * brands().size() / 2)
            name += QStringLiteral(" %1").arg(number);
        Good g;
        g.id = i + 1;
        g.purchasePrice = round2(random_.between(item.lowCost, item.highCost));
        // Cost is 97% to 102% of the purchase price. Sale prices are 122%, 145% and 132% of it: a
        // purchase price of 20 gives 24.4, 29 and 26.4.
        g.cost = round2(g.purchasePrice * random_.between(0.97, 1.02));
        g.prices[0] = round2(g.purchasePrice * 1.22);
        g.prices[1] = round2(g.purchasePrice * 1.45);
        g.prices[2] = round2(g.purchasePrice * 1.32);
        double opening = 0;
        for (int w = 0; w < scale_.warehouses; ++w) {
            // Warehouse 0 always holds 40–300 units. Each other warehouse holds 0–80 with a 60%
            // chance and nothing otherwise. These are whole numbers from the int overload of
            // between.
            const double q = w == 0 ? random_.between(40, 300) : (random_.chance(0.6) ? random_.between(0, 80) : 0);
            g.stock.append(q);
            opening += q;
            // The opening quantity is written as both QCS and JCS, so the model's stock and the
            // server's JCS start equal.
            hpkc.append(Fields()("CKID", I(w + 1))("HPID", I(g.id))("QCS", q)("JCS", q).map());
        }
        for (int p = 0; p < 3; ++p)
            hpsj.append(Fields()("SJZLID", I(p + 1))("HPID", I(g.id))("SJ", g.prices[p]).map());
        // QCJQJ is the amount divided back by the quantity, so it can differ from JQJ by rounding.
        // A good with no opening stock gets 0.
        const double openingAmount = round2(opening * g.cost);
        hp.append(Fields()("ID", I(g.id))("BH", code)("HPLBID", I(cat + 1))("PM", name)("DW", S(item.unit))
                      ("HPHSFFID", I(1))("HPSXID", I(1))("JJ", g.purchasePrice)("JJJ", g.purchasePrice)("JQJ", g.cost)
                      ("QCJQJ", opening != 0 ? round2(openingAmount / opening) : 0.0)("QCJE", openingAmount)
                      ("SX", double(random_.chance(0.3) ? 2000 : 0))("XX", double(random_.chance(0.3) ? 20 : 0))
                      ("ZT", false)("ITMP", I(1))("XZBZ", false)
                      .map());
        goods_.append(g);
    }
    // The goods go first, then their stock and prices. At the Large scale, 3000 goods × 5
    // warehouses give 15000 stock rows, which is 8 requests.
    for (const auto& [provider, rows] : {std::pair{"pHp", &hp}, std::pair{"pHpkc", &hpkc}, std::pair{"pHpsj", &hpsj}}) {
        for (qsizetype at = 0; at < rows->size(); at += 2000) {
            sender_.add(QString::fromLatin1(provider), rows->mid(at, 2000));
            sender_.flush();
        }
    }
}

// Customers and suppliers draw names until unused, and share one used set, so no supplier name
// equals a customer's short name.
void Company::parties() {
    const QStringList shopWords = words("明远 恒达 顺发 新华 百盛 金鼎 博雅 瑞丰 宏图 嘉禾 益民 天成 四海 永和 信诚 鸿运 "
                                        "华美 开元 青松 志诚 德润 万通 启航 同心 汇丰 广源 立信 双喜 荣昌 聚贤");
    const QList<QPair<QString, QString>> shopKinds = {
        {S("文具"), S("文具店")},           {S("办公"), S("办公用品有限公司")}, {S("百货"), S("百货有限公司")},
        {S("超市"), S("连锁超市")},         {S("商贸"), S("商贸有限公司")},     {S("文化"), S("文化用品批发部")},
        {S("电器"), S("电器商行")},         {S("科技"), S("科技有限公司")},     {S("物业"), S("物业管理有限公司")},
        {S("学校"), S("职业技术学校")},
    };
    const QStringList streets = words("中山路 解放路 人民路 建设路 新华路 和平路 胜利路 长江路 黄河路 环城北路");
    QList<QVariantMap> rows;
    QSet<QString> used;
    for (int i = 0; i < scale_.customers; ++i) {
        QString mc, qc;
        const Place* place = nullptr;
        // There are 42 places × 30 words × 10 kinds (12600 short names), enough for the largest
        // scale of 2000 customers.
        do {
            place = &random_.pick(places());
            const QString word = random_.pick(shopWords);
            const auto& kind = random_.pick(shopKinds);
            mc = S(place->city) + word + kind.first;
            qc = S(place->city) + S("市") + word + kind.second;
        } while (used.contains(mc));
        used.insert(mc);
        Party p;
        p.id = i + 1;
        // Supermarkets and department stores get price kind 2 (会员价). Others get kind 1 with a 20%
        // chance, and kind 0 otherwise.
        p.priceKind = mc.endsWith(S("超市")) || mc.endsWith(S("百货")) ? 2 : (random_.chance(0.2) ? 1 : 0);
        p.address = S(place->city) + S("市") + random_.pick(streets) + QString::number(random_.between(1, 500)) + S("号");
        // 40% of customers open with a balance from 500 to 30000 in steps of 100. Their advance
        // always starts at 0.
        const double opening = random_.chance(0.4) ? double(random_.between(5, 300) * 100) : 0.0;
        // BH is K followed by a five-digit ID, such as K00001. DQID is the place's region plus
        // one, and XYED is a credit limit from 5000 to 100000 in steps of 5000.
        rows.append(Fields()("ID", I(p.id))("BH", QStringLiteral("K%1").arg(p.id, 5, 10, QChar(u'0')))("MC", mc)("QC", qc)
                        ("DQID", I(place->region + 1))("LXR", random_.pick(surnames()) + random_.pick(words("经理 老板 主任 先生 女士")))
                        ("DH", QStringLiteral("0571-8") + random_.digits(7))("CZ", QStringLiteral("0571-8") + random_.digits(7))
                        ("DZ", p.address)("YB", random_.digits(6))("KHYH", S("中国工商银行") + S(place->city) + S("分行"))
                        ("YHZH", QStringLiteral("6212") + random_.digits(15))("NSH", QStringLiteral("9133") + random_.digits(14))
                        ("QCJE", opening)("YXJE", 0.0)("XYED", double(random_.between(1, 20) * 5000))("ZT", false)
                        ("ITMP", I(0))
                        .map());
        customers_.append(p);
    }
    for (qsizetype at = 0; at < rows.size(); at += 2000) {
        sender_.add(QStringLiteral("pKh"), rows.mid(at, 2000));
        sender_.flush();
    }
    // The customer rows are already queued and flushed, so the list is reused for suppliers.
    rows.clear();
    const QStringList towns = words("宁波 义乌 温州 东莞 中山 佛山 泉州 苏州 上海 天津 青岛 深圳 汕头 昆山 台州 常州");
    const QStringList trades = words("纸业 笔业 塑胶制品 电器 日化 食品 包装材料 办公设备 文化用品 劳保用品 电子");
    const QStringList makerWords = words("华兴 金达 宏利 永盛 东方 新星 明珠 海天 恒通 三元 富源 协力 大成 利民 嘉信");
    // There are 16 towns × 15 words × 11 trades (2640 names) for at most 300 suppliers.
    for (int i = 0; i < scale_.suppliers; ++i) {
        QString mc;
        QString town;
        do {
            town = random_.pick(towns);
            mc = town + random_.pick(makerWords) + random_.pick(trades);
        } while (used.contains(mc));
        used.insert(mc);
        Party p;
        p.id = i + 1;
        // Half of the suppliers open with a balance from 1000 to 50000 in steps of 100.
        const double opening = random_.chance(0.5) ? double(random_.between(10, 500) * 100) : 0.0;
        rows.append(Fields()("ID", I(p.id))("BH", QStringLiteral("G%1").arg(p.id, 4, 10, QChar(u'0')))("MC", mc)
                        ("QC", mc + S("有限公司"))("LXR", random_.pick(surnames()) + random_.pick(words("经理 厂长 主管")))
                        ("DH", QStringLiteral("0574-8") + random_.digits(7))("DZ", town + S("市经济开发区") +
                                                                                   QString::number(random_.between(1, 90)) + S("号"))
                        ("YB", random_.digits(6))("KHYH", S("中国银行") + town + S("分行"))
                        ("YHZH", QStringLiteral("4563") + random_.digits(15))("NSH", QStringLiteral("9133") + random_.digits(14))
                        ("QCJE", opening)("YXJE", 0.0)("ZT", false)("ITMP", I(0))
                        .map());
        suppliers_.append(p);
    }
    // Suppliers go in a single batch, without slicing: at most 300 rows.
    sender_.add(QStringLiteral("pGys"), rows);
    sender_.flush();
}

// ---- documents ------------------------------------------------------------------

// The header a document window starts with: the client's identifier (the
// largest positive ID + 1) and number (prefix, yymmdd, daily serial per table).
Fields Company::header(Kind kind, const QDate& day) {
    Fields f;
    // Each kind numbers its own IDs, and the operator is one of the clerks.
    f("ID", I(++nextId_[kind]))("RQ", day)("CZY", random_.pick(clerks_));
    if (const store::DocumentKind& k = kindOf(kind); k.numbered()) {
        // Document days are walked forward, so a new date always means a new day, and numbering
        // starts again at 0001.
        if (numberDate_[kind] != day) {
            numberDate_[kind] = day;
            serial_[kind] = 0;
        }
        // Prefix, yyMMdd and a four-digit daily serial: the third document of its kind on a day
        // ends in 0003.
        f("DJBH", k.prefix + day.toString(QStringLiteral("yyMMdd")) +
                      QStringLiteral("%1").arg(++serial_[kind], 4, 10, QChar(u'0')));
    }
    return f;
}

// Header then lines, in one request with other whole documents. Lines carry
// the header's ID, date and the columns the window copies into them.
void Company::send(Kind kind, const Fields& head, const QList<QVariantMap>& lines) {
    const store::DocumentKind& k = kindOf(kind);
    // The header goes first in its own batch. The lines follow in a second batch, only when the
    // kind has lines.
    sender_.add(k.headerProvider, {head.map()});
    if (k.hasLines())
        sender_.add(k.lineProvider, lines);
    // Ends the document so the Sender can send when enough have been collected.
    sender_.endDocument();
    ++counts_[kind];
    // Counts the lines passed in, whether or not the kind sends them.
    lines_ += lines.size();
}

QList<int> Company::someGoods(int count) {
    // The count is capped at the number of goods so the loop ends. The result holds distinct good
    // indices in draw order.
    count = std::min(count, int(goods_.size()));
    QList<int> chosen;
    QSet<int> seen;
    while (chosen.size() < count) {
        const int g = random_.below(int(goods_.size()));
        if (!seen.contains(g)) {
            seen.insert(g);
            chosen.append(g);
        }
    }
    return chosen;
}

void Company::enterAtCost(Good& g, int w, double quantity, double price) {
    const double stock = g.total();
    const double remaining = stock + quantity;
    // Stock-weighted average, rounded to three decimals. For example, 100 in stock at 10 plus 50
    // entered at 13 gives (1000 + 650) / 150 = 11. When stock and quantity cancel to zero, cost
    // becomes 0. The stock used is the total over all warehouses.
    g.cost = remaining != 0 ? round3((round3(stock * g.cost) + round3(quantity * price)) / remaining) : 0.0;
    // Stock is added after the cost is computed; in the other order the new quantity would be
    // counted twice.
    g.stock[w] += quantity;
}

// A priced line's row and its amount as the window totals it.
QVariantMap pricedLine(const Fields& head, int number, const Good& g, const Line& l, double& total) {
    // Adds the line's rounded amount to total. For example, 10 × 9.5 at factor 98 gives 93.1. The
    // header's JE is the rounded sum of these.
    total += round2(l.quantity * l.price * (l.factor / 100));
    // head must already hold ID and RQ (header() sets both); each line copies them as ZBID and RQ.
    return Fields()("ZBID", head.map().value(QStringLiteral("ID")))("HH", I(number))("RQ", head.map().value(QStringLiteral("RQ")))
        ("HPID", I(g.id))("SL", l.quantity)("DJ", l.price)("NSL", l.factor)
        .map();
}

void Company::purchaseOrder(const QDate& day) {
    Fields h = header(PurchaseOrder, day);
    Order o;
    o.id = h.map().value(QStringLiteral("ID")).toLongLong();
    o.party = random_.below(int(suppliers_.size()));
    o.date = day;
    double total = 0;
    QList<QVariantMap> lines;
    // 3 to 24 distinct goods. Quantities are multiples of 5 from 10 to 60, and prices 96% to 103%
    // of the last purchase price. Orders do not touch stock or cost.
    for (int g : someGoods(random_.between(3, 24))) {
        const Line l{g, double(random_.between(2, 12) * 5), round2(goods_[g].purchasePrice * random_.between(0.96, 1.03)),
                     100, 0};
        lines.append(pricedLine(h, int(lines.size()) + 1, goods_[g], l, total));
        o.lines.append(l);
    }
    // JE is set only after the lines, since it needs their total.
    h("GYSID", I(suppliers_[o.party].id))("JHRQ", day.addDays(random_.between(3, 15)))("JHDD", S("总仓"))
        ("YWY", salesman(true))("ZT", false)("JE", round2(total));
    send(PurchaseOrder, h, lines);
    // Kept so that receipts within the next 30 days can take its lines.
    purchaseOrders_.append(o);
}

void Company::markOpen(QList<Party>& parties, QList<int>& listed, int party, const OpenCredit& credit) {
    // The credit goes to the end, after older ones, which keeps the open list oldest first.
    parties[party].open.append(credit);
    // The flag stops a party from appearing twice in the list.
    if (!parties[party].listed) {
        parties[party].listed = true;
        listed.append(party);
    }
}

int Company::openPartyOf(QList<Party>& parties, QList<int>& listed) {
    while (!listed.isEmpty()) {
        // Parties are chosen uniformly among those listed, not in proportion to how much they owe.
        const int at = random_.below(int(listed.size()));
        const int party = listed[at];
        if (!parties[party].open.isEmpty())
            return party;
        // A party with nothing open is cleared and removed by moving the last entry into its
        // place. Its flag is reset so that markOpen can list it again later.
        parties[party].listed = false;
        listed[at] = listed.last();
        listed.removeLast();
    }
    // -1 when no listed party has anything open; settle() then records an advance instead.
    return -1;
}

// Receipts take, about a third of the time, every open line of an order of
// the last 30 days (the order picker); the rest are typed in.
void Company::purchaseReceipt(const QDate& day) {
    Fields h = header(PurchaseReceipt, day);
    const qint64 id = h.map().value(QStringLiteral("ID")).toLongLong();
    const int w = warehouse();
    int party = random_.below(int(suppliers_.size()));
    QList<Line> lines;
    QList<qint64> orderIds;
    // Orders older than 30 days are dropped from the front for good, even when some of their lines
    // were never received.
    while (!purchaseOrders_.isEmpty() && purchaseOrders_.first().date < day.addDays(-30))
        purchaseOrders_.removeFirst();
    if (!purchaseOrders_.isEmpty() && random_.chance(0.35)) {
        const int at = random_.below(int(purchaseOrders_.size()));
        Order& o = purchaseOrders_[at];
        party = o.party;
        // A partial receipt takes half of what remains, rounded down and at least 1: 25 remaining
        // gives 12, and 1 remaining gives 1.
        const bool partly = random_.chance(0.2);
        for (Line& ol : o.lines) {
            if (ol.quantity <= ol.taken)
                continue;
            const double q = partly ? std::max(1.0, std::floor((ol.quantity - ol.taken) / 2)) : ol.quantity - ol.taken;
            ol.taken += q;
            lines.append(Line{ol.good, q, ol.price, ol.factor, 0});
            orderIds.append(o.id);
        }
        // A fully received order is removed. A partly received one stays and can be picked again
        // until it ages out.
        if (!partly)
            purchaseOrders_.removeAt(at);
    }
    // No order was picked, or every line of the picked order was already taken, so lines are typed
    // in instead.
    if (lines.isEmpty()) {
        for (int g : someGoods(random_.between(3, 24))) {
            lines.append(Line{g, double(random_.between(2, 12) * 5),
                              round2(goods_[g].purchasePrice * random_.between(0.96, 1.04)), 100, 0});
            orderIds.append(0);
        }
    }
    double total = 0;
    QList<QVariantMap> rows;
    for (int i = 0; i < lines.size(); ++i) {
        Line& l = lines[i];
        Good& g = goods_[l.good];
        QVariantMap row = pricedLine(h, i + 1, g, l, total);
        row.insert(QStringLiteral("CKID"), I(w + 1));
        row.insert(QStringLiteral("DDID"), I(orderIds[i]));
        rows.append(row);
        // The average cost and stock take the line before the next line is seen, so a good that
        // appears twice is weighted twice.
        enterAtCost(g, w, l.quantity, l.price);
        // Future orders and receipts are priced from this line's price.
        g.purchasePrice = l.price;
    }
    // 30% are cash purchases with payment term 0. The others are on credit with 15, 30 or 60 days.
    const bool cash = random_.chance(0.3);
    const double je = round2(total);
    h("GYSID", I(suppliers_[party].id))("CKID", I(w + 1))("CGLX", I(cash ? 1 : 2))("FPLX", I(random_.between(1, 3)))
        ("YWY", salesman(true))("YFJE", 0.0)("JE", je)("FKQX", I(cash ? 0 : random_.pick(QList<int>{15, 30, 60})));
    if (cash) {
        const Method& m = anyMethod();
        h("SFKFSID", I(m.id))("ZHID", I(m.account))("PH", voucher("No."));
    } else {
        h("SFKFSID", I(0))("ZHID", I(0));
        // A credit receipt becomes an open credit of its rounded amount, which a later payment
        // allocates to.
        markOpen(suppliers_, openSuppliers_, party, OpenCredit{id, day, je, 0});
    }
    send(PurchaseReceipt, h, rows);
    receipts_.append(Shipment{party, w, lines});
    // Only the latest 200 receipts are kept for returns.
    if (receipts_.size() > 200)
        receipts_.removeFirst();
}

// A return quotes a recent receipt (the receipt picker) and sends part of a
// few of its lines back.
void Company::purchaseReturn(const QDate& day) {
    // Before the first receipt there is nothing to quote, so a receipt is entered in its place.
    if (receipts_.isEmpty())
        return purchaseReceipt(day);
    const Shipment& s = random_.pick(receipts_);
    Fields h = header(PurchaseReturn, day);
    double total = 0;
    QList<QVariantMap> rows;
    for (const Line& quoted : s.lines) {
        // Each quoted line is returned with a 50% chance, up to three lines.
        if (rows.size() >= 3 || !random_.chance(0.5))
            continue;
        Line l = quoted;
        // A third to a tenth of the quoted quantity, rounded down and at least 1: 60 divided by 7
        // gives 8.
        l.quantity = std::max(1.0, std::floor(quoted.quantity / double(random_.between(3, 10))));
        QVariantMap row = pricedLine(h, int(rows.size()) + 1, goods_[l.good], l, total);
        row.insert(QStringLiteral("CKID"), I(s.warehouse + 1));
        rows.append(row);
        // Returns reduce stock at the quoted warehouse and leave the average cost as it is.
        goods_[l.good].stock[s.warehouse] -= l.quantity;
    }
    // When no line was drawn, one unit of the first quoted line goes back, so a return always has
    // a line.
    if (rows.isEmpty()) {
        const Line& l = s.lines.first();
        rows.append(pricedLine(h, 1, goods_[l.good], Line{l.good, 1, l.price, l.factor, 0}, total));
        rows.last().insert(QStringLiteral("CKID"), I(s.warehouse + 1));
        goods_[l.good].stock[s.warehouse] -= 1;
    }
    const double je = round2(total);
    // 60% are refunded at once through a bank method. The others raise the supplier's advance by
    // the return's amount.
    const bool cash = random_.chance(0.6);
    h("GYSID", I(suppliers_[s.party].id))("CKID", I(s.warehouse + 1))("THLX", I(cash ? 1 : 2))("YWY", salesman(true))
        ("JE", je)("BZ", random_.pick(words("质量问题 规格不符 包装破损 多发退回")));
    if (cash) {
        const Method& m = bankMethod();
        h("SFKFSID", I(m.id))("ZHID", I(m.account))("PH", voucher("TK"));
    } else {
        h("SFKFSID", I(0))("ZHID", I(0));
        suppliers_[s.party].advance += je;
    }
    send(PurchaseReturn, h, rows);
}

// Payments to suppliers and receipts from customers: the window lists every
// open credit document of the party, oldest first, and the user allocates the
// amount to the oldest ones. JEB = JE - allocated: a surplus becomes an
// advance, a shortfall is taken from the advance ("使用结余款").
void Company::settle(Kind kind, const QDate& day, QList<Party>& parties, QList<int>& listed) {
    Fields h = header(kind, day);
    // 10% of settlements are pure advances. The same path runs when no party has anything open.
    const bool advanceOnly = random_.chance(0.1);
    const int party = advanceOnly ? -1 : openPartyOf(parties, listed);
    const Method& m = bankMethod();
    h("SFKFSID", I(m.id))("ZHID", I(m.account))("PH", voucher(kind == Payment ? "FK" : "SK"));
    QList<QVariantMap> rows;
    if (party < 0) {
        const int p = random_.below(int(parties.size()));
        // An advance-only document has no lines. Its JE and JEB are equal, from 200 to 10000 in
        // steps of 200, and JEA shows the advance before it.
        const double je = double(random_.between(1, 50) * 200);
        h(kind == Payment ? "GYSID" : "KHID", I(parties[p].id))("FKLX", I(2))("SYJY", false)("JEA", parties[p].advance)
            ("JE", je)("JEB", je);
        parties[p].advance += je;
        send(kind, h, rows);
        return;
    }
    Party& p = parties[party];
    // Up to this many of the oldest credits are settled.
    const int settleCount = random_.between(1, 3);
    double allocated = 0;
    for (int i = 0; i < p.open.size(); ++i) {
        OpenCredit& c = p.open[i];
        double share = 0;
        // Every open credit gets a line, oldest first, and those beyond the settled ones carry 0.
        // This matches a window that lists them all.
        if (i < settleCount) {
            share = round2(c.amount - c.settled);
            // The last settled credit is paid in part 25% of the time, at half its outstanding
            // amount rounded down to hundreds: 1234.56 gives 600, and anything under 200 gives 0.
            if (i == settleCount - 1 && random_.chance(0.25))
                share = std::floor(share / 200) * 100;
        }
        rows.append(Fields()("ZBID", h.map().value(QStringLiteral("ID")))("HH", I(i + 1))("RQ", day)("DDID", I(c.id))
                        ("JE", share)
                        .map());
        c.settled += share;
        allocated += share;
    }
    allocated = round2(allocated);
    double je = allocated;
    bool useAdvance = false;
    // Spends the advance half the time when there is one. For example, allocated 1500 with advance
    // 400 gives JE 1100 and JEB -400.
    if (p.advance > 0 && random_.chance(0.5)) {
        useAdvance = true;
        je = round2(allocated - std::min(p.advance, allocated));
    } else if (random_.chance(0.1)) {
        je = round2(allocated + random_.between(1, 20) * 100);
    }
    // JEB is what the document adds to the advance (negative when it uses it). JEA, written below,
    // is the advance before.
    const double jeb = round2(je - allocated);
    h(kind == Payment ? "GYSID" : "KHID", I(p.id))("FKLX", I(1))("SYJY", useAdvance)("JEA", p.advance)("JE", je)
        ("JEB", jeb);
    p.advance = round2(p.advance + jeb);
    // Credits whose rounded outstanding amount reached zero leave the open list. Partly paid ones
    // stay, still oldest first.
    p.open.erase(std::remove_if(p.open.begin(), p.open.end(),
                                [](const OpenCredit& c) { return round2(c.amount - c.settled) <= 0; }),
                 p.open.end());
    send(kind, h, rows);
}

void Company::payment(const QDate& day) {
    // Suppliers are paid against purchase receipts on credit.
    settle(Payment, day, suppliers_, openSuppliers_);
}

void Company::receipt(const QDate& day) {
    // Customers pay against deliveries on credit.
    settle(Receipt, day, customers_, openCustomers_);
}

void Company::salesOrder(const QDate& day) {
    Fields h = header(SalesOrder, day);
    Order o;
    o.id = h.map().value(QStringLiteral("ID")).toLongLong();
    o.party = random_.below(int(customers_.size()));
    o.date = day;
    double total = 0;
    QList<QVariantMap> lines;
    // 3 to 22 distinct goods, with quantities 1 to 30, priced at the customer's price kind.
    for (int g : someGoods(random_.between(3, 22))) {
        const Line l{g, double(random_.between(1, 30)), goods_[g].prices[customers_[o.party].priceKind], 100, 0};
        lines.append(pricedLine(h, int(lines.size()) + 1, goods_[g], l, total));
        o.lines.append(l);
    }
    h("KHID", I(customers_[o.party].id))("JHRQ", day.addDays(random_.between(1, 10)))
        ("JHDD", customers_[o.party].address.left(40))("YWY", salesman(false))("ZT", false)("JE", round2(total));
    send(SalesOrder, h, lines);
    salesOrders_.append(o);
}

// Deliveries prefer goods the warehouse holds; the cost price of each line is
// the good's average cost when the line is entered.
void Company::delivery(const QDate& day) {
    Fields h = header(Delivery, day);
    const qint64 id = h.map().value(QStringLiteral("ID")).toLongLong();
    const int w = warehouse();
    int party = random_.below(int(customers_.size()));
    QList<Line> lines;
    QList<qint64> orderIds;
    // Like receipts, sales orders older than 30 days are dropped from the front.
    while (!salesOrders_.isEmpty() && salesOrders_.first().date < day.addDays(-30))
        salesOrders_.removeFirst();
    if (!salesOrders_.isEmpty() && random_.chance(0.3)) {
        const int at = random_.below(int(salesOrders_.size()));
        Order& o = salesOrders_[at];
        party = o.party;
        // A delivery from an order always takes everything still open on it, and the order is then
        // removed.
        for (Line& ol : o.lines) {
            if (ol.quantity > ol.taken) {
                lines.append(Line{ol.good, ol.quantity - ol.taken, ol.price, ol.factor, 0});
                orderIds.append(o.id);
                ol.taken = ol.quantity;
            }
        }
        salesOrders_.removeAt(at);
    }
    if (lines.isEmpty()) {
        const int want = random_.between(2, 24);
        QSet<int> seen;
        // Tries at most four times as many goods as wanted. During the first three quarters of the
        // tries, goods with less than one unit in this warehouse are skipped; after that any good
        // is taken.
        for (int tries = 0; lines.size() < want && tries < want * 4; ++tries) {
            const int g = random_.below(int(goods_.size()));
            if (seen.contains(g))
                continue;
            const double held = goods_[g].stock[w];
            if (held < 1 && tries < want * 3)
                continue;
            seen.insert(g);
            // Takes 1 to 30 units, capped by what the warehouse holds but never below 1. Holding 7
            // with a draw of 20 gives 7. Holding nothing still gives 1, so stock can go below
            // zero.
            const double q = std::max(1.0, std::min(double(random_.between(1, 30)), held));
            // One line in ten gets a factor of 95 or 98.
            const double factor = random_.chance(0.1) ? random_.pick(QList<double>{95, 98}) : 100.0;
            lines.append(Line{g, q, goods_[g].prices[customers_[party].priceKind], factor, 0});
            orderIds.append(0);
        }
    }
    double total = 0;
    QList<QVariantMap> rows;
    for (int i = 0; i < lines.size(); ++i) {
        Good& g = goods_[lines[i].good];
        QVariantMap row = pricedLine(h, i + 1, g, lines[i], total);
        row.insert(QStringLiteral("CKID"), I(w + 1));
        // CBDJ is the average cost at the moment the line is entered. Deliveries change stock but
        // not cost.
        row.insert(QStringLiteral("CBDJ"), g.cost);
        row.insert(QStringLiteral("DDID"), I(orderIds[i]));
        rows.append(row);
        g.stock[w] -= lines[i].quantity;
    }
    // 35% are paid at once. The others are due in 30 days and become open credits of the customer.
    const bool cash = random_.chance(0.35);
    const double je = round2(total);
    h("KHID", I(customers_[party].id))("CKID", I(w + 1))("XSLX", I(cash ? 1 : 2))("FPLX", I(random_.between(1, 3)))
        ("YWY", salesman(false))("SKQX", I(cash ? 0 : 30))("JHDD", customers_[party].address.left(40))("YSJE", 0.0)
        ("JE", je);
    if (cash) {
        const Method& m = anyMethod();
        h("SFKFSID", I(m.id))("ZHID", I(m.account))("PH", voucher("FP"));
    } else {
        h("SFKFSID", I(0))("ZHID", I(0));
        markOpen(customers_, openCustomers_, party, OpenCredit{id, day, je, 0});
    }
    send(Delivery, h, rows);
    // The delivered lines are kept with their quantities so returns can quote them; only the
    // latest 200 are kept.
    deliveries_.append(Shipment{party, w, lines});
    if (deliveries_.size() > 200)
        deliveries_.removeFirst();
}

void Company::salesReturn(const QDate& day) {
    // Without an earlier delivery there is nothing to quote, so a delivery is entered in its
    // place.
    if (deliveries_.isEmpty())
        return delivery(day);
    const Shipment& s = random_.pick(deliveries_);
    Fields h = header(SalesReturn, day);
    double total = 0;
    QList<QVariantMap> rows;
    for (const Line& quoted : s.lines) {
        // The first quoted line is always returned, and each later one with a 40% chance, up to
        // three lines.
        if (!rows.isEmpty() && (rows.size() >= 3 || !random_.chance(0.4)))
            continue;
        Line l = quoted;
        // A half to a sixth of the delivered quantity, rounded down and at least 1.
        l.quantity = std::max(1.0, std::floor(quoted.quantity / double(random_.between(2, 6))));
        Good& g = goods_[l.good];
        QVariantMap row = pricedLine(h, int(rows.size()) + 1, g, l, total);
        row.insert(QStringLiteral("CKID"), I(s.warehouse + 1));
        row.insert(QStringLiteral("CBDJ"), g.cost);
        rows.append(row);
        // Returned goods go back into the delivery's warehouse at the current cost, and the
        // average itself does not change.
        g.stock[s.warehouse] += l.quantity;
    }
    const double je = round2(total);
    // Half are refunded at once. The rest raise the customer's advance by the amount.
    const bool cash = random_.chance(0.5);
    h("KHID", I(customers_[s.party].id))("CKID", I(s.warehouse + 1))("THLX", I(cash ? 1 : 2))("YWY", salesman(false))
        ("JE", je)("BZ", random_.pick(words("客户退货 质量问题 型号不符 滞销退回")));
    if (cash) {
        const Method& m = anyMethod();
        h("SFKFSID", I(m.id))("ZHID", I(m.account))("PH", voucher("TH"));
    } else {
        h("SFKFSID", I(0))("ZHID", I(0));
        customers_[s.party].advance += je;
    }
    send(SalesReturn, h, rows);
}

// Issues, returns of materials, finished goods and counts: one warehouse,
// lines priced at the average cost (finished goods at a typed cost).
void Company::stockDocument(Kind kind, const QDate& day) {
    Fields h = header(kind, day);
    const int w = warehouse();
    h("CKID", I(w + 1));
    if (kind == Issue || kind == IssueReturn)
        h("JSR", anyEmployee());
    // A batch number: P, the day as yyMMdd, and two random digits.
    if (kind == Finished)
        h("PH", QStringLiteral("P") + day.toString(QStringLiteral("yyMMdd")) + random_.digits(2));
    // A count has 5 to countLines lines, and the other kinds have 2 to 16.
    const int count = kind == Count ? random_.between(5, scale_.countLines) : random_.between(2, 16);
    double total = 0;
    QList<QVariantMap> rows;
    for (int gi : someGoods(count)) {
        Good& g = goods_[gi];
        double q = double(random_.between(1, 20));
        double price = g.cost;
        switch (kind) {
        case Issue: // what the warehouse holds, when it holds anything
            // An issue takes at most what is held when the warehouse holds at least one unit.
            // Otherwise it takes the full draw and stock goes below zero.
            q = g.stock[w] >= 1 ? std::min(q, g.stock[w]) : q;
            g.stock[w] -= q;
            break;
        case IssueReturn:
            // Returned material is 1 to 5 units, added at the current cost.
            q = double(random_.between(1, 5));
            g.stock[w] += q;
            break;
        case Finished:
            // Finished goods enter at 85% to 105% of the last purchase price, and that changes the
            // average cost.
            price = round2(g.purchasePrice * random_.between(0.85, 1.05));
            enterAtCost(g, w, q, price);
            break;
        default: // the count: a small signed difference
            // A count records a difference of 1 to 4 units either way. A negative quantity makes
            // its amount negative too.
            q = double(random_.between(1, 4) * (random_.chance(0.5) ? 1 : -1));
            g.stock[w] += q;
            break;
        }
        total += round2(q * price);
        rows.append(Fields()("ZBID", h.map().value(QStringLiteral("ID")))("HH", I(rows.size() + 1))("RQ", day)
                        ("CKID", I(w + 1))("HPID", I(g.id))("SL", q)("DJ", price)
                        .map());
    }
    h("JE", round2(total));
    send(kind, h, rows);
}

void Company::transfer(const QDate& day) {
    // A transfer needs two warehouses; with one, an issue is entered instead.
    if (scale_.warehouses < 2)
        return stockDocument(Issue, day);
    Fields h = header(Transfer, day);
    // Warehouse 0 sends 70% of transfers.
    const int out = random_.chance(0.7) ? 0 : random_.below(scale_.warehouses);
    // Draws among the other warehouses by skipping out. With 3 warehouses and out = 1, a draw of 0
    // gives 0 and a draw of 1 gives 2.
    int in = random_.below(scale_.warehouses - 1);
    if (in >= out)
        ++in;
    h("DCCID", I(out + 1))("DRCID", I(in + 1))("BZ", S("补货调拨"));
    double total = 0;
    QList<QVariantMap> rows;
    for (int gi : someGoods(random_.between(2, 14))) {
        Good& g = goods_[gi];
        // 5 to 40 units, capped at half of what the sending warehouse holds but never below 1.
        const double q = std::max(1.0, std::min(double(random_.between(5, 40)), std::floor(g.stock[out] / 2)));
        // Stock only moves between warehouses, so the total, and with it the average cost, stays
        // the same.
        g.stock[out] -= q;
        g.stock[in] += q;
        total += round2(q * g.cost);
        rows.append(Fields()("ZBID", h.map().value(QStringLiteral("ID")))("HH", I(rows.size() + 1))("RQ", day)
                        ("DCCID", I(out + 1))("DRCID", I(in + 1))("HPID", I(g.id))("SL", q)("DJ", g.cost)
                        .map());
    }
    h("JE", round2(total));
    send(Transfer, h, rows);
}

void Company::otherChange(const QDate& day) {
    Fields h = header(OtherChange, day);
    const int w = warehouse();
    const StockKind& k = random_.pick(stockKinds());
    // Incoming kinds add stock (direction 2) and outgoing ones remove it (direction 1), at the
    // current cost.
    const int direction = k.in ? 2 : 1;
    h("CKID", I(w + 1))("QTKCBDLXID", I(k.id))("CRLX", I(direction))
        ("XGXX", random_.chance(0.6) ? S("客户：") + random_.pick(words("明远文具 恒达百货 博雅文化 瑞丰超市")) : QString());
    double total = 0;
    QList<QVariantMap> rows;
    for (int gi : someGoods(random_.between(1, 6))) {
        Good& g = goods_[gi];
        const double q = double(random_.between(1, 10));
        g.stock[w] += direction == 1 ? -q : q;
        total += round2(q * g.cost);
        rows.append(Fields()("ZBID", h.map().value(QStringLiteral("ID")))("HH", I(rows.size() + 1))("RQ", day)
                        ("CKID", I(w + 1))("CRLX", I(direction))("HPID", I(g.id))("SL", q)("DJ", g.cost)("THSL", 0.0)
                        .map());
    }
    h("JE", round2(total));
    send(OtherChange, h, rows);
}

// A new cost for a few goods: the line shows the total stock and the old cost
// as the window reads them, the amount is the change of the stock's value.
void Company::costAdjustment(const QDate& day) {
    Fields h = header(CostAdjustment, day);
    double total = 0;
    QList<QVariantMap> rows;
    for (int gi : someGoods(random_.between(1, 5))) {
        Good& g = goods_[gi];
        // The line shows the total over all warehouses, since cost is kept for all warehouses
        // together.
        const double stock = g.total();
        const double before = g.cost;
        // The new cost is 94% to 108% of the old, rounded to cents, not to the three decimals
        // enterAtCost uses.
        const double after = round2(before * random_.between(0.94, 1.08));
        // The stock's change in value. For example, 120 units moving from 10 to 10.5 adds 60.
        total += round2(stock * (after - before));
        rows.append(Fields()("ZBID", h.map().value(QStringLiteral("ID")))("HH", I(rows.size() + 1))("RQ", day)
                        ("HPID", I(g.id))("SL", stock)("JDJ", before)("DJ", after)
                        .map());
        g.cost = after;
    }
    h("JE", round2(total))("BZ", S("按市场价调整成本"));
    send(CostAdjustment, h, rows);
}

void Company::money(Kind kind, const QDate& day) {
    Fields h = header(kind, day);
    const bool income = kind == Income;
    // Income may come by any method. 30% of expenses are paid in cash (the first method), and the
    // rest through a bank.
    const Method& m = income ? anyMethod() : (random_.chance(0.3) ? methods().first() : bankMethod());
    h("SFKFSID", I(m.id))("ZHID", I(m.account))("PH", voucher(income ? "SR" : "ZC"))("JSR", anyEmployee());
    QList<int> categoriesOfKind;
    for (int i = 0; i < moneyCategories().size(); ++i) {
        if (moneyCategories()[i].income == income)
            categoriesOfKind.append(i);
    }
    double total = 0;
    QList<QVariantMap> rows;
    QSet<int> seen;
    // Up to three draws. A category drawn twice is skipped, so a document has one to three lines
    // with distinct categories.
    const int count = random_.between(1, 3);
    for (int i = 0; i < count; ++i) {
        const int c = random_.pick(categoriesOfKind);
        if (seen.contains(c))
            continue;
        seen.insert(c);
        // Expenses are 80 to 6000 and income 50 to 3000, each rounded to cents.
        const double je = round2(random_.between(income ? 50.0 : 80.0, income ? 3000.0 : 6000.0));
        total += je;
        rows.append(Fields()("ZBID", h.map().value(QStringLiteral("ID")))("HH", I(rows.size() + 1))("RQ", day)
                        ("SRZCLBID", I(c + 1))("ZY", S(moneyCategories()[c].remark) + day.toString(QStringLiteral(" M月")))
                        ("JE", je)
                        .map());
    }
    h("JE", round2(total));
    send(kind, h, rows);
}

// A bank deposit or withdrawal: a record of the list window, identified like
// every other (the largest ID + 1), without a number.
void Company::accountTransfer(const QDate& day) {
    Fields h = header(AccountTransfer, day);
    const bool deposit = random_.chance(0.6);
    // A bank account ID from 2 to the last account. This relies on IDs being positions plus one,
    // and on account 1 being cash.
    const int bank = random_.between(2, int(accounts().size()));
    // A deposit moves money from cash (account 1) to the bank. A withdrawal moves it the other
    // way.
    h("JSR", random_.pick(clerks_))("ZCZHID", I(deposit ? 1 : bank))("ZRZHID", I(deposit ? bank : 1))
        ("PH", voucher("YH"))("JE", double(random_.between(5, 100) * 100))
        ("BZ", deposit ? S("现金存入银行") : S("提取备用金"));
    // Only a header is sent: the record has no lines.
    send(AccountTransfer, h, {});
}

void Company::document(Kind kind, const QDate& day) {
    switch (kind) {
    case PurchaseOrder: return purchaseOrder(day);
    case PurchaseReceipt: return purchaseReceipt(day);
    case PurchaseReturn: return purchaseReturn(day);
    case Payment: return payment(day);
    case SalesOrder: return salesOrder(day);
    case Delivery: return delivery(day);
    case SalesReturn: return salesReturn(day);
    case Receipt: return receipt(day);
    case Issue:
    case IssueReturn:
    case Finished:
    case Count: return stockDocument(kind, day);
    case Transfer: return transfer(day);
    case OtherChange: return otherChange(day);
    case CostAdjustment: return costAdjustment(day);
    case Expense:
    case Income: return money(kind, day);
    case AccountTransfer: return accountTransfer(day);
    // Not a real kind; run() never draws it because its weights stop before it.
    case KindCount: break;
    }
}

// Reads stock and average cost back from the server and compares them with
// the model the documents were entered from: a difference means a cost price
// or a stock figure on a document was not what the client would have read.
QJsonObject Company::compareWithServer() {
    int differences = 0;
    // Cost must match to 1e-9, so the server's rounding of cost has to give exactly the value
    // enterAtCost and costAdjustment give. A row whose ID is outside the model counts as a
    // difference.
    for (const wire::Row& r : rowsOf(QStringLiteral("select ID, JQJ from HP order by ID"))) {
        const qint64 id = r.value(0).toLongLong();
        if (id < 1 || id > goods_.size() || std::fabs(goods_[id - 1].cost - r.value(1).toDouble()) > 1e-9)
            ++differences;
    }
    // Stock is compared per good and warehouse. Only rows the server returns are checked, so a
    // stock row it lacks is not counted.
    for (const wire::Row& r : rowsOf(QStringLiteral("select HPID, CKID, JCS from HPKC"))) {
        const qint64 good = r.value(0).toLongLong();
        const qint64 w = r.value(1).toLongLong();
        if (good < 1 || good > goods_.size() || w < 1 || w > scale_.warehouses ||
            std::fabs(goods_[good - 1].stock[w - 1] - r.value(2).toDouble()) > 1e-9)
            ++differences;
    }
    return QJsonObject{{QStringLiteral("modelDifferences"), differences}};
}

QJsonObject Company::run() {
    QElapsedTimer timer;
    timer.start();
    // Fails before any write when the database is not empty.
    refuseFilledDatabase();
    progress_(QStringLiteral("demo: master data"));
    masterData();
    // The time spent on master data, which documentsPerSecond leaves out.
    const double masterSeconds = double(timer.elapsed()) / 1000.0;

    const qint64 days = from_.daysTo(until_) + 1;
    int total = 0;
    // 1000, the sum of kWeights.
    for (int w : kWeights)
        total += w;
    int done = 0;
    int lastMonth = 0;
    for (qint64 d = 0; d < days; ++d) {
        const QDate day = from_.addDays(d);
        // spread the documents evenly over the days, exactly the scale's number in all
        const int today = int((d + 1) * scale_.documents / days - d * scale_.documents / days);
        for (int i = 0; i < today; ++i) {
            // Walks the weights until x falls inside one. For example, x = 250 passes 60, 140 and
            // 20 and lands in Payment's 70.
            int x = random_.below(total);
            int kind = 0;
            while (x >= kWeights[kind])
                x -= kWeights[kind++];
            // The kind drawn is not always the kind entered: returns fall back to receipts or
            // deliveries, and transfers fall back to issues.
            document(Kind(kind), day);
        }
        done += today;
        // Reports on the first day of each month, and on the very first day, because lastMonth
        // starts at 0.
        if (day.month() != lastMonth) {
            lastMonth = day.month();
            progress_(QStringLiteral("demo: %1 %2/%3 documents, %4 s")
                          .arg(day.toString(QStringLiteral("yyyy-MM")))
                          .arg(done)
                          .arg(scale_.documents)
                          .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1));
        }
    }
    // Sends the documents still waiting after the last day, which the per-request limits had not
    // yet sent.
    sender_.flush();
    const double seconds = double(timer.elapsed()) / 1000.0;

    QJsonObject documents;
    int all = 0;
    for (int k = 0; k < KindCount; ++k) {
        // Counts by table come from the documents actually sent, not from the kinds drawn.
        documents.insert(QString::fromLatin1(kHeaders[k]), counts_[k]);
        all += counts_[k];
    }
    QJsonObject summary{
        {QStringLiteral("from"), from_.toString(Qt::ISODate)},
        {QStringLiteral("until"), until_.toString(Qt::ISODate)},
        {QStringLiteral("goods"), int(goods_.size())},
        {QStringLiteral("warehouses"), scale_.warehouses},
        {QStringLiteral("customers"), int(customers_.size())},
        {QStringLiteral("suppliers"), int(suppliers_.size())},
        {QStringLiteral("documents"), all},
        {QStringLiteral("lines"), lines_},
        {QStringLiteral("byTable"), documents},
        {QStringLiteral("requests"), sender_.requests()},
        {QStringLiteral("masterDataSeconds"), masterSeconds},
        {QStringLiteral("seconds"), seconds},
        {QStringLiteral("documentsPerSecond"), seconds > masterSeconds ? all / (seconds - masterSeconds) : 0.0},
    };
    // The comparison runs after the final flush, so the server has every document the model has.
    const QJsonObject compared = compareWithServer();
    for (auto it = compared.begin(); it != compared.end(); ++it)
        summary.insert(it.key(), it.value());
    return summary;
}

} // namespace

// Only the exact lowercase names are accepted; anything else is nullopt.
std::optional<DemoScale> demoScaleFromName(const QString& name) {
    if (name == QStringLiteral("small"))
        return DemoScale::Small;
    if (name == QStringLiteral("medium"))
        return DemoScale::Medium;
    if (name == QStringLiteral("large"))
        return DemoScale::Large;
    return std::nullopt;
}

QJsonObject fillDemoCompany(wire::Connection& connection, const DemoOptions& options,
                            const std::function<void(const QString&)>& progress) {
    QJsonObject summary = Company(connection, options, progress).run();
    // The seed is stored as a string, because JSON numbers are doubles and would lose digits of a
    // 64-bit seed.
    summary.insert(QStringLiteral("seed"), QString::number(options.seed));
    return summary;
}

} // namespace sylvar::cli
